// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/render/LineDrawing.h"
#include "engine/render/Material.h"

namespace game {

// Draws the string from the upper tip through the nock of the arrow on the bow to the
// lower tip, or straight from tip to tip when no arrow lies on it. Updated after all frame
// steps so it follows the arrow's final position of the frame.
class BowRope : public eng::ComponentOf<BowRope> {
public:
    eng::Handle<eng::LineDrawing> rope1;
    eng::Handle<eng::LineDrawing> rope2;
    eng::Handle<eng::SceneObject> bowTopPoint;
    eng::Handle<eng::SceneObject> bowBottomPoint;
    eng::Handle<eng::SceneObject> arrowEndPoint;
    eng::Color color{1, 1, 1, 1};
    eng::Vec2 width{0.03f, 0.03f};
    std::shared_ptr<eng::Material> ropeMaterial;

    void onFirstEnabled() override;
    void onAfterFrame() override;
};

} // namespace game
