// Small visuals of the play scene: the bow string, a background stretched to the view,
// and two loading spinners.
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

// Stretches the sprite on its object once so it covers the camera's view exactly.
class ScaleBG : public eng::ComponentOf<ScaleBG> {
public:
    void onFirstEnabled() override;
};

// Turns its UI rectangle clockwise at rotateSpeed degrees per second.
class LoadingCircle : public eng::ComponentOf<LoadingCircle> {
public:
    eng::Handle<eng::SceneObject> rectComponent;
    float rotateSpeed = 200;
    void onFirstEnabled() override;
    void onFrame() override;
};

// Turns its object clockwise at 180 degrees per second.
class LoadingRotate : public eng::ComponentOf<LoadingRotate> {
public:
    void onFirstEnabled() override { turn(); }
    void onFrame() override { turn(); }

private:
    void turn();
};

} // namespace game
