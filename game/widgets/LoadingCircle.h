// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace game {

// Turns its UI rectangle clockwise at rotateSpeed degrees per second.
class LoadingCircle : public eng::ComponentOf<LoadingCircle> {
public:
    eng::Handle<eng::SceneObject> rectComponent;
    float rotateSpeed = 200;
    void onFirstEnabled() override;
    void onFrame() override;
};

} // namespace game
