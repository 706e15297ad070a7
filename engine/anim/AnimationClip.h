// SPDX-License-Identifier: MIT
// An animation clip: a timed piece of behaviour for an animator state. Events fire at
// moments of the clip, tracks set properties from the clip's progress. Both receive the
// animator's own object, so a copied object tree animates its own components.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace eng {

class SceneObject;

struct AnimationEvent {
    float time = 0;                                // seconds into the clip
    std::function<void(SceneObject& self)> call{}; // runs once each time the clip passes time
};

struct AnimationTrack {
    std::function<void(SceneObject& self, float t)> apply{}; // t: 0..1 through the clip, each step
};

struct AnimationClip {
    std::string name{};                   // the state's name in its animator
    float length = 0;                     // seconds
    bool loop = false;                    // start over at the end instead of holding the last pose
    std::vector<AnimationEvent> events{}; // any order: the animator sorts them by time
    std::vector<AnimationTrack> tracks{}; // applied in order after the events
};

} // namespace eng
