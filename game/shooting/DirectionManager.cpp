// SPDX-License-Identifier: MIT
#include "game/shooting/DirectionManager.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Body.h"
#include "engine/render/Camera.h"
#include "game/Context.h"
#include "game/play/GameManager.h"
#include "game/shooting/Arrow.h"
#include "game/shooting/BowController.h"
#include "game/shooting/ShotFeedback.h"

namespace game {

// Steers an arrow in flight and ends the shot once it leaves the field. The field's corners are
// taken from the camera once, at the start, and each moving frame turns the object along its
// velocity and then tests its position against them. A resting body puts the frame step to sleep
// until it wakes.
void DirectionManager::onFirstEnabled() {
    const eng::Camera* camera = engine().mainCamera();
    const eng::Screen& screen = engine().screen();
    if (camera) {
        const eng::Vec3 tl = camera->screenToWorld({0, static_cast<float>(screen.height), 0});
        const eng::Vec3 br = camera->screenToWorld({static_cast<float>(screen.width), 0, 0});
        topLeftScreenPoint = {tl.x, tl.y};
        bottomRightScreenPoint = {br.x, br.y};
    }
    if (!arrowRigidBody) arrowRigidBody = object().getComponent<eng::Body>();
}

void DirectionManager::onFrame() {
    eng::Body* body = arrowRigidBody.get();
    if (!body) return;
    velocity = body->velocity();
    if (body->resting()) {
        // Still until its body wakes (its velocity is zero till then).
        body->wakeOnChange(*this, kFrameStage);
        restIn(kFrameStage);
        return;
    }
    // Without a velocity there is no direction to turn to, and a kinematic body is left alone,
    // bounds check included.
    if ((velocity.x == 0 && velocity.y == 0) || body->isKinematic()) return;
    // Flying straight left, (-1, 0), gives -90 + 180 = 90 degrees; straight up gives 180 + 180 =
    // 360, the same as no turn.
    angle = std::atan2(velocity.x, -velocity.y) * eng::kRadToDeg + 180;
    object().setRotation(eng::Quat::aroundZ(angle));
    checkArrowBounds();
}

void DirectionManager::checkArrowBounds() {
    const eng::Vec3 p = object().position();
    arrowPosition = {p.x, p.y};
    xIn = p.x >= topLeftScreenPoint.x - offset.x && p.x <= bottomRightScreenPoint.x + offset.x;
    yIn = p.y >= bottomRightScreenPoint.y - offset.y && p.y <= topLeftScreenPoint.y + offset.y;
    if (xIn && yIn) return;
    // The "Miss" shows where it left the field (kept on screen by the cue).
    if (auto* feedback = context(engine()).shotFeedback.get()) feedback->miss(p);
    // The bow is reached through this object's own Arrow, so the next arrow is asked for before
    // this one is removed.
    if (auto* arrow = object().getComponent<Arrow>())
        if (auto* bow = arrow->bowControllerComponent.get()) bow->createArrow();
    engine().remove(object());
    if (auto* gm = context(engine()).gameManager.get()) gm->checkArrowsNumber();
}

} // namespace game
