// SPDX-License-Identifier: MIT
// One connection to a D-Bus bus for the desktop notifications (sdk/DesktopNotifications.h):
// the notification service, the launcher-entry signal and the systemd user manager. Blocking:
// used on the notifications' worker thread and by the one-shot --post-reminder run only.
// sd-bus is in the desktop module (sdk/DesktopModule.h), opened at the first connection.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "sdk/LocalNotifications.h"

namespace sdk {

class DesktopBus {
public:
    DesktopBus() = default;
    virtual ~DesktopBus() = default;
    DesktopBus(const DesktopBus&) = delete;
    DesktopBus& operator=(const DesktopBus&) = delete;

    virtual bool connected() const = 0;
    // Why there is no connection.
    virtual const std::string& error() const = 0;

    // Each call below returns an error text, empty when it succeeded; every call has a time limit.
    // A notification whose default action ("Play") opens the game; id is the number the
    // notification service gave it. From then on the connection keeps what the service says of
    // its notifications, for waitForNotification.
    virtual std::string notify(const std::string& summary, const std::string& body, const NotificationData& data,
                               std::uint32_t& id) = 0;
    // Until the player invokes notification id's default action (Invoked), it is closed (Closed:
    // dismissed, expired or taken back), or limit passes (TimedOut); Failed when the connection
    // failed. What the service said since notify() counts too.
    enum class NotificationEnd { Invoked, Closed, TimedOut, Failed };
    virtual NotificationEnd waitForNotification(std::uint32_t id, std::chrono::milliseconds limit) = 0;
    // org.freedesktop.Application.Activate on a D-Bus activatable application (a desktop entry
    // with DBusActivatable=true), which the bus starts if it does not run.
    virtual std::string activateApplication(const std::string& busName, const std::string& objectPath) = 0;
    virtual std::string emitBadge(int count) = 0;
    // Whether a name has an owner now (asked of the bus itself, so nothing is started for it).
    virtual bool hasOwner(const std::string& name, std::string& error) = 0;
    // The systemd user manager: reload the unit files, enable/disable and start/stop a unit.
    virtual std::string reloadUnits() = 0;
    virtual std::string enableUnit(const std::string& unit) = 0;
    virtual std::string disableUnit(const std::string& unit) = 0;
    virtual std::string startUnit(const std::string& unit) = 0;
    virtual std::string stopUnit(const std::string& unit) = 0;
};

// Connects to address (a D-Bus address; empty: the session bus). Never throws and never null:
// without a connection (no bus, or no desktop module) error() says why. Any thread.
std::unique_ptr<DesktopBus> connectDesktopBus(const std::string& address);
// The same with sd-bus itself, inside the desktop module.
std::unique_ptr<DesktopBus> connectSdBus(const std::string& address);

// The hint name a user data key travels under: "x-archery-" + key with '_' as '-'.
std::string hintName(const std::string& key);

} // namespace sdk
