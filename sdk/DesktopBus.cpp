// SPDX-License-Identifier: MIT
#include "sdk/DesktopBus.h"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>

#include "sdk/BusWait.h"
#include "sdk/DesktopNotifications.h"

namespace sdk {

namespace {

// No call may hold the worker long: a desktop whose service hangs loses one notification, and
// a bus that does not answer at all is given up after one call (sdk/BusWait.h says why sd-bus's
// own waits are not used).
constexpr std::uint64_t kCallTimeoutUsec = 2'000'000;

constexpr const char* kSystemd = "org.freedesktop.systemd1";
constexpr const char* kSystemdPath = "/org/freedesktop/systemd1";
constexpr const char* kManager = "org.freedesktop.systemd1.Manager";
constexpr const char* kNotifications = "org.freedesktop.Notifications";
constexpr const char* kNotificationsPath = "/org/freedesktop/Notifications";

// Prefers the error the peer sent: name X with message Y gives "X: Y", without a message just "X".
// The result is a string of its own, so it outlives the sd_bus_error that Call frees.
std::string errorText(int r, const sd_bus_error* e) {
    if (e && sd_bus_error_is_set(e)) return std::string(e->name) + (e->message ? std::string(": ") + e->message : "");
    return bus::failureText(r, e);
}

// Frees an sd-bus error and the reply of one call.
struct Call {
    sd_bus_error error{}; // empty, as SD_BUS_ERROR_NULL makes it (that macro is C, not C++)
    sd_bus_message* reply = nullptr;
    ~Call() {
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
    }
    // Any r of 0 or more gives the empty string, which is how the calls of DesktopBus report
    // success.
    std::string result(int r) const { return r < 0 ? errorText(r, &error) : std::string(); }
};

struct MessageRef {
    sd_bus_message* m = nullptr;
    // Runs on every early return, also when the message was never created and m is still null.
    ~MessageRef() { sd_bus_message_unref(m); }
};

// The state is either a live bus_, or a null bus_ with the reason in error_. The step from the
// first to the second is final, as nothing here connects again, so each operation checks bus_
// first and returns error_ when it is null. There is no locking: signals are handled on the
// calling thread, while serveUntil processes the connection.
class SdBus final : public DesktopBus {
public:
    explicit SdBus(const std::string& address);
    ~SdBus() override;

    bool connected() const override { return bus_ != nullptr; }
    const std::string& error() const override { return error_; }

    std::string notify(const std::string& summary, const std::string& body, const NotificationData& data,
                       std::uint32_t& id) override;
    NotificationEnd waitForNotification(std::uint32_t id, std::chrono::milliseconds limit) override;
    std::string activateApplication(const std::string& busName, const std::string& objectPath) override;
    std::string emitBadge(int count) override;
    bool hasOwner(const std::string& name, std::string& error) override;
    std::string reloadUnits() override;
    std::string enableUnit(const std::string& unit) override;
    std::string disableUnit(const std::string& unit) override;
    std::string startUnit(const std::string& unit) override;
    std::string stopUnit(const std::string& unit) override;

private:
    // A method call with its answer, within kCallTimeoutUsec; a bus that let the time pass
    // is closed, and every later call fails at once with why.
    std::string call(sd_bus_message* m, sd_bus_message** reply = nullptr);
    std::string callManager(const char* member, const char* types, const std::string& unit);
    void giveUp(int r);

    // What the notification service said of a notification: invoked (its default action) or closed.
    static int onNotificationSignal(sd_bus_message* m, void* self, sd_bus_error*);
    void watchNotifications();

    sd_bus* bus_ = nullptr;
    std::string error_;
    // True only once both signal matches were accepted; without it waitForNotification fails at
    // once instead of waiting for signals that may not come.
    bool watching_ = false;
    // How each notification ended, by the service's id, filled by onNotificationSignal and read by
    // waitForNotification. Signals arrive during any wait on the bus, so an end can be recorded
    // before anyone asks for it.
    std::map<std::uint32_t, NotificationEnd> ended_;
};

} // namespace

// For example "deep_link" becomes "x-archery-deep-link". The replacement runs over the whole name,
// but the prefix holds no underscore to change.
std::string hintName(const std::string& key) {
    std::string name = "x-archery-" + key;
    for (char& c : name)
        if (c == '_') c = '-';
    return name;
}

// Opens the connection without waiting for the bus to accept it, so connected() means it was
// started, not that the bus has answered. A bus that stays silent shows up in the first call,
// which times out and closes it.
SdBus::SdBus(const std::string& address) {
    sd_bus* bus = nullptr;
    int r = 0;
    if (address.empty()) {
        r = sd_bus_open_user(&bus);
    } else {
        r = sd_bus_new(&bus);
        if (r >= 0) r = sd_bus_set_address(bus, address.c_str());
        // Marks the peer as a message bus, so that sd-bus registers with it on start; without this
        // the address would be treated as a direct connection to one peer. It has to be set before
        // sd_bus_start.
        if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
        if (r >= 0) r = sd_bus_start(bus);
    }
    if (r < 0) {
        error_ = std::string("no session bus: ") + std::strerror(-r);
        sd_bus_close_unref(bus);
        return;
    }
    bus_ = bus;
}

SdBus::~SdBus() {
    if (!bus_) return;
    // Closing drops what is still queued, so it is written out first, for at most
    // kCallTimeoutUsec. After giveUp bus_ is null and there is no second wait.
    bus::flush(bus_, kCallTimeoutUsec);
    sd_bus_close_unref(bus_);
}

// Only a timeout closes the bus. Other failures, such as an error reply from a service, leave it
// open for the next call.
void SdBus::giveUp(int r) {
    if (r != -ETIMEDOUT || !bus_) return;
    error_ = "the session bus did not answer in time";
    sd_bus_close_unref(bus_);
    bus_ = nullptr;
}

// Expects bus_ to be set; the callers check it before they build their message. With a null reply
// the answer is released along with c.
std::string SdBus::call(sd_bus_message* m, sd_bus_message** reply) {
    Call c;
    const int r = bus::call(bus_, m, kCallTimeoutUsec, -1, &c.reply, &c.error);
    giveUp(r);
    // On a timeout error_ holds the text giveUp has just set, so this call and the later ones
    // report the same reason.
    std::string result = r == -ETIMEDOUT ? error_ : c.result(r);
    // Taking the pointer out of c passes the reference to the caller; left in place, the
    // destructor of Call would release it too.
    if (r >= 0 && reply) *reply = std::exchange(c.reply, nullptr);
    return result;
}

// types picks the arguments to append as well as naming them: a signature other than the three
// below sends a call without a body, which is what reloadUnits wants with "". A new signature
// needs a branch of its own here.
std::string SdBus::callManager(const char* member, const char* types, const std::string& unit) {
    if (!bus_) return error_;
    MessageRef m;
    int r = sd_bus_message_new_method_call(bus_, &m.m, kSystemd, kSystemdPath, kManager, member);
    // "replace" is the job mode: a conflicting job already queued for the unit gives way to this
    // one.
    if (r >= 0 && std::string_view(types) == "ss") r = sd_bus_message_append(m.m, "ss", unit.c_str(), "replace");
    // Not for this boot only (runtime false), replacing links that are in the way (force true).
    if (r >= 0 && std::string_view(types) == "asbb") r = sd_bus_message_append(m.m, "asbb", 1, unit.c_str(), 0, 1);
    // One unit in the array, then runtime false; disabling takes no force flag, hence one boolean
    // less than enabling.
    if (r >= 0 && std::string_view(types) == "asb") r = sd_bus_message_append(m.m, "asb", 1, unit.c_str(), 0);
    if (r < 0) return std::string("the call cannot be made: ") + std::strerror(-r);
    return call(m.m);
}

std::string SdBus::notify(const std::string& summary, const std::string& body, const NotificationData& data,
                          std::uint32_t& id) {
    if (!bus_) return error_;
    MessageRef m;
    int r = sd_bus_message_new_method_call(bus_, &m.m, "org.freedesktop.Notifications",
                                           "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "Notify");
    // The appends follow the argument order of Notify: name, replaced id (0 for a new
    // notification), icon, summary and body, then actions, hints and expiry. Each step runs only
    // while r is not negative, so the first failure is the one reported.
    if (r >= 0) r = sd_bus_message_append(m.m, "susss", "Archery", 0u, "archery", summary.c_str(), body.c_str());
    // The default action is what a click on the notification does; its label shows where the
    // desktop draws actions as buttons.
    if (r >= 0) r = sd_bus_message_append(m.m, "as", 2, "default", "Play");
    // The hints are an open container because their number varies with data: the desktop entry
    // always, then one string variant for each pair. It must be closed before the expiry can be
    // appended.
    if (r >= 0) r = sd_bus_message_open_container(m.m, 'a', "{sv}");
    if (r >= 0) r = sd_bus_message_append(m.m, "{sv}", "desktop-entry", "s", "archery");
    for (const auto& [key, value] : data)
        if (r >= 0) r = sd_bus_message_append(m.m, "{sv}", hintName(key).c_str(), "s", value.c_str());
    if (r >= 0) r = sd_bus_message_close_container(m.m);
    // -1 leaves the time on screen to the notification service.
    if (r >= 0) r = sd_bus_message_append(m.m, "i", -1);
    if (r < 0) return std::string("the notification cannot be made: ") + std::strerror(-r);
    // Watched before it is posted, so nothing the service says of it comes before the watch.
    watchNotifications();
    MessageRef reply;
    std::string e = call(m.m, &reply.m);
    // id is written only from a readable answer, so callers may use it only when the returned text
    // is empty.
    if (e.empty() && (r = sd_bus_message_read(reply.m, "u", &id)) < 0)
        e = std::string("the notification service's answer: ") + std::strerror(-r);
    return e;
}

void SdBus::watchNotifications() {
    // The matches are added once and, having no slot of their own, live as long as the connection.
    // They carry this as user data, so the object must not go away before bus_ is closed, which
    // the destructor sees to.
    if (watching_) return;
    // Added without waiting: the bus handles the match before the Notify sent after it.
    for (const char* member : {"ActionInvoked", "NotificationClosed"})
        if (sd_bus_match_signal_async(bus_, nullptr, kNotifications, kNotificationsPath, kNotifications, member,
                                      &SdBus::onNotificationSignal, nullptr, this) < 0)
            return;
    watching_ = true;
}

int SdBus::onNotificationSignal(sd_bus_message* m, void* self, sd_bus_error*) {
    auto* me = static_cast<SdBus*>(self);
    std::uint32_t id = 0;
    if (sd_bus_message_is_signal(m, kNotifications, "ActionInvoked")) {
        const char* action = nullptr;
        // Other action keys are ignored. try_emplace keeps the first entry for an id, so a click
        // followed by the closing of the notification stays Invoked.
        if (sd_bus_message_read(m, "us", &id, &action) >= 0 && action && std::string_view(action) == "default")
            me->ended_.try_emplace(id, NotificationEnd::Invoked);
    } else if (sd_bus_message_is_signal(m, kNotifications, "NotificationClosed")) {
        std::uint32_t reason = 0;
        if (sd_bus_message_read(m, "uu", &id, &reason) >= 0) me->ended_.try_emplace(id, NotificationEnd::Closed);
    }
    return 0;
}

// An end already recorded returns without waiting. Otherwise the limit is counted in microseconds,
// so 1500 ms become 1,500,000. A timeout here does not go through giveUp: a player who does
// nothing is no sign of a dead bus.
DesktopBus::NotificationEnd SdBus::waitForNotification(std::uint32_t id, std::chrono::milliseconds limit) {
    if (!bus_ || !watching_) return NotificationEnd::Failed;
    const auto usec = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(limit).count());
    const int r = bus::serveUntil(bus_, bus::nowUsec() + usec, -1, [&] { return ended_.contains(id); });
    if (r == -ETIMEDOUT) return NotificationEnd::TimedOut;
    if (r < 0) return NotificationEnd::Failed;
    // serveUntil returned 0, so the predicate held and the entry exists; at() cannot throw here.
    return ended_.at(id);
}

std::string SdBus::activateApplication(const std::string& busName, const std::string& objectPath) {
    if (!bus_) return error_;
    MessageRef m;
    int r = sd_bus_message_new_method_call(bus_, &m.m, busName.c_str(), objectPath.c_str(),
                                           "org.freedesktop.Application", "Activate");
    // No platform data: no startup notification token to hand on.
    if (r >= 0) r = sd_bus_message_append(m.m, "a{sv}", 0);
    if (r < 0) return std::string("the activation cannot be made: ") + std::strerror(-r);
    return call(m.m);
}

std::string SdBus::emitBadge(int count) {
    if (!bus_) return error_;
    // The arguments are variadic, so their widths must match the signature: "x" reads 64 bits,
    // hence the cast, and "b" reads an int. A count of 3 is sent as 3 and visible, 0 as 0 and
    // hidden.
    const int r =
        sd_bus_emit_signal(bus_, kLauncherEntryPath, "com.canonical.Unity.LauncherEntry", "Update", "sa{sv}", kAppUri,
                           2, "count", "x", static_cast<std::int64_t>(count), "count-visible", "b", count > 0 ? 1 : 0);
    if (r < 0) return std::strerror(-r);
    // A signal is only queued until the connection is flushed.
    const int f = bus::flush(bus_, kCallTimeoutUsec);
    giveUp(f);
    return f == -ETIMEDOUT ? error_ : f < 0 ? bus::failureText(f, nullptr) : std::string();
}

// False has two meanings that error tells apart: an empty text means the name has no owner, any
// other text that the question got no usable answer.
bool SdBus::hasOwner(const std::string& name, std::string& error) {
    if (!bus_) {
        error = error_;
        return false;
    }
    MessageRef m, reply;
    int r = sd_bus_message_new_method_call(bus_, &m.m, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                           "org.freedesktop.DBus", "NameHasOwner");
    if (r >= 0) r = sd_bus_message_append(m.m, "s", name.c_str());
    if (r < 0) {
        error = std::string("the call cannot be made: ") + std::strerror(-r);
        return false;
    }
    error = call(m.m, &reply.m);
    // sd-bus writes a "b" as an int, so a bool here would be overrun.
    int owned = 0;
    if (error.empty() && (r = sd_bus_message_read(reply.m, "b", &owned)) < 0) error = std::strerror(-r);
    return error.empty() && owned;
}

std::string SdBus::reloadUnits() { return callManager("Reload", "", ""); }
std::string SdBus::enableUnit(const std::string& unit) { return callManager("EnableUnitFiles", "asbb", unit); }
std::string SdBus::disableUnit(const std::string& unit) { return callManager("DisableUnitFiles", "asb", unit); }
std::string SdBus::startUnit(const std::string& unit) { return callManager("StartUnit", "ss", unit); }
std::string SdBus::stopUnit(const std::string& unit) { return callManager("StopUnit", "ss", unit); }

std::unique_ptr<DesktopBus> connectSdBus(const std::string& address) { return std::make_unique<SdBus>(address); }

} // namespace sdk
