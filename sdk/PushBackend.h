// SPDX-License-Identifier: MIT
// Inside the push layer (sdk/PushMessaging.h): what an implementation hands to the main thread,
// and the queue it goes through. Implementations may fill the queue from any thread; the
// layer's frame step empties it on the main thread, in arrival order.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <iterator>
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

// Arrivals wait here while no frame runs (a hidden window runs none), so a sender may fill it
// for hours: it keeps the newest kMaxQueuedArrivals besides the check's outcomes, which are
// never dropped, and the next take() starts with one warning counting what was dropped.
inline constexpr std::size_t kMaxQueuedArrivals = 256;

class ArrivalQueue {
public:
    void push(Arrival arrival) {
        const std::lock_guard lock(mutex_);
        const bool droppable = !std::holds_alternative<CheckDone>(arrival);
        if (droppable && kept_ == kMaxQueuedArrivals) {
            const auto oldest = std::find_if(items_.begin(), items_.end(),
                                             [](const Arrival& a) { return !std::holds_alternative<CheckDone>(a); });
            items_.erase(oldest);
            --kept_;
            ++dropped_;
        }
        items_.push_back(std::move(arrival));
        if (droppable) ++kept_;
        waiting_.store(true, std::memory_order_release);
    }
    // Whether anything is queued: asked every frame, so it takes no lock.
    bool waiting() const { return waiting_.load(std::memory_order_acquire); }
    // Everything queued so far, oldest first.
    std::vector<Arrival> take() {
        std::vector<Arrival> out;
        if (!waiting()) return out; // nothing pushed (nor dropped) since the last take
        const std::lock_guard lock(mutex_);
        if (dropped_ > 0)
            out.emplace_back(Note{eng::LogLevel::Warning,
                                  "push: " + std::to_string(dropped_) +
                                      " arrivals were dropped (the oldest): no frame took them, and at most " +
                                      std::to_string(kMaxQueuedArrivals) + " wait"});
        out.insert(out.end(), std::make_move_iterator(items_.begin()), std::make_move_iterator(items_.end()));
        items_.clear();
        kept_ = 0;
        dropped_ = 0;
        waiting_.store(false, std::memory_order_release);
        return out;
    }

private:
    std::mutex mutex_;
    std::deque<Arrival> items_;
    std::size_t kept_ = 0;             // the items that are not CheckDone
    std::size_t dropped_ = 0;          // since the last take()
    std::atomic<bool> waiting_{false}; // set by push, cleared by take, both under the lock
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
    // Keeps the instance token the distributor knows this installation by (push-instance), so
    // every start gets the same endpoint; empty: a token of the run's own, kept nowhere.
    std::filesystem::path dataDirectory;
};

std::unique_ptr<Backend> makeScriptedBackend(DependencyStatus outcome);
// The UnifiedPush connector on the desktop's bus, from the desktop module (sdk/DesktopModule.h);
// without the module its check ends unavailable with one warning saying why.
std::unique_ptr<Backend> makeDesktopBackend(DesktopOptions options);
// The same with sd-bus itself, inside the desktop module.
std::unique_ptr<Backend> makeSdBusBackend(DesktopOptions options);

} // namespace sdk::push
