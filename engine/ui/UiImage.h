// SPDX-License-Identifier: MIT
// A sprite drawn filling its UI rectangle. Disabling the component hides the image.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"

namespace eng {

class UiImage : public ComponentOf<UiImage> {
public:
    SpriteRef sprite;            // nothing but the colour is drawn while empty
    Color color;                 // tint, multiplied with the picture
    bool preserveAspect = false; // fit inside the rectangle instead of stretching
};

} // namespace eng
