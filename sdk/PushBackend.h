// Inside the push layer (sdk/PushMessaging.h): what an implementation hands to the main thread,
// and the queue it goes through. Implementations may fill the queue from any thread; the
// layer's frame step empties it on the main thread, in arrival order.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Log.h"
#include "sdk/PushMessaging.h"

namespace sdk::push {

struct CheckDone {
    DependencyStatus status;
};
struct TokenArrived {
    std::string token;
};
struct MessageArrived {
    PushMessage message;
};
// A log line from a worker thread, written by the main thread (the log is main-thread only).
struct Note {
    eng::LogLevel level;
    std::string text;
};
using Arrival = std::variant<CheckDone, TokenArrived, MessageArrived, Note>;

class ArrivalQueue {
public:
    void push(Arrival arrival) {
        const std::lock_guard lock(mutex_);
        items_.push_back(std::move(arrival));
    }
    // Everything queued so far, oldest first.
    std::vector<Arrival> take() {
        std::vector<Arrival> out;
        const std::lock_guard lock(mutex_);
        out.swap(items_);
        return out;
    }

private:
    std::mutex mutex_;
    std::vector<Arrival> items_;
};

class Backend {
public:
    virtual ~Backend() = default;
    // Begins the check; its CheckDone (and later tokens and messages) go to queue().
    virtual void startCheck() = 0;
    ArrivalQueue& queue() { return queue_; }

private:
    ArrivalQueue queue_;
};

struct DesktopOptions {
    std::string busAddress;  // empty: the user's session bus
    std::string serviceName; // the name this app takes on the bus for the distributor to call
    std::string description; // shown by the distributor beside the registration
};

std::unique_ptr<Backend> makeScriptedBackend(DependencyStatus outcome);
// The UnifiedPush connector on the desktop's bus, from the desktop module (sdk/DesktopModule.h);
// without the module its check ends unavailable with one warning saying why.
std::unique_ptr<Backend> makeDesktopBackend(DesktopOptions options);
// The same with sd-bus itself, inside the desktop module.
std::unique_ptr<Backend> makeSdBusBackend(DesktopOptions options);

} // namespace sdk::push
