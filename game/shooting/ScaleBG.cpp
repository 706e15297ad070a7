// SPDX-License-Identifier: MIT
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
    const eng::Vec3 at = object().position();
    const eng::Bounds b = display->bounds();
    if (b.size.x <= 0 || b.size.y <= 0) return;
    fittedWidth_ = camera->viewWidth();
    fittedHeight_ = camera->viewHeight();
    // One scale for both sides, the larger: the picture covers the view, cropped, never stretched.
    const float scale = std::max(fittedWidth_ / b.size.x, fittedHeight_ / b.size.y);
    object().setLocalScale({scale, scale, 1});
    // The ground line where a picture just the view's height would have it, centred on the
    // view: the picture, taller than the view, still covers it (above and below that line it
    // reaches at least as far as that picture would).
    const float viewBottom = camera->object().position().y - fittedHeight_ / 2;
    const float lineAt = viewBottom + groundLine * fittedHeight_;
    const float bottomNow = at.y + (b.center.y - b.size.y / 2 - at.y) * scale;
    const float lineNow = bottomNow + groundLine * b.size.y * scale;
    object().setPosition({at.x, at.y + lineAt - lineNow, at.z});
}

} // namespace game
