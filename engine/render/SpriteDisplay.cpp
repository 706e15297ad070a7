// SPDX-License-Identifier: MIT
#include "engine/render/SpriteDisplay.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace eng {

// Places the sprite's rectangle around its pivot, mirrors it as flipped, then takes the smallest
// box around its four transformed corners.
Bounds SpriteDisplay::bounds() const {
    const SceneObject& o = object();
    if (!sprite) return {o.position(), {}};
    // The rectangle in the object's own space, with the pivot at the origin.
    float left = -sprite->pivot.x * sprite->width;
    float right = (1 - sprite->pivot.x) * sprite->width;
    float bottom = -sprite->pivot.y * sprite->height;
    float top = (1 - sprite->pivot.y) * sprite->height;
    // Mirroring negates and swaps the edges, so left stays below right: width 4 with pivot 0.25
    // spans -1..3, flipped -3..1.
    if (flipX) {
        const float l = left;
        left = -right;
        right = -l;
    }
    if (flipY) {
        const float b = bottom;
        bottom = -top;
        top = -b;
    }

    // Starting from a real corner rather than zero keeps the world origin out of the box.
    Vec3 lo = o.transformPoint({left, bottom, 0});
    Vec3 hi = lo;
    for (Vec3 corner : {Vec3{right, bottom, 0}, Vec3{left, top, 0}, Vec3{right, top, 0}}) {
        const Vec3 p = o.transformPoint(corner);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    return {(lo + hi) * 0.5f, hi - lo};
}

} // namespace eng
