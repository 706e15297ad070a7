// SPDX-License-Identifier: MIT
#include "game/play/DataManager.h"

#include "engine/core/Engine.h"
#include "game/Context.h"
#include "game/Names.h"

namespace game {

void DataManager::setDefaults() {
    Context& game = context(engine());
    if (initiatePlayerDataOnAwake) game.playerData = game.loadPlayerData();
    if (!setDefaultDataOnAwake) return;
    // A text of an unloaded scene reads empty, so each new game scene finds its own.
    auto findText = [this](const char* name) -> eng::UiText* {
        eng::SceneObject* o = engine().find(name);
        return o ? o->getComponent<eng::UiText>() : nullptr;
    };
    if (!game.scoreText) game.scoreText = findText(name::kScoreText);
    if (!game.arrowsText) game.arrowsText = findText(name::kArrowsText);
    game.resetCounters();
}

void DataManager::onFirstEnabled() {
    Context& game = context(engine());
    if (!game.dataManager) game.dataManager = this;
}

} // namespace game
