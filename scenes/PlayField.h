// The play field of the game scene: everything the player aims at and shoots with.
#pragma once

namespace eng {
class Engine;
}

namespace scenes {

// Camera, background and flag; the bow with its string and arrow template; the target with
// its rings, glide marks and random area; the hit effects.
void buildPlayField(eng::Engine& e);

} // namespace scenes
