// SPDX-License-Identifier: MIT
// A sprite: a named picture with its size in world units and the point it turns and
// scales around. The renderer finds the pixels by name; models only need the geometry.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace eng {

struct Sprite {
    std::string name{};          // asset name, e.g. "target"
    float width = 1, height = 1; // world units at scale 1
    Vec2 pivot{0.5f, 0.5f};      // 0..1 across the picture, from its bottom-left corner
};

// Sprites are shared and never change once loaded.
using SpriteRef = std::shared_ptr<const Sprite>;

} // namespace eng
