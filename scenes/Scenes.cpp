// SPDX-License-Identifier: MIT
#include "scenes/Scenes.h"

#include "engine/core/Engine.h"
#include "game/screens/Language.h"

namespace scenes {

// Each scene is registered under its index and name together with its builder. The builders are
// handed over as functions and not called here, so registering builds no scene.
void registerScenes(eng::Engine& engine) {
    // Before anything is drawn, the player's language.
    game::applyLanguage(engine);
    engine.registerScene(game::kStartPageScene, game::scene::kStartPage, buildStartPage);
    engine.registerScene(game::kGameScene, game::scene::kGame, buildGameScene);
    engine.registerScene(game::kHowToPlayScene, game::scene::kHowToPlay, buildHowToPlay);
    engine.registerScene(game::kScoreScene, game::scene::kScore, buildScoreScene);
}

} // namespace scenes
