// Builders of the game's scenes and the list of scenes in the build.
#pragma once

namespace eng {
class Engine;
class SceneObject;
}

namespace scenes {

constexpr int kGameSceneIndex = 1;

// Registers every scene of the build with the engine.
void registerScenes(eng::Engine& engine);
// The game scene: bow, arrow template, target with its rings and marks, HUD and panels.
void buildGameScene(eng::Engine& engine);

} // namespace scenes
