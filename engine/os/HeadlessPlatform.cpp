#include <memory>

#include "engine/core/Log.h"
#include "engine/os/Addresses.h"
#include "engine/os/Platform.h"

namespace eng {

namespace {

// A run without a device: addresses are checked and recorded, never opened.
class HeadlessPlatform : public Platform {
public:
    explicit HeadlessPlatform(const BuildSettings& settings) : settings_(settings) {}

    bool internetReachable() override { return settingOr(settings_, "net.reachable", 1.0) != 0; }

    bool openAddress(const std::string& address) override {
        if (const std::string why = addressRefusal(address); !why.empty()) {
            Log::warning("not opening '" + address + "': " + why);
            return false;
        }
        if (onOpen) onOpen(address);
        return true;
    }

    DeviceFacts deviceFacts() override {
        return {settingOr(settings_, "device.os", std::string("Headless / 1.0")),
                settingOr(settings_, "device.model", std::string("Headless Runner")),
                settingOr(settings_, "app.product_name", std::string("Archery")),
                settingOr(settings_, "app.version", std::string(ARCHERY_VERSION))};
    }

private:
    const BuildSettings& settings_;
};

} // namespace

std::unique_ptr<Platform> makeHeadlessPlatform(const BuildSettings& settings) {
    return std::make_unique<HeadlessPlatform>(settings);
}

} // namespace eng
