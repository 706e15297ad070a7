// SPDX-License-Identifier: MIT
// Saving what a renderer has drawn as a PNG (the window's screenshot key, test pictures).
#pragma once

#include <SDL.h>

#include <filesystem>

namespace eng {

// Writes the renderer's current output to png. Call it after drawing and before presenting
// (after a present the back buffer's contents are undefined). False, logged, on failure.
bool saveScreenshot(SDL_Renderer* renderer, const std::filesystem::path& png);

} // namespace eng
