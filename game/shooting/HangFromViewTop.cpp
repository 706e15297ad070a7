// SPDX-License-Identifier: MIT
#include "game/shooting/HangFromViewTop.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"

namespace game {

namespace {

// Finds the view's top edge as the camera's y plus half the view height, and moves only the
// object's y there. Without a main camera nothing is marked as placed, so each frame tries again
// until one exists.
float viewTop(const eng::Camera& camera) { return camera.object().position().y + camera.viewHeight() / 2; }

} // namespace

void HangFromViewTop::onFirstEnabled() { place(); }

void HangFromViewTop::onFrame() {
    const eng::Camera* camera = engine().mainCamera();
    if (camera && (!placed_ || viewTop(*camera) != placedTop_)) place();
}

void HangFromViewTop::place() {
    const eng::Camera* camera = engine().mainCamera();
    if (!camera) return;
    placedTop_ = viewTop(*camera);
    placed_ = true;
    eng::Vec3 p = object().position();
    p.y = placedTop_;
    object().setPosition(p);
}

} // namespace game
