// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

// Swings its object to and fro about the screen axis.
class MovePendulum : public eng::ComponentOf<MovePendulum> {
public:
    float speed = 2;  // radians of phase per second
    float angle = 20; // degrees each side
    float startTime = 0;
    eng::Quat qStart, qEnd;

    void onFirstEnabled() override;
    void onFrame() override;
};

} // namespace game
