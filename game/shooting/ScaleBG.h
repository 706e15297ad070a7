#pragma once

#include "engine/core/Component.h"

namespace game {

// Scales the sprite on its object so it covers the camera's view: one scale for both sides, the
// picture cropped, never stretched; fitted again when the view's shape changes.
class ScaleBG : public eng::ComponentOf<ScaleBG> {
public:
    void onFirstEnabled() override;
    void onFrame() override;

private:
    void fit();
    float fittedWidth_ = 0, fittedHeight_ = 0; // the view it covers
};

} // namespace game
