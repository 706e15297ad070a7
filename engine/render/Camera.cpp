// SPDX-License-Identifier: MIT
#include "engine/render/Camera.h"

#include "engine/core/Engine.h"

#include <algorithm>

namespace eng {

// Converts between screen pixels and world units with one scale, the view height over the screen's
// pixel height, used for both axes. The screen is read anew at each call, so a resize shows at
// once. Enabling and disabling claim and release the engine's main camera slot.
float Camera::viewHeight() const {
    const Screen& s = engine().screen();
    const float height = 2 * orthographicSize;
    if (minimumViewWidth <= 0 || s.width <= 0 || s.height <= 0) return height;
    // With orthographicSize 5 and minimumViewWidth 12, a 600x800 screen gives max(10, 12 * 800 /
    // 600) = 16.
    return std::max(height, minimumViewWidth * static_cast<float>(s.height) / static_cast<float>(s.width));
}

float Camera::viewWidth() const {
    const Screen& s = engine().screen();
    return s.height > 0 ? viewHeight() * static_cast<float>(s.width) / static_cast<float>(s.height) : 0;
}

Vec3 Camera::screenToWorld(Vec3 screen) const {
    const Screen& s = engine().screen();
    const Vec3 c = object().position();
    const float unitsPerPixel = s.height > 0 ? viewHeight() / static_cast<float>(s.height) : 0;
    return {c.x + (screen.x - s.width * 0.5f) * unitsPerPixel, c.y + (screen.y - s.height * 0.5f) * unitsPerPixel, 0};
}

Vec3 Camera::worldToScreen(Vec3 world) const {
    const Screen& s = engine().screen();
    const Vec3 c = object().position();
    const float pixelsPerUnit = viewHeight() > 0 ? static_cast<float>(s.height) / viewHeight() : 0;
    return {s.width * 0.5f + (world.x - c.x) * pixelsPerUnit, s.height * 0.5f + (world.y - c.y) * pixelsPerUnit, 0};
}

void Camera::onEnabled() {
    if (object().tag() == "MainCamera" && !engine().mainCamera()) engine().setMainCamera(this);
}

void Camera::onDisabled() {
    // Only the holder clears the slot, so disabling another camera leaves it alone.
    if (engine().mainCamera() == this) engine().setMainCamera(nullptr);
}

} // namespace eng
