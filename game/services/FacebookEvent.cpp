// SPDX-License-Identifier: MIT
#include "game/services/FacebookEvent.h"

#include <cstdio>
#include <utility>

#include "engine/core/Engine.h"
#include "sdk/AppEvents.h"

namespace game {

void FacebookEvent::onCreate() { activate(); }

void FacebookEvent::onPause(bool paused) {
    if (!paused) activate();
}

// Each start of the layer carries its own callback: a resume while one still runs starts
// another, and each reports its activation when it completes.
void FacebookEvent::activate() {
    eng::Engine& e = engine();
    if (sdk::AppEvents::IsInitialized(e))
        sdk::AppEvents::ActivateApp(e);
    else
        // The callback runs in the layer's frame step of this engine, which is alive then.
        sdk::AppEvents::Init(e, [&e] { sdk::AppEvents::ActivateApp(e); });
}

void FacebookEvent::purchaseEvent(float purchaseAmount, std::string currency, std::string productId) {
    sdk::AppEventParameters params{{productId, productId}};
    sdk::AppEvents::LogPurchase(engine(), purchaseAmount, std::move(currency), std::move(params));
}

void FacebookEvent::logTestingAppEvent(std::string loggedIn, std::string time, double valToSum) {
    sdk::AppEventParameters params{{"TestEvent", std::move(loggedIn)}, {"Time", std::move(time)}};
    sdk::AppEvents::LogAppEvent(engine(), "TestingAppEvent", static_cast<float>(valToSum), std::move(params));
}

void FacebookEvent::logEvent() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    logTestingAppEvent("Log Event", generalDateTime(local), 10);
}

std::string generalDateTime(const std::tm& local) {
    const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d/%d %d:%02d:%02d %s", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900,
                  hour12, local.tm_min, local.tm_sec, local.tm_hour < 12 ? "AM" : "PM");
    return text;
}

} // namespace game
