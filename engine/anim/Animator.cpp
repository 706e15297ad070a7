// SPDX-License-Identifier: MIT
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace eng {

// Plays one clip at a time, named by its index in states_, and moves between clips by transitions.
// onAnimatorStep drives it: look for a transition, advance the time and fire events, apply the
// tracks, then look for a transition at the clip's end. Two counters tie this together: entries_
// grows on each state entry and changes_ when parameters, states or transitions change, so a look
// that found nothing holds until either moves. When canRest sees nothing left to do, the animator
// leaves its stage and owes the time, which catchUp adds later.
void Animator::addState(AnimationClip clip) {
    // Events in time order, so one step that passes several fires them as they come.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    changed();
    if (defaultState_.empty()) defaultState_ = clip.name;
    const int existing = stateIndex(clip.name);
    // A replacement keeps its index, so current_ still points at the state of that name.
    if (existing >= 0)
        states_[static_cast<std::size_t>(existing)] = std::move(clip);
    else
        states_.push_back(std::move(clip));
}

void Animator::setDefaultState(std::string name) {
    // Playback uses the default only while current_ is -1, so a state already playing is not
    // disturbed.
    defaultState_ = std::move(name);
    wakeIn(kAnimatorStage);
}

void Animator::addTransition(AnimatorTransition transition) {
    changed();
    transitions_.push_back(std::move(transition));
}

void Animator::play(const std::string& name) {
    const int state = stateIndex(name);
    if (state < 0) {
        Log::warning("Animator on \"" + object().name() + "\" has no state \"" + name + "\"");
        return;
    }
    // Works for the state already playing too: entries_ grows, so a play() from an event or track
    // callback ends the step in progress.
    enter(state);
    wakeIn(kAnimatorStage);
}

void Animator::setTrigger(const std::string& name) {
    changed();
    // The second flag marks a trigger, which lookForTransition clears on use; a bool keeps its
    // value.
    parameters_[name] = {true, true};
}

void Animator::resetTrigger(const std::string& name) {
    changed();
    parameters_[name] = {false, true};
}

void Animator::setBool(const std::string& name, bool value) {
    changed();
    parameters_[name] = {value, false};
}

void Animator::changed() {
    ++changes_;
    wakeIn(kAnimatorStage);
}

bool Animator::canRest() const {
    const AnimationClip& clip = states_[static_cast<std::size_t>(current_)];
    // Events and tracks need a call at their moment or on each step, so a clip with either never
    // rests.
    if (!clip.events.empty() || !clip.tracks.empty()) return false;
    const auto holds = [this](const Looked& l) { return l.entries == entries_ && l.changes == changes_; };
    // A parameter set by a callback, a trigger used up or a state entered in this step makes the
    // look stale, and the animator stays awake for another step.
    if (!holds(foundNone_[0])) return false;
    if (playedThrough_) return holds(foundNone_[1]);
    // Not yet round once: a transition waiting for the clip's end would be looked for then.
    return std::none_of(transitions_.begin(), transitions_.end(), [&](const AnimatorTransition& t) {
        return t.atEnd && (t.from.empty() || t.from == clip.name);
    });
}

std::pair<float, bool> Animator::caughtUp() const {
    if (!owed_) return {time_, playedThrough_};
    const AnimationClip& clip = states_[static_cast<std::size_t>(current_)];
    const float length = std::max(0.0f, clip.length);
    // For a looping clip of length 2 at time 1.5, a rest of 3 seconds gives 4.5, which wraps to
    // 0.5 and counts as played through; without looping it stops at 2.
    const float t = time_ + static_cast<float>(engine().animatedUntil() - restedAt_);
    if (!(t >= length)) return {t, playedThrough_};
    if (clip.loop && length > 0) return {std::fmod(t, length), true};
    return {length, true};
}

void Animator::catchUp() {
    if (!owed_) return;
    std::tie(time_, playedThrough_) = caughtUp();
    owed_ = false;
}

float Animator::stateTime() const { return caughtUp().first; }

// Time is settled at the moment of disabling, or a later catchUp would count the disabled time as
// well.
void Animator::onDisabled() { catchUp(); }

bool Animator::getBool(const std::string& name) const {
    auto it = parameters_.find(name);
    return it != parameters_.end() && it->second.value;
}

const std::string& Animator::currentState() const {
    static const std::string none;
    if (current_ >= 0) return states_[static_cast<std::size_t>(current_)].name;
    return stateIndex(defaultState_) >= 0 ? defaultState_ : none;
}

int Animator::stateIndex(const std::string& name) const {
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

void Animator::enter(int state) {
    // A new state starts at zero, so time owed to the old one is dropped.
    owed_ = false;
    current_ = state;
    time_ = 0;
    playedThrough_ = false;
    ++entries_;
}

bool Animator::conditionMet(const AnimatorTransition& t) const {
    if (t.condition.empty()) return true;
    // An unset parameter reads false, so a transition with value false applies before its
    // parameter was ever set.
    return getBool(t.condition) == t.value;
}

void Animator::lookForTransition(bool atEnd) {
    Looked& looked = foundNone_[atEnd ? 1 : 0];
    const std::string& current = states_[static_cast<std::size_t>(current_)].name;
    for (const AnimatorTransition& t : transitions_) {
        if (t.atEnd != atEnd || !conditionMet(t)) continue;
        // An any-state transition does not restart the state it leads to.
        if (t.from.empty() ? t.to == current : t.from != current) continue;
        const int target = stateIndex(t.to);
        // A transition to an unknown state is passed over before its trigger is used up, so a
        // later transition can still take that trigger.
        if (target < 0) continue;
        auto param = parameters_.find(t.condition);
        if (param != parameters_.end() && param->second.trigger) {
            param->second.value = false;
            ++changes_;
        }
        enter(target);
        return;
    }
    // Reached only when nothing applied; takeTransition then skips the search while both counters
    // stand still.
    looked = {entries_, changes_};
}

bool Animator::stillRunning(const Handle<Animator>& self, std::uint64_t entry) const {
    // Comparing entries rather than state indices also catches a callback that restarts the same
    // state.
    return self && isActiveAndEnabled() && entries_ == entry;
}

bool Animator::fireEvents(float from, float to, bool includeEnd) {
    const Handle<Animator> self(this);
    const std::uint64_t entry = entries_;
    const auto state = static_cast<std::size_t>(current_);
    // The list is looked up afresh on each pass, since a callback may replace the clip or make
    // states_ grow.
    for (std::size_t i = 0; i < states_[state].events.size(); ++i) {
        const AnimationEvent& e = states_[state].events[i];
        // The range takes in its start but not its end: stepping 0.4 to 0.5 to 0.6, an event at
        // 0.5 fires once, in the second step. With includeEnd there is no upper bound, so events
        // set past the clip's length fire too.
        if (e.time < from || (!includeEnd && e.time >= to) || !e.call) continue;
        // A copy: the call may replace this state's clip while it runs.
        const auto call = e.call;
        call(object());
        if (!stillRunning(self, entry)) return false;
    }
    return true;
}

bool Animator::applyTracks() {
    const Handle<Animator> self(this);
    const std::uint64_t entry = entries_;
    const auto state = static_cast<std::size_t>(current_);
    const float length = states_[state].length;
    // A clip of no length counts as finished, so its tracks get 1.
    const float t = length > 0 ? std::clamp(time_ / length, 0.0f, 1.0f) : 1.0f;
    for (std::size_t i = 0; i < states_[state].tracks.size(); ++i) {
        const auto apply = states_[state].tracks[i].apply;
        if (!apply) continue;
        apply(object(), t);
        if (!stillRunning(self, entry)) return false;
    }
    return true;
}

bool Animator::advance(float dt) {
    const AnimationClip& clip = states_[static_cast<std::size_t>(current_)];
    // Copied because an event may replace the clip; clip itself is not read after a callback.
    const float length = std::max(0.0f, clip.length);
    // Most clips have no events: their time runs on and nothing is called.
    const bool events = !clip.events.empty();
    if (!clip.loop || length <= 0) {
        // A held clip fires nothing more, but returning true lets its tracks be applied on each
        // step.
        if (playedThrough_) return true;
        const float from = time_;
        if (from + dt < length) {
            time_ = from + dt;
            return !events || fireEvents(from, time_, false);
        }
        // The end: every event left fires now, one at exactly the length included.
        time_ = length;
        playedThrough_ = true;
        return !events || fireEvents(from, length, true);
    }
    float remaining = dt;
    // One long step may cover several rounds: length 1, time 0.9 and dt 2.3 pass the end three
    // times and leave 0.2.
    while (time_ + remaining >= length) {
        const float from = time_;
        remaining = std::max(0.0f, remaining - (length - from));
        // Set before the events fire, so a state entered by a callback keeps its own fresh time.
        time_ = 0;
        playedThrough_ = true;
        if (events && !fireEvents(from, length, true)) return false;
    }
    const float from = time_;
    time_ += remaining;
    return !events || fireEvents(from, time_, false);
}

void Animator::onAnimatorStep(float dt) {
    if (current_ < 0) {
        const int state = stateIndex(defaultState_);
        if (state < 0) return;
        enter(state);
    }
    // Must come before advance, which adds only this step's dt to time_.
    catchUp();
    takeTransition(false);
    if (!advance(dt)) return;
    if (!states_[static_cast<std::size_t>(current_)].tracks.empty() && !applyTracks()) return;
    if (playedThrough_) takeTransition(true);
    // Nothing to call and no way out until a parameter or the state changes: sit still until
    // then, and take the time missed when woken.
    if (canRest()) {
        restedAt_ = engine().time().time;
        owed_ = true;
        restIn(kAnimatorStage);
    }
}

} // namespace eng
