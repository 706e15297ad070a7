// SPDX-License-Identifier: MIT
#include "engine/core/Sequence.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace eng {

// A default-made ref has no scheduler and counts as done. Otherwise the scheduler is asked through
// a raw pointer, so it must outlive the ref.
bool SequenceRef::done() const { return !scheduler_ || scheduler_->isDone(id_); }

// Rethrows to get at the exception's type. After logging, the coroutine goes on to its final
// suspension, so a sequence that threw counts as ended normally and those waiting on it resume.
void Sequence::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error(e.what());
    } catch (...) {
        Log::error("unknown error in a timed sequence");
    }
}

namespace {

// Notes the wait in the sequence's state and returns an awaiter that is not ready, so the
// coroutine suspends and control goes back to SequenceScheduler::resume.
Sequence::promise_type::Awaiter waitFor(Sequence::promise_type* p, WaitKind kind) {
    SequenceState& s = *p->state;
    s.wait = kind;
    s.sinceFrame = s.scheduler->frame;
    return {p, false};
}

} // namespace

Sequence::promise_type::Awaiter Sequence::promise_type::await_transform(WaitSeconds w) {
    auto a = waitFor(this, WaitKind::Seconds);
    // Begun at time 2.0 with 0.5 seconds, the wait is over in the first later frame whose time is
    // at least 2.5.
    state->until = state->scheduler->now + w.seconds;
    return a;
}

Sequence::promise_type::Awaiter Sequence::promise_type::await_transform(NextFrame) {
    return waitFor(this, WaitKind::NextFrame);
}

Sequence::promise_type::Awaiter Sequence::promise_type::await_transform(EndOfFrame) {
    auto a = waitFor(this, WaitKind::EndOfFrame);
    // Queued by id, not by pointer: the state may be gone when the queue is run, and find then
    // returns null.
    state->scheduler->queueEndOfFrame(state->id);
    return a;
}

Sequence::promise_type::Awaiter Sequence::promise_type::await_transform(WaitUntil w) {
    if (w.condition()) return {this, true};
    auto a = waitFor(this, WaitKind::Condition);
    state->condition = std::move(w.condition);
    return a;
}

Sequence::promise_type::Awaiter Sequence::promise_type::await_transform(SequenceRef ref) {
    // Nothing would wake a wait on a sequence that has already ended, since finish runs its
    // waiters only once.
    if (ref.done()) return waitFor(this, WaitKind::NextFrame);
    auto a = waitFor(this, WaitKind::Sequence);
    state->waitingOn = ref.id();
    return a;
}

SequenceScheduler::~SequenceScheduler() {
    for (auto& s : states_)
        if (s->handle) s->handle.destroy();
}

SequenceRef SequenceScheduler::start(Component& owner, Sequence sequence) {
    auto state = std::make_unique<SequenceState>();
    state->scheduler = this;
    state->id = nextId_++;
    state->handle = sequence.release();
    state->owner = &owner;
    state->ownerId = owner.handleId();
    // The await_transform overloads reach the scheduler through this pointer, so it must be set
    // before the first resume.
    state->handle.promise().state = state.get();
    SequenceState& ref = *state;
    // Listed before its first step, so that the step can already find or stop it. The reference
    // stays good when the list grows, as each state has its own allocation.
    states_.push_back(std::move(state));
    resume(ref);
    return {this, ref.id};
}

void SequenceScheduler::queueEndOfFrame(std::uint64_t id) { endOfFrame_.push_back(id); }

SequenceState* SequenceScheduler::find(std::uint64_t id) const {
    // Ids grow with the list, so a binary search finds a sequence without a map.
    auto it = std::lower_bound(states_.begin(), states_.end(), id,
                               [](const std::unique_ptr<SequenceState>& s, std::uint64_t v) { return s->id < v; });
    // The search gives the first id not below the one sought: with 1, 3 and 4 listed, 2 lands on
    // 3, so the ids must be compared.
    return it != states_.end() && (*it)->id == id ? it->get() : nullptr;
}

bool SequenceScheduler::isDone(std::uint64_t id) const {
    auto* s = find(id);
    // Finished states are dropped from the list, so an id that is not found counts as done.
    return !s || s->finished;
}

std::size_t SequenceScheduler::runningCount() const {
    return static_cast<std::size_t>(
        std::count_if(states_.begin(), states_.end(), [](auto& s) { return !s->finished; }));
}

void SequenceScheduler::resume(SequenceState& state) {
    state.wait = WaitKind::None;
    // While this is set, stopAll only marks the sequence finished, as a coroutine's frame must not
    // be destroyed while it executes.
    state.running = true;
    ++depth_;
    state.handle.resume();
    --depth_;
    state.running = false;
    if (state.handle.done() || state.finished) finish(state);
}

void SequenceScheduler::finish(SequenceState& state) {
    if (state.handle) {
        // The final suspension keeps the frame alive, so it has to be destroyed here.
        state.handle.destroy();
        state.handle = {};
    }
    // Already marked finished means stopAll ended it, and then its waiters are not resumed.
    const bool endedNormally = !state.finished;
    state.finished = true;
    if (!endedNormally) return;
    // Sequences waiting on this one go on now, in the order they started.
    for (std::size_t i = 0; i < states_.size(); ++i) {
        // Walked by index because a resumed waiter may start sequences, which can reallocate the
        // list. A waiter that ends here resumes its own waiters in turn.
        SequenceState& w = *states_[i];
        if (!w.finished && !w.running && w.wait == WaitKind::Sequence && w.waitingOn == state.id) resume(w);
    }
}

void SequenceScheduler::stopAll(const Component& owner) {
    for (auto& s : states_) {
        // The id is compared as well as the address, since a later component may be given the
        // address of one that is gone.
        if (s->finished || s->owner != &owner || !(s->ownerId == owner.handleId())) continue;
        s->finished = true;
        // A sequence that stops its own owner is destroyed when it next suspends.
        if (!s->running && s->handle) {
            s->handle.destroy();
            s->handle = {};
        }
    }
}

void SequenceScheduler::resumeFrameWaits(double time, std::uint64_t frameNumber) {
    now = time;
    frame = frameNumber;
    // Sequences started during this loop are added past the count and have already run their first
    // step.
    const std::size_t count = states_.size();
    for (std::size_t i = 0; i < count; ++i) {
        SequenceState& s = *states_[i];
        // A wait begun in frame 7 is first looked at in frame 8, even one of zero seconds.
        if (s.finished || s.running || s.sinceFrame >= frameNumber) continue;
        bool ready = false;
        switch (s.wait) {
        case WaitKind::NextFrame: ready = true; break;
        case WaitKind::Seconds: ready = time >= s.until; break;
        case WaitKind::Condition: ready = s.condition && s.condition(); break;
        default: break;
        }
        if (ready) resume(s);
    }
    compact();
}

void SequenceScheduler::resumeEndOfFrame() {
    // Taken out first, so a sequence that waits for the end of frame again joins the next frame's
    // queue, not the one being walked.
    auto queue = std::move(endOfFrame_);
    endOfFrame_.clear();
    for (auto id : queue) {
        auto* s = find(id);
        if (s && !s->finished && !s->running && s->wait == WaitKind::EndOfFrame) resume(*s);
    }
    compact();
}

void SequenceScheduler::compact() {
    // A resume further up the stack still holds a reference to its state, so nothing is freed
    // until none is under way.
    if (depth_ > 0) return;
    // remove_if keeps the order of those that stay, which the binary search in find depends on.
    states_.erase(std::remove_if(states_.begin(), states_.end(), [](auto& s) { return s->finished; }), states_.end());
}

} // namespace eng
