// SPDX-License-Identifier: MIT
// Turns a flying arrow along its velocity and catches it leaving the screen (widened by
// offset world units): the next arrow is made, this one removed and the life charged.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace eng {
class Body;
}

namespace game {

class DirectionManager : public eng::ComponentOf<DirectionManager> {
public:
    float angle = 0;
    eng::Vec2 velocity;
    eng::Vec2 topLeftScreenPoint;
    eng::Vec2 bottomRightScreenPoint;
    eng::Vec2 arrowPosition;
    eng::Vec2 offset{8, 8};
    bool xIn = false, yIn = false;
    // Spelt as the game's design spells it, on purpose (see game/README.md).
    eng::Handle<eng::Body> arrowRigidBody;

    void onFirstEnabled() override;
    void onFrame() override;
    // The flight's check against the widened screen, each frame the arrow moves.
    void checkArrowBounds();
};

} // namespace game
