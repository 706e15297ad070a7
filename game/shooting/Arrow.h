// SPDX-License-Identifier: MIT
// An arrow. While it lies on the bow it keeps itself in its clamp box and computes its
// launch power from the pull; after a shot that ended on the target its hide animation
// calls destroyArrow, which moves the target for the score, makes the next arrow and
// removes this one.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace game {

class BowController;
class Target;

class Arrow : public eng::ComponentOf<Arrow> {
public:
    eng::Handle<BowController> bowControllerComponent;
    eng::Handle<eng::SceneObject> leftClampPoint;
    eng::Handle<eng::SceneObject> rightClampPoint;
    eng::Vec3 arrowPosition;
    bool launched = false;
    float power = 0;
    float powerFactor = 2000;

    // Which target motion a shot ending at this score starts (see destroyArrow).
    struct Motion {
        bool random = false; // jump to a random place
        int pair = 0;        // glide pair 1..5, 0 for none
        float seconds = 0;   // seconds per glide
    };
    static Motion motionForScore(int score);

    void destroyArrow();

    void onFirstEnabled() override;
    void onFrame() override;
};

} // namespace game
