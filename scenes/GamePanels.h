// SPDX-License-Identifier: MIT
// The game scene's UI: the HUD, the revive offer's video popup and the score panel.
#pragma once

namespace eng {
class Engine;
class SceneObject;
} // namespace eng

namespace game {
class Ads;
class GameManager;
} // namespace game

namespace scenes {

struct Hud {
    eng::SceneObject* canvas;
    eng::SceneObject* menuButton;
    eng::SceneObject* scoreText;
    eng::SceneObject* arrowsText;
    eng::SceneObject* bestText;
    eng::SceneObject* streakText;
    eng::SceneObject* missText; // the "Miss" cue's template, inactive
};

// The play screen's canvas with the score and arrow counters, the best score, the lives, the
// menu control and the pause button beside it; the streak and miss texts, and the first game's
// hint.
Hud buildHud(eng::Engine& e);
// The revive offer: a popup with a promotion video, its title and store button, and the
// accept and decline controls.
void buildVideoPopup(eng::Engine& e, eng::SceneObject& canvas, game::Ads& ads);
// The score panel (Game Over) with retry, home, rate-us and the promotion button; returns it.
eng::SceneObject& buildScorePanel(eng::Engine& e, eng::SceneObject& canvas, game::GameManager& gm, game::Ads& ads);

} // namespace scenes
