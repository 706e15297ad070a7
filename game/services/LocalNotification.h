// SPDX-License-Identifier: MIT
// The reminder notification: once per install, half a second after the game first shows, it
// schedules a repeating local notification that brings the player back (first after
// firstTriggerInSecond, then every intervalSeconds) with the studio's banner for this game,
// and it clears the app's badge at every start. One per app, surviving scene changes: a second
// one (the next scene's) removes its own object.
//
// The player's settings store remembers the schedule under the package identifier
// ("app.package"): 1 once scheduled. A start from the reminder itself (the badge reads 1)
// schedules nothing.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Sequence.h"

namespace game {

class LocalNotification : public eng::ComponentOf<LocalNotification> {
public:
    // When the first reminder comes.
    enum class State1 { thirtyMinutes = 0, twoMinute = 1, fiveMinute = 2 };
    // How often it comes again.
    enum class State2 { oneDay = 0, oneMinute = 1, fiveMinute = 2 };

    std::string notificationTitle, notificationText;
    State1 firstTriggerInSecond = State1::thirtyMinutes;
    State2 intervalSeconds = State2::oneDay;

    static constexpr int localNotificationId = 1; // unused: the game posts no one-off notification
    static constexpr int scheduledNotificationId = 2;

    // 1800, 120 and 300 seconds; any other value 0.
    static std::int64_t seconds(State1 state);
    // 86400, 60 and 300 seconds; any other value 0.
    static std::int64_t seconds(State2 state);

    void onFirstEnabled() override;

    // Reads and clears the badge and, the first time on this install, schedules the reminder.
    void initialize();

private:
    eng::Sequence initializingNotification();

    std::string profileName = "default";
};

} // namespace game
