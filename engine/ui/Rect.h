// SPDX-License-Identifier: MIT
// A screen rectangle in pixels, origin at the bottom-left like the input positions.
#pragma once

#include "engine/core/Math.h"

namespace eng {

struct Rect {
    float x = 0, y = 0;          // bottom-left corner
    float width = 0, height = 0; // pixels
    // The bottom-left corner.
    Vec2 min() const { return {x, y}; }
    // The top-right corner.
    Vec2 max() const { return {x + width, y + height}; }
    // The middle point.
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Whether p lies inside or on the border.
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

} // namespace eng
