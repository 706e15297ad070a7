// SPDX-License-Identifier: MIT
// The start page's more-games panel: the studio's other games as a grid of buttons, with a way
// back to the menu and a way out of the app. It sits in the lower half of the screen, so with
// the exit question above it (the back key shows both) the two read as one "before you go".
#pragma once

namespace eng {
class Engine;
class SceneObject;
} // namespace eng

namespace game {
class More_Games;
}

namespace scenes {

// Built hidden under canvas as "moreGamesPanel", with the controller that swaps it with the
// menu; returns the controller.
game::More_Games& buildMoreGamesPanel(eng::Engine& e, eng::SceneObject& canvas, eng::SceneObject& menu);

} // namespace scenes
