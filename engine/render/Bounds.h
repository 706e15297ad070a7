// SPDX-License-Identifier: MIT
// An axis-aligned box in world units: what a drawn thing covers, for culling and tests.
#pragma once

#include "engine/core/Math.h"

namespace eng {

struct Bounds {
    Vec3 center{}; // middle of the box
    Vec3 size{};   // full extent along each axis
    // The lowest corner.
    Vec3 min() const { return center - size * 0.5f; }
    // The highest corner.
    Vec3 max() const { return center + size * 0.5f; }
};

} // namespace eng
