// A material: which shader a line or mesh is drawn with, and its base colour. Shared
// between the drawings that use it, so changing it changes all of them.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace eng {

struct Material {
    std::string shader{}; // shader name the renderer knows, e.g. "Sprites/Default"
    Color color{};        // multiplied with the drawing's own colour
};

// A new material with a white base colour.
inline std::shared_ptr<Material> makeMaterial(std::string shader) {
    return std::make_shared<Material>(Material{std::move(shader), {}});
}

} // namespace eng
