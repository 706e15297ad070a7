// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/Component.h"

namespace game {

// Scales the sprite on its object so it covers the camera's view: one scale for both sides, the
// picture cropped, never stretched; fitted again when the view's shape changes. A view wider
// than the picture crops its top and bottom about the height groundLine: that line stays where
// it shows in a view of the picture's own shape, so an ultra-wide window keeps the ground in
// view under the play field, as at 16:9, and gives up sky instead.
class ScaleBG : public eng::ComponentOf<ScaleBG> {
public:
    float groundLine = 0.25f; // part of the picture's height, from its bottom

    void onFirstEnabled() override;
    void onFrame() override;

private:
    void fit();
    float fittedWidth_ = 0, fittedHeight_ = 0; // the view it covers
};

} // namespace game
