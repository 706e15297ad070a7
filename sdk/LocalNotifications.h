// SPDX-License-Identifier: MIT
// Local notifications: reminders the game schedules for later, and the app's badge number.
//
// Two implementations exist; the window run (app/WindowRunner) puts in the desktop one, every
// other run keeps the scripted default (app/GameRun makes the manager and records it):
//   desktop  (the window run; sdk/DesktopNotifications.h) posts through the desktop's
//            notification service, shows the badge on the launcher entry, and keeps a
//            repeating schedule after the game ends as a systemd user timer.
//   scripted (headless runs and tests; the default of every engine) posts nothing; build
//            settings script it:
//              notifications.init=1|0   whether Initialize succeeds (default 1)
//              notifications.badge=N    what the badge reads at start (default 0)
// Whichever posts, every schedule and every badge set is told to onSchedule / onBadge, for
// whoever records the run (the headless trace).
//
// Main thread only. The desktop implementation does its bus calls and file writes on a worker
// thread: nothing here waits for them, and nothing is needed back at once (the badge read is
// the one the layer last set).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/SettingsStore.h"

namespace eng {
class Engine;
}

namespace sdk {

// A notification's own data, handed back when it is opened (the banner's address).
using NotificationData = std::map<std::string, std::string>;

// An action button under a notification; the game's reminder has none.
struct NotificationButton {
    std::string id, title;
};

struct RepeatingNotification {
    std::int64_t firstTriggerSeconds = 0; // from now
    std::int64_t intervalSeconds = 0;     // between later posts
    std::string title, text;
    int id = 0;
    NotificationData data;
    std::string profile; // the sound and look profile
    int badge = 0;       // the app's badge number once it is posted
    std::vector<NotificationButton> buttons;
};

// What an implementation does; the manager in front of it records and checks.
class NotificationsBackend {
public:
    virtual ~NotificationsBackend() = default;
    virtual bool initialize() = 0;
    virtual int badge() const = 0;
    virtual void setBadge(int badge) = 0;
    virtual void scheduleRepeating(const RepeatingNotification& notification) = 0;
    // The player's reminder switch, told at start and whenever it changes: off takes down
    // what is scheduled and posts nothing.
    virtual void setRemindersAllowed(bool) {}
    // The main thread's share, once a frame (log lines the worker left, and the like).
    virtual void frameStep() {}
};

// The scripted implementation, from the run's settings.
std::unique_ptr<NotificationsBackend> makeScriptedNotifications(const std::map<std::string, std::string>& settings);

// The settings-store key of the player's reminder switch: 1 on (also when missing), 0 off.
inline constexpr const char* kRemindersKey = "Reminders";

class LocalNotifications {
public:
    // Engine's manager, made on first use with the scripted implementation. Each engine has
    // its own.
    static LocalNotifications& managerOf(eng::Engine& engine);

    LocalNotifications(eng::Engine& engine, std::unique_ptr<NotificationsBackend> backend)
        : engine_(&engine), backend_(std::move(backend)) {}

    // Starts the layer; false when it cannot post. Called once; later calls answer the same.
    bool Initialize(bool handleReceivedNotifications = true, int firstNotificationId = 0, bool incrementalIds = false);
    int GetBadgeNumber() const { return backend_->badge(); }
    void SetBadgeNumber(int badge);
    void ScheduleNotificationRepeating(std::int64_t firstTriggerSeconds, std::int64_t intervalSeconds,
                                       const std::string& title, const std::string& text, int id,
                                       const NotificationData& userData, const std::string& profileName,
                                       int badgeNumber, const std::vector<NotificationButton>& buttons);

    // The run's implementation, put in before the game first uses the manager.
    void useImplementation(std::unique_ptr<NotificationsBackend> backend);
    NotificationsBackend& implementation() { return *backend_; }

    // Whoever records the run hears each schedule and each badge set here.
    std::function<void(const RepeatingNotification&)> onSchedule;
    std::function<void(int badge)> onBadge;

    // The manager's object calls this once a frame: the reminder switch, the backend's share.
    void frameStep();

private:
    void followReminderSwitch();

    eng::Engine* engine_;
    std::unique_ptr<NotificationsBackend> backend_;
    std::optional<bool> initialized_;
    std::optional<bool> remindersAllowed_;
    eng::SettingsStore::Seen switchSeen_; // the store as the reminder switch was last read from it
};

} // namespace sdk
