/*
 * Draws the bow string, fits the background to the view and turns the loading spinners. The string
 * and the spinners are updated as frames pass, while the background is fitted once at setup. Both
 * spinners share one helper that adds a small turn to the current rotation.
 */
#include "game/shooting/SceneVisuals.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteDisplay.h"
#include "engine/ui/UiRect.h"

namespace game {

namespace {

void turnAboutZ(eng::SceneObject& o, float degrees) {
    // Builds on the present local rotation, so small steps add up over the frames.
    o.setLocalRotation(o.localRotation() * eng::Quat::aroundZ(degrees));
}

} // namespace

void BowRope::onFirstEnabled() {
    if (!ropeMaterial) ropeMaterial = eng::makeMaterial("Sprites/Default");
    auto line = [this](const char* name) -> eng::LineDrawing* {
        eng::SceneObject* c = object().findChild(name);
        return c ? c->getComponent<eng::LineDrawing>() : nullptr;
    };
    if (!rope1) rope1 = line("Rope1");
    if (!rope2) rope2 = line("Rope2");
    if (eng::SceneObject* bow = object().parent()) {
        if (!bowTopPoint) bowTopPoint = bow->findChild("BowTopPoint");
        if (!bowBottomPoint) bowBottomPoint = bow->findChild("BowBottomPoint");
    }
    ropeMaterial->color = color;
    for (auto* l : {rope1.get(), rope2.get()}) {
        if (!l) continue;
        l->setPositionCount(2);
        l->startWidth = width.x;
        l->endWidth = width.y;
        l->material = ropeMaterial;
    }
}

void BowRope::onAfterFrame() {
    eng::LineDrawing* upper = rope1.get();
    eng::LineDrawing* lower = rope2.get();
    // The string is left as it was unless both lines and both tips are present.
    if (!upper || !lower || !bowTopPoint || !bowBottomPoint) return;
    upper->setPosition(0, bowTopPoint->position());
    if (eng::SceneObject* nock = arrowEndPoint.get()) {
        upper->setPosition(1, nock->position());
        lower->setPosition(0, nock->position());
        lower->setPosition(1, bowBottomPoint->position());
    } else {
        upper->setPosition(1, bowBottomPoint->position());
        // Gives the lower line no length, as the upper one already spans tip to tip.
        lower->setPosition(0, {});
        lower->setPosition(1, {});
    }
}

void ScaleBG::onFirstEnabled() {
    auto* display = object().getComponent<eng::SpriteDisplay>();
    const eng::Camera* camera = engine().mainCamera();
    if (!display || !camera) return;
    // The scale is reset before measuring; otherwise the bounds would include an earlier scale and
    // the fit would be wrong.
    object().setLocalScale({1, 1, 1});
    const eng::Bounds b = display->bounds();
    if (b.size.x <= 0 || b.size.y <= 0) return;
    const eng::Screen& s = engine().screen();
    // Full view height, then width by the screen's shape: a size of 5 on 1920 x 1080 gives v = 10
    // and u = 17.8. Each axis is scaled on its own, so the picture's proportions can change.
    const float v = 2 * camera->orthographicSize;
    const float u = v / static_cast<float>(s.height) * static_cast<float>(s.width);
    object().setLocalScale({u / b.size.x, v / b.size.y, 1});
}

void LoadingCircle::onFirstEnabled() {
    // Without a UiRect the handle stays empty and onFrame turns nothing.
    if (!rectComponent && object().getComponent<eng::UiRect>()) rectComponent = &object();
}

void LoadingCircle::onFrame() {
    if (auto* r = rectComponent.get()) turnAboutZ(*r, -(rotateSpeed * engine().time().deltaTime));
}

// The minus sign makes the turn clockwise; a frame of 0.02 s turns it 3.6 degrees.
void LoadingRotate::turn() { turnAboutZ(object(), engine().time().deltaTime * -180.0f); }

} // namespace game
