// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/Component.h"

namespace game {

// Turns its object clockwise at 180 degrees per second.
class LoadingRotate : public eng::ComponentOf<LoadingRotate> {
public:
    void onFirstEnabled() override { turn(); }
    void onFrame() override { turn(); }

private:
    void turn();
};

} // namespace game
