// SPDX-License-Identifier: MIT
// A material: a base colour for a line or mesh, shared between the drawings that use it, so
// changing it changes all of them.
#pragma once

#include <memory>

#include "engine/core/Math.h"

namespace eng {

struct Material {
    Color color{}; // multiplied with the drawing's own colour
};

// A new material with a white base colour.
inline std::shared_ptr<Material> makeMaterial() { return std::make_shared<Material>(); }

} // namespace eng
