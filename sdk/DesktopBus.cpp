#include "sdk/DesktopBus.h"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "sdk/DesktopNotifications.h"

namespace sdk {

namespace {

// No call may hold the worker long: a desktop whose service hangs loses one notification.
constexpr std::uint64_t kCallTimeoutUsec = 3'000'000;

constexpr const char* kSystemd = "org.freedesktop.systemd1";
constexpr const char* kSystemdPath = "/org/freedesktop/systemd1";
constexpr const char* kManager = "org.freedesktop.systemd1.Manager";

std::string errorText(int r, const sd_bus_error* e) {
    if (e && sd_bus_error_is_set(e)) return std::string(e->name) + (e->message ? std::string(": ") + e->message : "");
    return std::strerror(-r);
}

// Frees an sd-bus error and the reply of one call.
struct Call {
    sd_bus_error error{}; // empty, as SD_BUS_ERROR_NULL makes it (that macro is C, not C++)
    sd_bus_message* reply = nullptr;
    ~Call() {
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
    }
    std::string result(int r) const { return r < 0 ? errorText(r, &error) : std::string(); }
};

struct MessageRef {
    sd_bus_message* m = nullptr;
    ~MessageRef() { sd_bus_message_unref(m); }
};

class SdBus final : public DesktopBus {
public:
    explicit SdBus(const std::string& address);
    ~SdBus() override;

    bool connected() const override { return bus_ != nullptr; }
    const std::string& error() const override { return error_; }

    std::string notify(const std::string& summary, const std::string& body, const NotificationData& data) override;
    std::string emitBadge(int count) override;
    bool hasOwner(const std::string& name, std::string& error) override;
    std::string reloadUnits() override;
    std::string enableUnit(const std::string& unit) override;
    std::string disableUnit(const std::string& unit) override;
    std::string startUnit(const std::string& unit) override;
    std::string stopUnit(const std::string& unit) override;

private:
    sd_bus* bus_ = nullptr;
    std::string error_;
};

} // namespace

std::string hintName(const std::string& key) {
    std::string name = "x-archery-" + key;
    for (char& c : name)
        if (c == '_') c = '-';
    return name;
}

SdBus::SdBus(const std::string& address) {
    sd_bus* bus = nullptr;
    int r = 0;
    if (address.empty()) {
        r = sd_bus_open_user(&bus);
    } else {
        r = sd_bus_new(&bus);
        if (r >= 0) r = sd_bus_set_address(bus, address.c_str());
        if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
        if (r >= 0) r = sd_bus_start(bus);
    }
    if (r >= 0) r = sd_bus_set_method_call_timeout(bus, kCallTimeoutUsec);
    if (r < 0) {
        error_ = std::string("no session bus: ") + std::strerror(-r);
        sd_bus_flush_close_unref(bus);
        return;
    }
    bus_ = bus;
}

SdBus::~SdBus() { sd_bus_flush_close_unref(bus_); }

std::string SdBus::notify(const std::string& summary, const std::string& body, const NotificationData& data) {
    if (!bus_) return error_;
    MessageRef m;
    int r = sd_bus_message_new_method_call(bus_, &m.m, "org.freedesktop.Notifications",
                                           "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "Notify");
    if (r >= 0) r = sd_bus_message_append(m.m, "susss", "Archery", 0u, "archery", summary.c_str(), body.c_str());
    if (r >= 0) r = sd_bus_message_append(m.m, "as", 0);
    if (r >= 0) r = sd_bus_message_open_container(m.m, 'a', "{sv}");
    if (r >= 0) r = sd_bus_message_append(m.m, "{sv}", "desktop-entry", "s", "archery");
    for (const auto& [key, value] : data)
        if (r >= 0) r = sd_bus_message_append(m.m, "{sv}", hintName(key).c_str(), "s", value.c_str());
    if (r >= 0) r = sd_bus_message_close_container(m.m);
    if (r >= 0) r = sd_bus_message_append(m.m, "i", -1);
    if (r < 0) return std::string("the notification cannot be made: ") + std::strerror(-r);
    Call c;
    return c.result(sd_bus_call(bus_, m.m, 0, &c.error, &c.reply));
}

std::string SdBus::emitBadge(int count) {
    if (!bus_) return error_;
    const int r =
        sd_bus_emit_signal(bus_, kLauncherEntryPath, "com.canonical.Unity.LauncherEntry", "Update", "sa{sv}", kAppUri,
                           2, "count", "x", static_cast<std::int64_t>(count), "count-visible", "b", count > 0 ? 1 : 0);
    if (r < 0) return std::strerror(-r);
    // A signal is only queued until the connection is flushed.
    const int f = sd_bus_flush(bus_);
    return f < 0 ? std::strerror(-f) : std::string();
}

bool SdBus::hasOwner(const std::string& name, std::string& error) {
    if (!bus_) {
        error = error_;
        return false;
    }
    Call c;
    int r = sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "NameHasOwner", &c.error, &c.reply, "s", name.c_str());
    int owned = 0;
    if (r >= 0) r = sd_bus_message_read(c.reply, "b", &owned);
    error = c.result(r);
    return r >= 0 && owned;
}

std::string SdBus::reloadUnits() {
    if (!bus_) return error_;
    Call c;
    return c.result(sd_bus_call_method(bus_, kSystemd, kSystemdPath, kManager, "Reload", &c.error, &c.reply, ""));
}

std::string SdBus::enableUnit(const std::string& unit) {
    if (!bus_) return error_;
    Call c;
    // Not for this boot only (runtime false), replacing links that are in the way (force true).
    return c.result(sd_bus_call_method(bus_, kSystemd, kSystemdPath, kManager, "EnableUnitFiles", &c.error, &c.reply,
                                       "asbb", 1, unit.c_str(), 0, 1));
}

std::string SdBus::disableUnit(const std::string& unit) {
    if (!bus_) return error_;
    Call c;
    return c.result(sd_bus_call_method(bus_, kSystemd, kSystemdPath, kManager, "DisableUnitFiles", &c.error, &c.reply,
                                       "asb", 1, unit.c_str(), 0));
}

std::string SdBus::startUnit(const std::string& unit) {
    if (!bus_) return error_;
    Call c;
    return c.result(sd_bus_call_method(bus_, kSystemd, kSystemdPath, kManager, "StartUnit", &c.error, &c.reply, "ss",
                                       unit.c_str(), "replace"));
}

std::string SdBus::stopUnit(const std::string& unit) {
    if (!bus_) return error_;
    Call c;
    return c.result(sd_bus_call_method(bus_, kSystemd, kSystemdPath, kManager, "StopUnit", &c.error, &c.reply, "ss",
                                       unit.c_str(), "replace"));
}

std::unique_ptr<DesktopBus> connectSdBus(const std::string& address) { return std::make_unique<SdBus>(address); }

} // namespace sdk
