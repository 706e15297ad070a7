// SPDX-License-Identifier: MIT
#include "game/screens/GameOverPanel.h"

#include "game/Context.h"

namespace game {

void GameOverPanel::onCreate() { context(engine()).gameOverPanel = this; }

} // namespace game
