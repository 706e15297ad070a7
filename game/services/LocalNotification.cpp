// SPDX-License-Identifier: MIT
#include "game/services/LocalNotification.h"

#include "engine/core/Engine.h"
#include "engine/store/SettingsStore.h"
#include "game/Context.h"
#include "sdk/LocalNotifications.h"

namespace game {

namespace {

constexpr const char* kBannerPath = "/games/android/notificationbanner/";

} // namespace

std::int64_t LocalNotification::seconds(State1 state) {
    switch (state) {
    case State1::thirtyMinutes: return 1800;
    case State1::twoMinute: return 120;
    case State1::fiveMinute: return 300;
    }
    return 0;
}

std::int64_t LocalNotification::seconds(State2 state) {
    switch (state) {
    case State2::oneDay: return 86400;
    case State2::oneMinute: return 60;
    case State2::fiveMinute: return 300;
    }
    return 0;
}

void LocalNotification::onFirstEnabled() {
    Context& game = context(engine());
    if (game.localNotification && game.localNotification.get() != this) {
        engine().remove(object());
        return;
    }
    game.localNotification = this;
    engine().keepAcrossScenes(object());
    startSequence(initializingNotification());
}

eng::Sequence LocalNotification::initializingNotification() {
    // Out of the way of the first frames.
    co_await eng::WaitSeconds{0.5};
    sdk::LocalNotifications::managerOf(engine());
    initialize();
}

void LocalNotification::initialize() {
    const auto& settings = engine().settings();
    const std::string package = eng::settingOr(settings, "app.package", std::string("io.github.archery"));
    const std::string banner =
        eng::settingOr(settings, "notifications.banner_base", std::string("https://promotion.quivergames.example"));
    const sdk::NotificationData userData{{"image_url", banner + kBannerPath + package + ".webp"}};

    sdk::LocalNotifications& manager = sdk::LocalNotifications::managerOf(engine());
    const bool started = manager.Initialize(true, 0, false);
    const int badge = manager.GetBadgeNumber();
    manager.SetBadgeNumber(0);
    auto& store = engine().store();
    if (started && badge != 1 && store.getInt(package) == 0) {
        manager.ScheduleNotificationRepeating(seconds(firstTriggerInSecond), seconds(intervalSeconds),
                                              notificationTitle, notificationText, scheduledNotificationId, userData,
                                              profileName, 1, {});
        store.setInt(package, 1);
    }
}

} // namespace game
