// SPDX-License-Identifier: MIT
// The orthographic camera that looks along the screen axis. Its size is half the view
// height in world units; the view width follows the screen's aspect, and where that would be
// narrower than minimumViewWidth the view grows taller instead. The first camera
// enabled with the tag "MainCamera" becomes the engine's main camera.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class Camera : public ComponentOf<Camera> {
public:
    float orthographicSize = 5;
    // World units that must show across whatever the window's shape: in a narrower window the
    // view grows taller instead of cutting the sides (0: the height alone decides).
    float minimumViewWidth = 0;
    Color background{0.53f, 0.81f, 0.92f, 1};

    // Screen pixels (origin bottom-left, z ignored) to world units at z = 0, and back.
    Vec3 screenToWorld(Vec3 screen) const;
    Vec3 worldToScreen(Vec3 world) const;
    // World width and height of the view.
    float viewHeight() const;
    float viewWidth() const;

    void onEnabled() override;
    void onDisabled() override;
};

} // namespace eng
