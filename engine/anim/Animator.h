// SPDX-License-Identifier: MIT
// A state machine of animation clips (a panel sliding in, a target wobbling). One state
// plays at a time; transitions move to another state on a trigger, a bool parameter or
// the end of the clip. The animator keeps its state while disabled, and does not advance.
//
// Each animator step: the first transition that applies (not waiting for the clip's end)
// is taken, the clip's time advances, events whose time was passed fire, tracks are
// applied, then a transition waiting for the clip's end may be taken.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace eng {

struct AnimatorTransition {
    std::string from{};      // the state it leaves; "" = any state other than `to`
    std::string to{};        // the state it enters, from its start
    std::string condition{}; // a trigger or bool parameter; "" = no condition
    bool value = true;       // the bool value needed (a trigger: set); unset parameters read false
    bool atEnd = false;      // only once the clip has played to its end (a looping one: once round)
};

class Animator : public ComponentOf<Animator> {
public:
    // Adds a state playing clip (replacing one of the same name); the first becomes the default.
    void addState(AnimationClip clip);
    // The state entered at the first step unless play() chose one.
    void setDefaultState(std::string name);
    // Adds a transition; earlier ones win when several apply.
    void addTransition(AnimatorTransition transition);
    // Restarts the named state now (an unknown name is logged and ignored).
    void play(const std::string& name);

    // Sets a trigger: it stays set until a transition uses it or it is reset.
    void setTrigger(const std::string& name);
    // Clears a trigger that no transition has used.
    void resetTrigger(const std::string& name);
    // Sets a bool parameter.
    void setBool(const std::string& name, bool value);
    // A bool parameter's value; false when never set.
    bool getBool(const std::string& name) const;

    // The state playing, or the default one before the first step; "" when there is none.
    const std::string& currentState() const;
    // Seconds into the current state's clip (within the current round of a looping one). A
    // state with nothing to call and no transition that can apply rests between changes; its
    // time is then worked out in one sum, so it may differ from the step-by-step time in the
    // last bits.
    float stateTime() const;

    // One step as described at the top; a disabled animator gets none.
    void onAnimatorStep(float dt) override;
    void onDisabled() override;

private:
    struct Parameter {
        bool value = false;
        bool trigger = false;
    };

    int stateIndex(const std::string& name) const;
    void enter(int state);
    // A parameter, state or transition changed: look again, and wake from a rest.
    void changed();
    bool canRest() const;
    // The time missed while resting, up to the last animator stage of the engine.
    void catchUp();
    // The clip's time and whether it has played through, with that time taken.
    std::pair<float, bool> caughtUp() const;
    // Inline: most steps a look that found none still holds, and that is all they ask.
    void takeTransition(bool atEnd) {
        const Looked& looked = foundNone_[atEnd ? 1 : 0];
        if (looked.entries != entries_ || looked.changes != changes_) lookForTransition(atEnd);
    }
    void lookForTransition(bool atEnd);
    bool conditionMet(const AnimatorTransition& t) const;
    // These return false when a callback stopped the step (deactivated the object,
    // disabled the animator or switched its state).
    bool advance(float dt);
    bool fireEvents(float from, float to, bool includeEnd);
    bool applyTracks(); // for a clip with tracks
    bool stillRunning(const Handle<Animator>& self, std::uint64_t entry) const;

    std::vector<AnimationClip> states_;
    std::vector<AnimatorTransition> transitions_;
    std::unordered_map<std::string, Parameter> parameters_;
    std::string defaultState_;
    int current_ = -1;
    float time_ = 0;
    bool playedThrough_ = false; // the clip reached its end since the state was entered
    std::uint64_t entries_ = 0;  // grows on each state entry, so callbacks that switch state are seen
    // Grows with every parameter, state or transition change. A transition depends only on the
    // state and the parameters, so a look that found none need not be made again until either
    // moves: [0] for the transitions any time, [1] for those at the clip's end.
    std::uint64_t changes_ = 0;
    struct Looked {
        std::uint64_t entries = ~0ull, changes = ~0ull;
    };
    Looked foundNone_[2];
    bool owed_ = false; // resting since restedAt_ (engine time); the clip's time not yet caught up
    double restedAt_ = 0;
};

} // namespace eng
