// SPDX-License-Identifier: MIT
#include "sdk/LocalNotifications.h"

#include <memory>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "sdk/Driver.h"

namespace sdk {

namespace {

// Badge numbers and schedules held in memory; what the run settings say at start.
class ScriptedNotifications final : public NotificationsBackend {
public:
    // Settings are read as numbers: any nonzero init succeeds, and a badge loses its fraction, so
    // 2.9 reads as 2.
    explicit ScriptedNotifications(const std::map<std::string, std::string>& settings)
        : initSucceeds_(eng::settingOr(settings, "notifications.init", 1.0) != 0),
          badge_(static_cast<int>(eng::settingOr(settings, "notifications.badge", 0.0))) {}

    bool initialize() override { return initSucceeds_; }
    int badge() const override { return badge_; }
    void setBadge(int badge) override { badge_ = badge; }
    void scheduleRepeating(const RepeatingNotification&) override {}

private:
    bool initSucceeds_;
    int badge_;
};

// Holds an engine's manager on a persistent object and gives it its frame step.
class NotificationsDriver : public eng::ComponentOf<NotificationsDriver> {
public:
    static constexpr const char* kObjectName = "LocalNotifications";

    std::shared_ptr<LocalNotifications> manager;

    void onFrame() override {
        if (manager) manager->frameStep();
    }
};

} // namespace

std::unique_ptr<NotificationsBackend> makeScriptedNotifications(const std::map<std::string, std::string>& settings) {
    return std::make_unique<ScriptedNotifications>(settings);
}

LocalNotifications& LocalNotifications::managerOf(eng::Engine& engine) {
    auto& driver = driverOf<NotificationsDriver>(engine);
    if (!driver.manager)
        driver.manager = std::make_shared<LocalNotifications>(engine, makeScriptedNotifications(engine.settings()));
    return *driver.manager;
}

void LocalNotifications::useImplementation(std::unique_ptr<NotificationsBackend> backend) {
    backend_ = std::move(backend);
    // Cleared so that the next Initialize starts the new backend instead of repeating the old
    // one's answer.
    initialized_.reset();
    remindersAllowed_.reset();
}

bool LocalNotifications::Initialize(bool, int, bool) {
    // The game's reminder is one fixed notification: ids are the caller's, received
    // notifications are always handled, so the options change nothing here.
    if (!initialized_) {
        // The switch is known before anything is scheduled.
        followReminderSwitch();
        // A failure is remembered too: later calls return false without trying again.
        initialized_ = backend_->initialize();
        if (!*initialized_) eng::Log::warning("local notifications could not be started");
    }
    return *initialized_;
}

// Unlike a schedule, a badge is passed on whether or not Initialize has run.
void LocalNotifications::SetBadgeNumber(int badge) {
    backend_->setBadge(badge);
    if (onBadge) onBadge(badge);
}

void LocalNotifications::ScheduleNotificationRepeating(std::int64_t firstTriggerSeconds, std::int64_t intervalSeconds,
                                                       const std::string& title, const std::string& text, int id,
                                                       const NotificationData& userData, const std::string& profileName,
                                                       int badgeNumber,
                                                       const std::vector<NotificationButton>& buttons) {
    RepeatingNotification n{firstTriggerSeconds, intervalSeconds, title,  text, id, userData,
                            profileName,         badgeNumber,     buttons};
    if (onSchedule) onSchedule(n);
    if (initialized_.value_or(false)) {
        backend_->scheduleRepeating(n);
    } else {
        eng::Log::warning("a notification was scheduled before local notifications started; it is not posted");
    }
}

void LocalNotifications::frameStep() {
    followReminderSwitch();
    backend_->frameStep();
}

void LocalNotifications::followReminderSwitch() {
    // Obeyed in the frame the player changes it; a missing key is on.
    const auto& store = engine_->store();
    if (switchSeen_.unchanged(store)) return;
    // Only a stored 0 means off; other numbers, negative ones included, count as on.
    const bool allowed = !store.hasKey(kRemindersKey) || store.getInt(kRemindersKey) != 0;
    // An empty optional differs from both true and false, so the first value read is passed on.
    // After that, store changes that leave the switch as it was do not reach the backend.
    if (remindersAllowed_ != allowed) {
        remindersAllowed_ = allowed;
        backend_->setRemindersAllowed(allowed);
    }
}

} // namespace sdk
