// SPDX-License-Identifier: MIT
// The floor the game's drawing is measured against: SDL replaying, on a software surface of its
// own, the calls the game made to draw the same frames. While the game runs, every texture it
// makes, uploads or destroys (with the pictures' pixels), and every clear, copy and geometry it
// draws onto the output is noted; the replay then makes those textures when the game made them,
// draws them as the game did with nothing of the game's, and presents each frame. What the game
// draws into textures of its own (its kept turned copies, see TurnedPictures) is its own cost,
// not the floor's: the replay only uploads the copies it ended up with; a shade the game lays
// on the pixels itself is no SDL call: the game tells of it, and the replay lays it the same
// way (SDL's own blended fill of the output takes several times as long).
#pragma once

#include <SDL.h>

#include <filesystem>
#include <vector>

namespace replay {

// From now on the game's SDL calls are noted into `file`; false when it cannot be made.
bool beginRecording(const std::filesystem::path& file);
// A plain colour laid over the whole output by the game itself (SdlRenderer::onDirectShade):
// replayed with the same loop over the output's pixels.
void shade(const SDL_Color& colour);
// The end of one frame of the recording.
void endFrame();
// Stops noting; false when the file could not be written whole.
bool finishRecording();

// Replays `file` on a software renderer of width x height: each frame's time, its texture
// uploads, draws and present, in ms (reading its pictures from the file is not counted). Empty
// when the file cannot be read.
std::vector<double> replay(const std::filesystem::path& file, int width, int height);

} // namespace replay
