// SPDX-License-Identifier: MIT
// A texture drawn in its UI rectangle (a video letterboxed as its player says); a video
// player or the renderer names the texture it fills (frames of a clip, a render target).
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class RawImage : public ComponentOf<RawImage> {
public:
    std::string texture; // texture name; nothing is drawn while empty
    Color color;         // tint, multiplied with the texture
};

} // namespace eng
