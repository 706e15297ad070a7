// SPDX-License-Identifier: MIT
// Timed sequences: routines that run across frames, written as C++20 coroutines.
//
//   Sequence Mute() { playClick(); co_await WaitSeconds{0.5}; switchControls(); }
//   startSequence(Mute());            // runs up to the first wait at once
//
// A sequence belongs to the component that started it and ends (its frame destroyed)
// when that component's object is deactivated or removed, or its scene unloaded.
// Waits, and when they resume within the frame:
//   WaitSeconds{s}  game time; resumes in the sequences step of the first later frame whose
//                   time since start has reached the start of the wait + s (s = 0: next frame)
//   NextFrame{}     the sequences step of the next frame
//   WaitUntil{p}    goes on at once if p() holds, else checked in each later sequences step
//   EndOfFrame{}    after drawing, this frame, in the order sequences began waiting
//   co_await ref    another sequence (a SequenceRef): goes on as soon as it ends; one already
//                   ended goes on in the next frame's sequences step
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Handle.h"

namespace eng {

class Component;
class SequenceScheduler;
struct SequenceState;

struct WaitSeconds {
    double seconds = 0;
};
struct NextFrame {};
struct EndOfFrame {};
struct WaitUntil {
    std::function<bool()> condition;
};

// Names a started sequence; safe to keep after the sequence has ended.
class SequenceRef {
public:
    SequenceRef() = default;
    SequenceRef(SequenceScheduler* scheduler, std::uint64_t id) : scheduler_(scheduler), id_(id) {}
    // True once the sequence has ended, normally or because its owner went away.
    bool done() const;
    std::uint64_t id() const { return id_; }

private:
    SequenceScheduler* scheduler_ = nullptr;
    std::uint64_t id_ = 0;
};

enum class WaitKind { None, Seconds, NextFrame, EndOfFrame, Condition, Sequence };

class Sequence {
public:
    struct promise_type {
        SequenceState* state = nullptr;

        Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        struct Awaiter {
            promise_type* promise;
            bool ready;
            bool await_ready() const noexcept { return ready; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(WaitSeconds w);
        Awaiter await_transform(NextFrame);
        Awaiter await_transform(EndOfFrame);
        Awaiter await_transform(WaitUntil w);
        Awaiter await_transform(SequenceRef ref);
    };

    explicit Sequence(std::coroutine_handle<promise_type> h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&&) = delete;
    Sequence(const Sequence&) = delete;
    ~Sequence() {
        if (handle_) handle_.destroy();
    }

private:
    friend class SequenceScheduler;
    std::coroutine_handle<promise_type> release() { return std::exchange(handle_, {}); }
    std::coroutine_handle<promise_type> handle_;
};

struct SequenceState {
    SequenceScheduler* scheduler = nullptr;
    std::uint64_t id = 0;
    std::coroutine_handle<Sequence::promise_type> handle;
    Component* owner = nullptr;
    HandleId ownerId;
    WaitKind wait = WaitKind::None;
    double until = 0;
    std::uint64_t sinceFrame = 0;
    std::function<bool()> condition;
    std::uint64_t waitingOn = 0;
    bool running = false;
    bool finished = false;
};

// Runs every timed sequence of one engine. The engine calls resumeFrameWaits in its
// sequences step and resumeEndOfFrame after drawing.
class SequenceScheduler {
public:
    SequenceScheduler() = default;
    SequenceScheduler(const SequenceScheduler&) = delete;
    SequenceScheduler& operator=(const SequenceScheduler&) = delete;
    ~SequenceScheduler();

    // Runs the sequence's first step at once; time and frame are those of the caller's frame.
    SequenceRef start(Component& owner, Sequence sequence);
    // Ends every sequence the component started (frames destroyed, waiters stay waiting).
    void stopAll(const Component& owner);
    void resumeFrameWaits(double now, std::uint64_t frame);
    void resumeEndOfFrame();
    bool isDone(std::uint64_t id) const;
    void queueEndOfFrame(std::uint64_t id);
    std::size_t runningCount() const;

    // Set by the engine before each stage so new waits know when they began.
    double now = 0;
    std::uint64_t frame = 0;

private:
    SequenceState* find(std::uint64_t id) const;
    void resume(SequenceState& state);
    void finish(SequenceState& state);
    void compact();

    std::vector<std::unique_ptr<SequenceState>> states_;
    std::vector<std::uint64_t> endOfFrame_;
    std::uint64_t nextId_ = 1;
    int depth_ = 0;
};

} // namespace eng
