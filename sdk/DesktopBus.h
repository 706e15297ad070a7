// One connection to a D-Bus bus for the desktop notifications (sdk/DesktopNotifications.h):
// the notification service, the launcher-entry signal and the systemd user manager. Blocking:
// used on the notifications' worker thread and by the one-shot --post-reminder run only.
#pragma once

#include <string>

#include "sdk/LocalNotifications.h"

struct sd_bus;

namespace sdk {

class DesktopBus {
public:
    // Connects to address (a D-Bus address; empty: the session bus). Never throws: error()
    // says why there is no connection.
    explicit DesktopBus(const std::string& address);
    ~DesktopBus();
    DesktopBus(const DesktopBus&) = delete;
    DesktopBus& operator=(const DesktopBus&) = delete;

    bool connected() const { return bus_ != nullptr; }
    const std::string& error() const { return error_; }

    // Each call below returns an error text, empty when it succeeded; every call has a time limit.
    std::string notify(const std::string& summary, const std::string& body, const NotificationData& data);
    std::string emitBadge(int count);
    // Whether a name has an owner now (asked of the bus itself, so nothing is started for it).
    bool hasOwner(const std::string& name, std::string& error);
    // The systemd user manager: reload the unit files, enable/disable and start/stop a unit.
    std::string reloadUnits();
    std::string enableUnit(const std::string& unit);
    std::string disableUnit(const std::string& unit);
    std::string startUnit(const std::string& unit);
    std::string stopUnit(const std::string& unit);

private:
    sd_bus* bus_ = nullptr;
    std::string error_;
};

// The hint name a user data key travels under: "x-archery-" + key with '_' as '-'.
std::string hintName(const std::string& key);

} // namespace sdk
