// SPDX-License-Identifier: MIT
// Shows a sprite at its object's world pose. The renderer draws displays by sorting order
// (higher on top); bounds() is the world box the picture covers, rotation included.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/render/Sprite.h"

namespace eng {

class SpriteDisplay : public ComponentOf<SpriteDisplay> {
public:
    SpriteRef sprite;     // nothing is drawn while empty
    Color color;          // tint, multiplied with the picture
    int sortingOrder = 0; // higher draws later, on top
    bool flipX = false;   // mirrored across the pivot, left to right
    bool flipY = false;   // mirrored across the pivot, top to bottom

    // World axis-aligned box around the sprite's rectangle under the object's world
    // transform; an empty box at the object's position when there is no sprite.
    Bounds bounds() const;
};

} // namespace eng
