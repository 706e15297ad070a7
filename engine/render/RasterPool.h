// SPDX-License-Identifier: MIT
// Rasterising many SVG pictures at once: one job a picture on up to four threads, a large
// picture cut into bands of rows, each a job of its own, so a full-window picture does not
// keep the others waiting (the first frame, a frame after a resize).
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace eng {

struct RasterRequest {
    const std::string* svg; // stays alive and unchanged during the call
    int width, height;      // pixels
};

// One surface per request, in order, each owned by the caller; null where a picture cannot
// be read. Blocks until all are done.
std::vector<SDL_Surface*> rasteriseAll(const std::vector<RasterRequest>& requests);

// Whether every pixel of a 32-bit picture is fully opaque (such a picture is copied, not blended).
bool isOpaque(SDL_Surface& surface);

} // namespace eng
