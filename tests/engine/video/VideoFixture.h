// SPDX-License-Identifier: MIT
// Shared pieces of the video tests: a backend that records what players ask of it (and serves
// pictures a test sets), engines with the FFmpeg backend on the game's own clip, and frames
// run until something has happened, with real time for the workers in between.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/os/AssetRoot.h"
#include "engine/video/FfmpegVideoBackend.h"
#include "engine/video/VideoBackend.h"
#include "engine/video/VideoPlayer.h"

namespace videotest {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kClipSeconds = 3.5; // assets/video/promo.mp4: 105 pictures at 30 a second
constexpr int kClipWidth = 480, kClipHeight = 270;

// Everything players asked of a backend, in order.
struct BackendLog {
    std::vector<eng::VideoRequest> opened;
    std::vector<int> closed;
    std::vector<std::pair<int, eng::VideoStreamOptions>> configured;
    std::vector<int> played;
};

// Keeps the null backend's timing and records every call; frame() serves the pictures set
// in `pictures` by texture name.
class RecordingBackend final : public eng::VideoBackend {
public:
    RecordingBackend(eng::Engine& engine, BackendLog& log) : inner_(eng::makeNullVideoBackend(engine)), log_(log) {}

    int open(const eng::VideoRequest& request) override {
        log_.opened.push_back(request);
        return inner_->open(request);
    }
    void close(int stream) override {
        log_.closed.push_back(stream);
        inner_->close(stream);
    }
    void configure(int stream, const eng::VideoStreamOptions& options) override {
        log_.configured.emplace_back(stream, options);
    }
    void play(int stream) override {
        log_.played.push_back(stream);
        inner_->play(stream);
    }
    eng::VideoStreamState state(int stream) const override { return inner_->state(stream); }
    const eng::VideoFrame* frame(std::string_view texture) const override {
        const auto it = pictures.find(std::string(texture));
        return it == pictures.end() ? nullptr : &it->second;
    }
    void advance(float dt) override { inner_->advance(dt); }

    std::map<std::string, eng::VideoFrame> pictures;

private:
    std::unique_ptr<eng::VideoBackend> inner_;
    BackendLog& log_;
};

// Log lines with text anywhere in them.
inline std::size_t linesMentioning(const eng::LogCapture& log, std::string_view text) {
    return static_cast<std::size_t>(std::count_if(log.lines.begin(), log.lines.end(),
                                                  [&](const std::string& l) { return l.find(text) != l.npos; }));
}

inline eng::VideoClipRef promoClip() { return std::make_shared<eng::VideoClip>(eng::VideoClip{"promo.mp4"}); }

// Runs frames of dt game seconds, letting the workers have a little real time after each,
// until done() holds; false when it still does not after maxFrames.
inline bool runUntil(eng::Engine& engine, const std::function<bool()>& done, int maxFrames = 4000, float dt = kFrame) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        engine.runFrame(dt);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// Runs frames with a little real time after each.
inline void runFor(eng::Engine& engine, int frames) {
    runUntil(
        engine, [&, n = 0]() mutable { return n++ >= frames; }, frames + 1);
}

// An engine whose video goes through FFmpeg, with the game's assets.
class FfmpegFixture : public ::testing::Test {
protected:
    FfmpegFixture() { eng::Log::setStderrEnabled(false); }

    // Replaces the backend, e.g. with a shorter stall limit.
    void useBackend(eng::FfmpegVideoBackend::Options options) {
        auto made = std::make_unique<eng::FfmpegVideoBackend>(std::move(options));
        backend = made.get();
        engine.setVideo(std::move(made));
    }
    static eng::FfmpegVideoBackend::Options defaults() {
        eng::FfmpegVideoBackend::Options o;
        o.assetRoot = eng::findAssetRoot();
        return o;
    }

    eng::VideoPlayer& clipPlayer(bool loop = false) {
        auto& p = engine.createObject("video").addComponent<eng::VideoPlayer>();
        p.source = eng::VideoSource::Clip;
        p.clip = promoClip();
        p.isLooping = loop;
        return p;
    }
    eng::VideoPlayer& urlPlayer(const std::string& url) {
        auto& p = engine.createObject("video").addComponent<eng::VideoPlayer>();
        p.source = eng::VideoSource::Url;
        p.url = url;
        return p;
    }
    const eng::VideoFrame* picture(const eng::VideoPlayer& p) const { return backend->frame(p.texture()); }

    eng::LogCapture log; // outlives the engine, so lines written as it goes are caught
    eng::Engine engine;
    eng::FfmpegVideoBackend* backend = nullptr;

    void SetUp() override { useBackend(defaults()); }
};

} // namespace videotest
