// SPDX-License-Identifier: MIT
// The scenes of the build: their builders and their registration (their indices and names are
// the game's own: game/Names.h).
#pragma once

#include "game/Names.h"

namespace eng {
class Engine;
}

namespace scenes {

// Registers every scene of the build with the engine.
void registerScenes(eng::Engine& engine);

// The start page: main menu, sound switch, rate-us and social links, exit panel, loading
// canvas, menu music and the services that outlive it.
void buildStartPage(eng::Engine& engine);
// The game: bow, arrow template, target with its rings and marks, HUD and panels.
void buildGameScene(eng::Engine& engine);
// The two screens that lead back to the start page.
void buildHowToPlay(eng::Engine& engine);
void buildScoreScene(eng::Engine& engine);

} // namespace scenes
