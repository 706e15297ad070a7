// SPDX-License-Identifier: MIT
#include "engine/video/LazyVideoBackend.h"

#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/os/Modules.h"
#include "engine/video/VideoModule.h"

namespace eng {

namespace {

// Stands in for the video backend and passes calls on to a real one that the first open() creates.
// load() finds the module's entry, calls it with the asset folder and certificate file, and takes
// over the backend it makes, or falls back to the null backend. Until then real_ is null and the
// other calls answer as for a stream that does not exist, without loading anything.
class LazyVideoBackend final : public VideoBackend {
public:
    LazyVideoBackend(Engine& engine, std::filesystem::path assetRoot)
        : engine_(engine), assetRoot_(std::move(assetRoot)) {}

    int open(const VideoRequest& request) override { return backend().open(request); }
    void close(int stream) override {
        if (real_) real_->close(stream);
    }
    void configure(int stream, const VideoStreamOptions& options) override {
        if (real_) real_->configure(stream, options);
    }
    void play(int stream) override {
        if (real_) real_->play(stream);
    }
    VideoStreamState state(int stream) const override {
        return real_ ? real_->state(stream) : VideoStreamState::Closed;
    }
    const VideoFrame* frame(std::string_view texture) const override { return real_ ? real_->frame(texture) : nullptr; }
    void advance(float dt) override {
        if (real_) real_->advance(dt);
    }

private:
    VideoBackend& backend() {
        // The fallback is kept in real_ as well, so a module that could not be used is tried and
        // logged once, not at each open().
        if (!real_) real_ = load();
        return *real_;
    }

    std::unique_ptr<VideoBackend> load() {
        std::string why;
        constexpr const char* kEntry = "archery_make_video_backend";
        // decltype takes only the type from the declaration in VideoModule.h, so the executable
        // needs no link to the function while the signature stays in step.
        if (auto make = reinterpret_cast<decltype(&archery_make_video_backend)>(
                findModuleEntry(kVideoModuleFile, kEntry, why))) {
            // Streams from a local test server need its authority, as downloads do ("net.ca_file").
            const std::string authorities = settingOr(engine_.settings(), "net.ca_file", std::string());
            // The strings are passed as pointer and length, so both must stay alive until make()
            // returns.
            const std::string& root = assetRoot_.native();
            void* made = nullptr;
            ModuleError error;
            if (make(root.data(), root.size(), authorities.data(), authorities.size(), &made, error.data(),
                     error.size()) != ARCHERY_MODULE_OK)
                rethrowModuleFault(error, kEntry);
            if (made) return takeFromModule<VideoBackend>(made);
            // The entry reported success but left made null; this is handled like a missing
            // module.
            why = std::string(kVideoModuleFile) + " makes no video backend";
        }
        Log::warning("videos are off: " + why);
        return makeNullVideoBackend(engine_);
    }

    Engine& engine_;
    std::filesystem::path assetRoot_;
    std::unique_ptr<VideoBackend> real_;
};

} // namespace

std::unique_ptr<VideoBackend> makeLazyFfmpegVideoBackend(Engine& engine, std::filesystem::path assetRoot) {
    return std::make_unique<LazyVideoBackend>(engine, std::move(assetRoot));
}

} // namespace eng
