// SPDX-License-Identifier: MIT
// The libcurl backend behind a stand-in that loads it at the first transfer (Net.h).
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/Net.h"
#include "engine/net/NetModule.h"
#include "engine/os/Modules.h"

// Set when the process links the net module's objects in (tests, benchmarks).
extern "C" decltype(archery_make_net_backend) archery_make_net_backend __attribute__((weak));

namespace eng {

class LazyNetBackend final : public NetBackend {
public:
    explicit LazyNetBackend(const RunSettings& settings) : settings_(settings) {}

    void settle() override {
        if (real_) real_->settle();
    }

protected:
    void begin(std::uint64_t id, const std::string& url, std::size_t maxBytes, double deadlineSeconds) override {
        if (NetBackend* real = backend()) {
            real->begin(id, url, maxBytes, deadlineSeconds);
            return;
        }
        Finished f;
        f.id = id;
        f.result.networkError = true;
        f.result.error = "downloads are off: " + why_;
        refused_.push_back(std::move(f));
    }
    void abort(std::uint64_t id) override {
        if (real_) real_->abort(id);
        std::erase_if(refused_, [id](const Finished& f) { return f.id == id; });
    }
    void collect(std::vector<Finished>& out) override {
        if (real_) real_->collect(out);
        for (auto& f : refused_) out.push_back(std::move(f));
        refused_.clear();
    }

private:
    // The real backend, loaded at the first call; null when the module is missing.
    NetBackend* backend() {
        if (real_ || !why_.empty()) return real_.get();
        if (auto make = moduleEntry(&archery_make_net_backend, kNetModuleFile, "archery_make_net_backend", why_)) {
            void* made = nullptr;
            ModuleError error;
            if (make(&settings_, &made, error.data(), error.size()) != ARCHERY_MODULE_OK)
                rethrowModuleFault(error, "archery_make_net_backend");
            real_ = takeFromModule<NetBackend>(made);
        }
        if (!real_) {
            if (why_.empty()) why_ = std::string(kNetModuleFile) + " makes no backend";
            Log::warning("downloads are off: " + why_);
        }
        return real_.get();
    }

    const RunSettings& settings_;
    std::unique_ptr<NetBackend> real_;
    std::string why_;               // why there is no real backend, once that is known
    std::vector<Finished> refused_; // transfers failed for want of it, waiting for collect()
};

std::unique_ptr<NetBackend> makeLazyNetBackend(const RunSettings& settings) {
    return std::make_unique<LazyNetBackend>(settings);
}

} // namespace eng
