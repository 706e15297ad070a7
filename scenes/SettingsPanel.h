// SPDX-License-Identifier: MIT
// The start page's settings panel: the player's own settings, each stored and in force at once.
// The first column holds the sound, the screen and the game's helps (music and effects volumes,
// UI size, fullscreen, aim guide, reduced motion, language), the second the reminders, usage
// statistics and the key bindings; the panel lays them out in one column where two do not fit.
#pragma once

namespace eng {
class Engine;
class SceneObject;
} // namespace eng

namespace scenes {

// Built hidden under canvas as "SettingsPanel", its back key answered by game::SettingsPanel.
eng::SceneObject& buildSettingsPanel(eng::Engine& e, eng::SceneObject& canvas);

} // namespace scenes
