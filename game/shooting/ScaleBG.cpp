#include "game/shooting/ScaleBG.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteDisplay.h"

#include <algorithm>

namespace game {

void ScaleBG::onFirstEnabled() { fit(); }

void ScaleBG::onFrame() {
    // The window's shape may change (a resize, fullscreen): the background covers it again.
    const eng::Camera* camera = engine().mainCamera();
    if (camera && (camera->viewWidth() != fittedWidth_ || camera->viewHeight() != fittedHeight_)) fit();
}

void ScaleBG::fit() {
    auto* display = object().getComponent<eng::SpriteDisplay>();
    const eng::Camera* camera = engine().mainCamera();
    if (!display || !camera) return;
    object().setLocalScale({1, 1, 1});
    const eng::Bounds b = display->bounds();
    if (b.size.x <= 0 || b.size.y <= 0) return;
    fittedWidth_ = camera->viewWidth();
    fittedHeight_ = camera->viewHeight();
    // One scale for both sides, the larger: the picture covers the view, cropped, never stretched.
    const float scale = std::max(fittedWidth_ / b.size.x, fittedHeight_ / b.size.y);
    object().setLocalScale({scale, scale, 1});
}

} // namespace game
