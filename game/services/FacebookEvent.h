// SPDX-License-Identifier: MIT
// App-event analytics for the screen it sits on (one on the start page, one in the game): it
// reports an app activation when it is made and each time the app comes back from a pause,
// initialising the analytics layer first if that has not happened yet. The three logging
// operations are bound to no control; they are there for the game to call.
#pragma once

#include <ctime>
#include <string>

#include "engine/core/Component.h"

namespace game {

class FacebookEvent : public eng::ComponentOf<FacebookEvent> {
public:
    // A purchase of purchaseAmount in currency, its one parameter productId -> productId.
    void purchaseEvent(float purchaseAmount, std::string currency, std::string productId);
    // The app event "TestingAppEvent" summing valToSum, parameters "TestEvent" -> loggedIn
    // then "Time" -> time.
    void logTestingAppEvent(std::string loggedIn, std::string time, double valToSum);
    // logTestingAppEvent("Log Event", the local date and time now, 10).
    void logEvent();

    void onCreate() override;
    void onPause(bool paused) override;

private:
    void activate();
};

// A date and time in the general format, month/day/year and a 12-hour clock:
// "12/24/2026 7:45:12 AM".
std::string generalDateTime(const std::tm& local);

} // namespace game
