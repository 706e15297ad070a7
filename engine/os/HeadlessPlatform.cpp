// SPDX-License-Identifier: MIT
#include <memory>

#include "engine/os/Platform.h"

namespace eng {

namespace {

// A run without a device: addresses are checked and recorded, never opened.
class HeadlessPlatform : public Platform {
public:
    using Platform::Platform;

protected:
    bool deviceReachable() override { return true; }
    bool handOn(const std::string&) override { return true; }
    OwnFacts ownFacts() override { return {"Headless / 1.0", "Headless Runner"}; }
};

} // namespace

std::unique_ptr<Platform> makeHeadlessPlatform(const RunSettings& settings) {
    return std::make_unique<HeadlessPlatform>(settings);
}

} // namespace eng
