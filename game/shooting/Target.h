// SPDX-License-Identifier: MIT
// The target: jumps to a random point of the target area after shots below 250 points and
// glides up and down between marked positions from 250 on; every glide halts while an
// arrow is stuck in it. Remembers the last glide position for the game's end and revive.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace game {

class Target : public eng::ComponentOf<Target> {
public:
    eng::Handle<eng::SceneObject> lp;
    eng::Handle<eng::SceneObject> tp;
    // These names are spelt as the game's design spells them, on purpose (see game/README.md).
    eng::Vec3 targetPosition;
    eng::Vec3 minPosition, maxPosition;
    eng::Vec3 pointA, pointB, pointA1, pointB1, pointA2, pointB2, pointA3, pointB3, pointA4, pointB4;
    eng::Vec3 pos;

    void setRandomPosition();
    // Endless glides between mark pair n (1..5), sp seconds each; start it on the target.
    eng::Sequence moveTarget(int n, float sp);
    eng::Sequence moveObject(eng::Handle<eng::SceneObject> target, eng::Vec3 startPos, eng::Vec3 endPos, float time);
    void setTargetPosition();
    void setTargetPositionNew();

    void onFirstEnabled() override;
};

} // namespace game
