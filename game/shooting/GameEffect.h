// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/Component.h"

namespace game {

// Switches off an effect's "Show" state; called by the effect's own animation.
class GameEffect : public eng::ComponentOf<GameEffect> {
public:
    void hide();
};

} // namespace game
