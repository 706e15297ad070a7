// SPDX-License-Identifier: MIT
#include "sdk/AndroidBridge.h"

#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace sdk {

namespace {

// Stands in for platform classes with a map from method names to callables. CallStatic compares
// the handle's class name with the quit helper's and hands out an object, whose Call looks the
// method up and runs it; whatever is not found ends in a logged warning.
constexpr const char* kDefaultQuitHelper = "io.github.archery.QuitHelper";

// The quit helper: one object whose AN_Exit ends the run between frames, the store flushed
// as on any clean end.
std::shared_ptr<const AndroidJavaObject::Methods> quitHelper(eng::Engine& engine) {
    // The callable holds the engine by reference, so the object must not be called after that
    // engine is gone.
    return std::make_shared<const AndroidJavaObject::Methods>(AndroidJavaObject::Methods{
        {"AN_Exit", [&engine] { engine.requestQuit(); }},
    });
}

} // namespace

std::string quitHelperClass(const eng::Engine& engine) {
    return eng::settingOr(engine.settings(), "quit.helper_class", std::string(kDefaultQuitHelper));
}

void AndroidJavaObject::Call(const std::string& method) const {
    if (!methods_) {
        eng::Log::warning("no platform object to call '" + method + "' on");
        return;
    }
    const auto it = methods_->find(method);
    if (it == methods_->end()) {
        eng::Log::warning("the platform object has no method '" + method + "'");
        return;
    }
    it->second();
}

AndroidJavaClass::AndroidJavaClass(eng::Engine& engine, std::string className)
    : engine_(engine), name_(std::move(className)) {}

AndroidJavaObject AndroidJavaClass::CallStatic(const std::string& method) const {
    // The setting is read at each call, not when the handle is made.
    if (name_ == quitHelperClass(engine_) && method == "Instance") return AndroidJavaObject(quitHelper(engine_));
    eng::Log::warning("no platform class '" + name_ + "' with a static '" + method + "'");
    return {};
}

} // namespace sdk
