// SPDX-License-Identifier: MIT
// A private session bus for the desktop notification tests, started by the test and killed
// after it, and a fake desktop on it: a notification service that records Notify calls, a
// watcher of the launcher-entry badge signal and, when asked, a systemd user manager that
// records its calls. The notification service says what the player did with a notification
// when the test tells it to, and a D-Bus activatable application can be served. Nothing reaches the machine's own bus
// or its systemd.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_sdk {

using namespace std::chrono_literals;

// Polls condition until it holds or limit passes; whether it held.
inline bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so it runs at least once even with a zero limit,
    // and a change during the last sleep still counts as held.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// dbus-daemon --session on a private address, for the life of the object.
class PrivateBus {
public:
    PrivateBus() {
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            // Its complaints about limits it may not raise are not the test's.
            if (const int null = ::open("/dev/null", O_WRONLY); null >= 0) ::dup2(null, STDERR_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::execlp("dbus-daemon", "dbus-daemon", "--session", "--print-address", "--nofork",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        pollfd ready{out[0], POLLIN, 0};
        char c = 0;
        while (::poll(&ready, 1, 10'000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
        ::close(out[0]);
    }
    ~PrivateBus() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    const std::string& address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

struct PostedNotification {
    std::string app, icon, summary, body;
    // Starts at a value other than 0, so a 0 in a record is known to have come from the message.
    std::uint32_t replaces = 99;
    std::vector<std::string> actions;
    std::map<std::string, std::string> hints;
    std::int32_t timeout = 0;
};

struct BadgeSignal {
    std::string path, uri;
    // Stays -1 when the signal carries no count, which keeps that apart from a count of 0.
    std::int64_t count = -1;
    bool visible = false;
};

struct ManagerCall {
    std::string method, unit;
    bool operator==(const ManagerCall&) const = default;
};

// The fake desktop, served on its own connection and thread.
class FakeDesktop {
public:
    FakeDesktop(const std::string& address, bool withSystemd) {
        if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, address.c_str()) < 0 ||
            sd_bus_set_bus_client(bus_, 1) < 0 || sd_bus_start(bus_) < 0)
            return;
        ok_ = sd_bus_request_name(bus_, "org.freedesktop.Notifications", 0) >= 0 &&
              sd_bus_add_object(bus_, nullptr, "/org/freedesktop/Notifications", &FakeDesktop::onNotifications, this) >=
                  0 &&
              sd_bus_match_signal(bus_, nullptr, nullptr, nullptr, "com.canonical.Unity.LauncherEntry", "Update",
                                  &FakeDesktop::onBadge, this) >= 0;
        if (withSystemd)
            ok_ = ok_ && sd_bus_request_name(bus_, "org.freedesktop.systemd1", 0) >= 0 &&
                  sd_bus_add_object(bus_, nullptr, "/org/freedesktop/systemd1", &FakeDesktop::onManager, this) >= 0;
        thread_ = std::thread([this] {
            while (!stop_) {
                while (sd_bus_process(bus_, nullptr) > 0) {
                }
                emitQueued();
                sd_bus_wait(bus_, 20'000);
            }
        });
    }
    ~FakeDesktop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        sd_bus_flush_close_unref(bus_);
    }
    FakeDesktop(const FakeDesktop&) = delete;
    FakeDesktop& operator=(const FakeDesktop&) = delete;

    bool ok() const { return ok_; }
    std::vector<PostedNotification> posted() {
        std::lock_guard lock(mutex_);
        return posted_;
    }
    std::vector<BadgeSignal> badges() {
        std::lock_guard lock(mutex_);
        return badges_;
    }
    std::vector<ManagerCall> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // The notification service's signals of what the player did: ActionInvoked (id, action key)
    // and NotificationClosed (id, reason), sent from the service's thread within 20 ms.
    void invokeAction(std::uint32_t id, const std::string& action) { queueSignal({"ActionInvoked", id, action, 0}); }
    void closeNotification(std::uint32_t id, std::uint32_t reason) {
        queueSignal({"NotificationClosed", id, "", reason});
    }

    // Takes name and answers org.freedesktop.Application.Activate at path, counting the calls;
    // whether it could.
    bool serveApplication(const std::string& name, const std::string& path) {
        {
            std::lock_guard lock(mutex_);
            pendingApplication_ = {name, path};
        }
        return waitFor([&] { return applicationServed_.load() != 0; }, 10s) && applicationServed_ > 0;
    }
    int activations() const { return activations_; }

    // The calls once at least `count` have arrived (a call sent without waiting for its answer
    // may still be on the bus when the sender's work is done), or as they are after a while.
    std::vector<ManagerCall> callsOnce(std::size_t count) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (calls().size() < count && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return calls();
    }

private:
    static int onNotifications(sd_bus_message* m, void* self, sd_bus_error*) {
        // Returning 0 leaves the message unhandled, and sd-bus then answers a method call nobody
        // took with an error.
        if (!sd_bus_message_is_method_call(m, "org.freedesktop.Notifications", "Notify")) return 0;
        PostedNotification n;
        const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
        // The fields must be read in the order of the message's signature. The strings point into
        // the message, so the next line copies them into the record.
        if (sd_bus_message_read(m, "susss", &app, &n.replaces, &icon, &summary, &body) < 0) return -EINVAL;
        n.app = app, n.icon = icon, n.summary = summary, n.body = body;
        sd_bus_message_enter_container(m, 'a', "s");
        for (const char* a = nullptr; sd_bus_message_read(m, "s", &a) > 0;) n.actions.emplace_back(a);
        sd_bus_message_exit_container(m);
        sd_bus_message_enter_container(m, 'a', "{sv}");
        while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
            const char *key = nullptr, *value = nullptr;
            sd_bus_message_read(m, "s", &key);
            if (sd_bus_message_read(m, "v", "s", &value) >= 0) n.hints[key] = value;
            sd_bus_message_exit_container(m);
        }
        sd_bus_message_exit_container(m);
        sd_bus_message_read(m, "i", &n.timeout);
        auto* me = static_cast<FakeDesktop*>(self);
        // The lock is held through the reply because the new size serves as the notification's id:
        // the first gets 1, the second 2. The record is stored before the answer goes out, so a
        // sender that has its answer will find it in posted().
        std::lock_guard lock(me->mutex_);
        me->posted_.push_back(n);
        return sd_bus_reply_method_return(m, "u", static_cast<std::uint32_t>(me->posted_.size()));
    }

    static int onBadge(sd_bus_message* m, void* self, sd_bus_error*) {
        BadgeSignal b;
        b.path = sd_bus_message_get_path(m);
        const char* uri = nullptr;
        sd_bus_message_read(m, "s", &uri);
        b.uri = uri;
        sd_bus_message_enter_container(m, 'a', "{sv}");
        while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
            const char* key = nullptr;
            sd_bus_message_read(m, "s", &key);
            if (std::string(key) == "count") {
                sd_bus_message_read(m, "v", "x", &b.count);
            } else {
                // sd-bus writes a boolean through an int pointer; passing the address of the bool
                // field would overwrite the bytes beside it.
                int visible = 0;
                sd_bus_message_read(m, "v", "b", &visible);
                b.visible = visible;
            }
            sd_bus_message_exit_container(m);
        }
        auto* me = static_cast<FakeDesktop*>(self);
        std::lock_guard lock(me->mutex_);
        me->badges_.push_back(b);
        return 0;
    }

    static int onManager(sd_bus_message* m, void* self, sd_bus_error*) {
        std::uint8_t type = 0;
        if (sd_bus_message_get_type(m, &type) < 0 || type != SD_BUS_MESSAGE_METHOD_CALL) return 0;
        const std::string method = sd_bus_message_get_member(m);
        ManagerCall call{method, ""};
        const char* unit = nullptr;
        int r = 0;
        // Only the first unit name in the list is recorded. The answers report no changes: an
        // empty list, preceded for EnableUnitFiles by a false flag.
        if (method == "EnableUnitFiles" || method == "DisableUnitFiles") {
            sd_bus_message_enter_container(m, 'a', "s");
            if (sd_bus_message_read(m, "s", &unit) > 0) call.unit = unit;
            r = method == "EnableUnitFiles" ? sd_bus_reply_method_return(m, "ba(sss)", 0, 0)
                                            : sd_bus_reply_method_return(m, "a(sss)", 0);
        } else if (method == "StartUnit" || method == "StopUnit") {
            if (sd_bus_message_read(m, "s", &unit) > 0) call.unit = unit;
            // StartUnit and StopUnit answer with an object path for the queued job; this one is
            // fixed, and no job stands behind it.
            r = sd_bus_reply_method_return(m, "o", "/org/freedesktop/systemd1/job/1");
        } else if (method == "Reload") {
            r = sd_bus_reply_method_return(m, "");
        } else {
            return 0;
        }
        auto* me = static_cast<FakeDesktop*>(self);
        std::lock_guard lock(me->mutex_);
        // Recorded after the reply is handed to sd-bus, so a sender may have its answer a moment
        // before calls() shows the call; callsOnce() waits that out.
        me->calls_.push_back(call);
        return r;
    }

    struct QueuedSignal {
        std::string member;
        std::uint32_t id;
        std::string action;
        std::uint32_t reason;
    };
    void queueSignal(QueuedSignal s) {
        std::lock_guard lock(mutex_);
        signals_.push_back(std::move(s));
    }
    // On the service thread: the signals asked for, and the application asked to be served.
    void emitQueued() {
        std::vector<QueuedSignal> signals;
        std::pair<std::string, std::string> application;
        {
            std::lock_guard lock(mutex_);
            signals.swap(signals_);
            application.swap(pendingApplication_);
        }
        if (!application.first.empty())
            applicationServed_ = sd_bus_request_name(bus_, application.first.c_str(), 0) >= 0 &&
                                         sd_bus_add_object(bus_, nullptr, application.second.c_str(),
                                                           &FakeDesktop::onApplication, this) >= 0
                                     ? 1
                                     : -1;
        for (const auto& s : signals) {
            if (s.member == "ActionInvoked")
                sd_bus_emit_signal(bus_, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                   "ActionInvoked", "us", s.id, s.action.c_str());
            else
                sd_bus_emit_signal(bus_, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                   "NotificationClosed", "uu", s.id, s.reason);
        }
        if (!signals.empty()) sd_bus_flush(bus_);
    }

    static int onApplication(sd_bus_message* m, void* self, sd_bus_error*) {
        if (!sd_bus_message_is_method_call(m, "org.freedesktop.Application", "Activate")) return 0;
        ++static_cast<FakeDesktop*>(self)->activations_;
        return sd_bus_reply_method_return(m, "");
    }

    sd_bus* bus_ = nullptr;
    bool ok_ = false;
    std::vector<QueuedSignal> signals_;
    std::pair<std::string, std::string> pendingApplication_;
    std::atomic<int> applicationServed_{0};
    std::atomic<int> activations_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
    // Guards the three lists below, which the bus thread fills and the test thread reads.
    std::mutex mutex_;
    std::vector<PostedNotification> posted_;
    std::vector<BadgeSignal> badges_;
    std::vector<ManagerCall> calls_;
};

} // namespace testing_sdk
