// SPDX-License-Identifier: MIT
// The desktop implementation of local notifications (sdk/LocalNotifications.h), for the window.
//
//   posting   org.freedesktop.Notifications.Notify on the session bus, with the icon "archery",
//             the desktop entry "archery", and each user data entry as a hint "x-archery-<key>"
//             ('_' written '-'): the banner's web address goes in "x-archery-image-url", since
//             the standard "image-path" hint is for local files only.
//   the badge the launcher-entry signal docks and task managers read
//             (com.canonical.Unity.LauncherEntry.Update from kLauncherEntryPath, for
//             application://archery.desktop, "count" and "count-visible"). Desktops cannot be
//             asked for it, so the number read back is the last one set, kept in
//             <data directory>/notification-badge.
//   schedules a systemd user timer and service under $XDG_CONFIG_HOME/systemd/user (default
//             ~/.config), enabled and started through the user manager on the bus; the service
//             runs this executable with --post-reminder, which posts what
//             <data directory>/reminder.json holds. With no user manager on the bus, the next
//             due time and the interval go to <data directory>/reminder-due.json instead (as
//             they do when a path holds a control character, which no unit can carry), and a
//             later start posts the reminder when it is due and moves the time on.
//   clicking  the reminder --post-reminder posted starts the game (launchGame), the notification's
//             default action ("Play").
//   "Reminders" 0 in the settings store disables and deletes the units and the due time.
//
// Everything that touches the bus or the disk runs on one worker thread, in the order asked;
// what it has to log is written on the main thread in the next frame step.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sdk/LocalNotifications.h"

namespace sdk {

class DesktopBus;

inline constexpr const char* kLauncherEntryPath = "/io/github/archery/LauncherEntry";
inline constexpr const char* kAppUri = "application://archery.desktop";
inline constexpr const char* kTimerUnit = "archery-reminder.timer";
inline constexpr const char* kServiceUnit = "archery-reminder.service";

struct DesktopNotificationsConfig {
    std::string busAddress;              // empty: the session bus of the environment
    std::filesystem::path configHome;    // empty: $XDG_CONFIG_HOME, else ~/.config
    std::filesystem::path dataDirectory; // the badge, the reminder and its due time
    std::filesystem::path executable;    // absolute; the service's ExecStart
    // The clock the due time is kept in (seconds since the epoch); tests set their own.
    std::function<std::int64_t()> now;
    // --post-reminder: how long it waits for a click on the reminder it posted, and what starts
    // the game then (an error text, empty when it started; empty: launchGame).
    std::chrono::milliseconds clickWait = std::chrono::minutes(10);
    std::function<std::string(DesktopBus& bus, const DesktopNotificationsConfig& config)> launcher;
};

// The folder the units go in: configHome (or its default) / systemd/user.
std::filesystem::path userUnitDirectory(const DesktopNotificationsConfig& config);

// The two unit files' text for a schedule, first due at firstAt (seconds since the epoch) and
// then every intervalSeconds (0: once). None for the timer when the interval is not a day (a
// calendar timer repeats daily only), none for the service when either path holds a control
// character (a unit cannot carry one); the reminder then stays in the data directory.
std::optional<std::string> timerUnitText(std::int64_t firstAt, std::int64_t intervalSeconds);
std::optional<std::string> serviceUnitText(const std::filesystem::path& executable,
                                           const std::filesystem::path& dataDirectory);

class DesktopNotifications : public NotificationsBackend {
public:
    // Starts the worker, which at once loads the last badge set (so it is known by the time the
    // game asks) and, once initialize() has run, posts a reminder the data directory holds due.
    explicit DesktopNotifications(DesktopNotificationsConfig config);
    // Finishes what was asked (each bus call has its own time limit) and logs what is left.
    ~DesktopNotifications() override;

    bool initialize() override;
    int badge() const override;
    void setBadge(int badge) override;
    void scheduleRepeating(const RepeatingNotification& notification) override;
    void setRemindersAllowed(bool allowed) override;
    void frameStep() override;

    // Waits until the worker has done everything asked so far, at most `limit`; true when it has.
    // For tests and the one-shot --post-reminder run, never for a frame.
    bool settle(std::chrono::milliseconds limit);

    struct Worker;

private:
    std::shared_ptr<Worker> worker_;
};

// --post-reminder: posts the reminder <data directory>/reminder.json holds and sets its badge,
// then waits for the player: a click on it (its default action) starts the game through the
// launcher, its closing ends the wait at once, and so does config.clickWait passing. 0 when it
// was posted, 1 when there is none or it could not be posted.
int postStoredReminder(const DesktopNotificationsConfig& config);

// Starts the game as its desktop entry (io.github.archery.Archery.desktop, else archery.desktop) says, as a desktop's
// launcher would: by org.freedesktop.Application activation where the entry says DBusActivatable=true, else the
// executable with the data directory (--data-dir), in a session of its own, not waited for.
// The entry is looked for beside the executable (its prefix's share/applications), then in
// $XDG_DATA_HOME and $XDG_DATA_DIRS. An error text, empty when the game was started.
std::string launchGame(DesktopBus& bus, const DesktopNotificationsConfig& config);

} // namespace sdk
