// SPDX-License-Identifier: MIT
// The play field of the game scene: everything the player aims at and shoots with.
#pragma once

namespace eng {
class Engine;
}
namespace game {
class ShotFeedback;
}

namespace scenes {

// Camera, background and flag; the bow with its string and arrow template; the target with
// its rings, glide marks and random area; the hit effects; the aim guide. Returns the hits'
// and misses' feedback, for the HUD's parts to be wired to it.
game::ShotFeedback& buildPlayField(eng::Engine& e);

} // namespace scenes
