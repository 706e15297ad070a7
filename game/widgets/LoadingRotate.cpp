// SPDX-License-Identifier: MIT
#include "game/widgets/LoadingRotate.h"

#include "engine/core/Engine.h"
#include "game/widgets/TurnAboutZ.h"

namespace game {

// Turns by elapsed time, so the speed doesn't depend on the frame rate.
void LoadingRotate::turn() { turnAboutZ(object(), engine().time().deltaTime * -180.0f); }

} // namespace game
