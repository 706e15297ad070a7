/*
 * Ties each scene index to a name and to the builder function that fills that scene with its
 * objects.
 */
#include "scenes/Scenes.h"

#include "engine/core/Engine.h"

namespace scenes {

void registerScenes(eng::Engine& engine) {
    engine.registerScene(kStartPageIndex, "StartPage", buildStartPage);
    engine.registerScene(kGameSceneIndex, "Game", buildGameScene);
    engine.registerScene(kHowToPlayIndex, "HowToPlay", buildHowToPlay);
    engine.registerScene(kScoreSceneIndex, "Score", buildScoreScene);
}

} // namespace scenes
