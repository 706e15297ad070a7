// SPDX-License-Identifier: MIT
#include "game/shooting/MoveupScore.h"

#include "engine/core/Engine.h"

namespace game {

// Scales the step by the frame's time, so the speed doesn't depend on frame rate.
void MoveupScore::onFrame() { object().setPosition(object().position() + eng::Vec3{0, engine().time().deltaTime, 0}); }

} // namespace game
