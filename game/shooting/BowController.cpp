// SPDX-License-Identifier: MIT
#include "game/shooting/BowController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Body.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteDisplay.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Canvas.h"
#include "game/Context.h"
#include "game/Names.h"
#include "game/screens/CommonUtil.h"
#include "game/screens/KeyBindings.h"
#include "game/shooting/Arrow.h"
#include "game/shooting/BowRope.h"

namespace game {

float BowController::aimAngle(float dx, float dy) { return std::atan2(dx, -dy) * eng::kRadToDeg + kAimOffset; }

void BowController::onFirstEnabled() {
    Context& game = context(engine());
    if (!game.bowController) game.bowController = this;
    mobilePlatform = engine().screen().touchPlatform;
    if (!ropeTransform) ropeTransform = object().findChild(name::kRope);
    if (!clickLimitPoint) clickLimitPoint = engine().find(name::kClickLimitPoint);
    if (!bowRopeComponent && ropeTransform) bowRopeComponent = ropeTransform->getComponent<BowRope>();
    if (!arrowParent) arrowParent = engine().find(name::kUiCanvas);
    createArrow();
}

// With no main camera the screen point is returned unchanged.
eng::Vec3 BowController::toWorld(eng::Vec3 screen) const {
    const eng::Camera* camera = engine().mainCamera();
    return camera ? camera->screenToWorld(screen) : screen;
}

void BowController::onFrame() {
    // The player's pause takes every press: a drag or Space made on its screen (Space presses
    // its buttons) shoots nothing once the game goes on.
    if (engine().screen().pausedByPlayer) return;
    const eng::Input& input = engine().input();
    if (keyAim(input)) return;
    if (mobilePlatform) {
        if (input.touchCount() == 0) return;
        screenTouch = input.touch(0);
        const eng::Vec3 pos{screenTouch.position.x, screenTouch.position.y, 0};
        switch (screenTouch.phase) {
        case eng::TouchPhase::Began: onClickBegan(pos); break;
        case eng::TouchPhase::Moved:
            onClickMoved(pos);
            clickPosMoved = true;
            break;
        case eng::TouchPhase::Ended: onClickReleased(pos); break;
        case eng::TouchPhase::Stationary:
        case eng::TouchPhase::Cancelled: break;
        }
        return;
    }
    const eng::Vec3 pointer{input.pointer().x, input.pointer().y, 0};
    if (input.buttonDown()) {
        clickBegan = true;
    } else if (input.buttonUp()) {
        onClickReleased(pointer);
        // A release not taken as a shot ends the aim too: the bow follows the mouse only while
        // its button is held.
        clickBegan = false;
        clickPosMoved = false;
    }
    if (clickBegan) {
        clickPosMoved = true;
        onClickMoved(pointer);
    }
}

void BowController::onClickBegan(eng::Vec3) { clickBegan = true; }

void BowController::onClickMoved(eng::Vec3 pos) { pullTo(toWorld(pos)); }

void BowController::pullTo(eng::Vec3 world) {
    clickPosition = world;
    if (!clickLimitPoint || clickPosition.x >= clickLimitPoint->position().x) return;
    direction = clickPosition - object().position();
    angle = aimAngle(direction.x, direction.y);
    if (angle > kMaxAngle || angle < kMinAngle) {
        limitReachedAt = engine().time().time;
        return;
    }
    const eng::Vec3 current = object().eulerAngles();
    tempEulerAngle = {current.x, current.y, angle};
    object().setEulerAngles(tempEulerAngle);

    eng::SceneObject* arrow = currentArrow.get();
    Arrow* arrowComp = arrowComponent.get();
    if (!arrow || !ropeTransform) return;
    distance = ropeTransform->position() - clickPosition;
    arrowPosition = arrow->position();
    if (arrowComp && arrowComp->rightClampPoint) {
        const eng::Vec3 rest = arrowComp->rightClampPoint->position();
        arrowPosition.x = rest.x - distance.x;
        arrowPosition.y = rest.y - distance.y;
    }
    arrow->setPosition(arrowPosition);
    isArrowPull = true;
}

void BowController::onClickReleased(eng::Vec3 pos) { releaseAt(toWorld(pos)); }

void BowController::releaseAt(eng::Vec3 world) {
    if (!(clickPosMoved && isArrowPull && clickBegan)) return;
    clickBegan = false;
    clickPosMoved = false;
    clickPosition = world;
    if (clickLimitPoint && clickPosition.x < clickLimitPoint->position().x) {
        launchRequested = true;
        context(engine()).arrowCollided = false;
    }
}

// Inverse of AimAngle. For 60 degrees and a pull of 1 the offset is (-0.5, -0.866); atan2(-0.5,
// 0.866) is -30, plus 90 gives 60 again.
eng::Vec3 BowController::keyPullPoint(float pull) const {
    // The point whose aim (aimAngle) is keyAngle, pull units from the bow.
    const float radians = keyAngle * eng::kDegToRad;
    const eng::Vec3 bow = object().position();
    return {bow.x - pull * std::cos(radians), bow.y - pull * std::sin(radians), bow.z};
}

bool BowController::keyAim(const eng::Input& input) {
    using eng::Key;
    using eng::KeySource;
    // The keyboard's keys as the player bound them; a pad's D-pad (or stick) and A as they are.
    const eng::SettingsStore& store = engine().store();
    const bool aimUp = boundKeys.held(input, store, Action::AimUp) || input.keyHeld(Key::Up, KeySource::Pad);
    const bool aimDown = boundKeys.held(input, store, Action::AimDown) || input.keyHeld(Key::Down, KeySource::Pad);
    const int turn = (aimUp ? 1 : 0) - (aimDown ? 1 : 0);
    const bool drawKeyHeld = boundKeys.held(input, store, Action::Draw) || input.keyHeld(Key::Space, KeySource::Pad);
    const bool drawKeyDown = boundKeys.pressed(input, store, Action::Draw) || input.keyDown(Key::Space, KeySource::Pad);
    const bool drawKeyUp = boundKeys.released(input, store, Action::Draw) || input.keyUp(Key::Space, KeySource::Pad);
    const float trigger = input.padTrigger();
    const bool triggerDraw = trigger > kTriggerDeadzone;
    const bool drawing = drawKeyHeld || triggerDraw;
    const bool released = drawKeyUp || (triggerDrawing && !triggerDraw);
    triggerDrawing = triggerDraw;
    // A drag in progress holds the bow until its release; the keys wait.
    const bool dragging = mobilePlatform ? input.touchCount() > 0 : clickBegan && !keysHold;
    if (!keysHold) {
        if (dragging || (turn == 0 && !drawKeyDown && !triggerDraw)) return false;
        keysHold = true;
        keyDrawTime = 0;
        // The keys start from where the bow points now.
        float current = object().eulerAngles().z;
        if (current > 180) current -= 360;
        keyAngle = std::clamp(current, kMinAngle, kMaxAngle);
    }
    // Just inside the limits: the drag's own check must take every aim the keys can reach.
    constexpr float kInside = 1e-3f;
    const float turned = keyAngle + static_cast<float>(turn) * kKeyTurnDegreesPerSecond * engine().time().deltaTime;
    keyAngle = std::clamp(turned, kMinAngle + kInside, kMaxAngle - kInside);
    if (keyAngle != turned) limitReachedAt = engine().time().time;
    if (drawing) {
        if (drawKeyHeld) keyDrawTime += engine().time().deltaTime;
        // Space draws with time, the trigger as far as it is pressed: the further of the two.
        const float drawn = std::max(std::min(keyDrawTime / kKeyDrawSeconds, 1.0f), triggerDraw ? trigger : 0.0f);
        keyPull = kKeyRestPull + (kKeyFullPull - kKeyRestPull) * drawn;
    } else if (!released) {
        keyPull = kKeyRestPull;
    }
    // The shot leaves from the last pull held: a trigger let go reads as nearly nothing.
    if (drawing || released) {
        clickBegan = true;
        clickPosMoved = true;
    }
    pullTo(keyPullPoint(keyPull));
    if (released) {
        releaseAt(keyPullPoint(keyPull));
        clickBegan = false;
        clickPosMoved = false;
        keyDrawTime = 0;
    }
    // Aiming alone leaves the bow to whichever is used next; a draw holds it to its release.
    if (!drawing) keysHold = false;
    return true;
}

void BowController::onPhysicsStep() {
    if (!launchRequested) return;
    launchRequested = false;
    launchTheArrow();
}

bool BowController::showingLimit() const {
    return limitReachedAt >= 0 && engine().time().time - limitReachedAt < kLimitCueSeconds;
}

void BowController::onAfterFrame() {
    auto* look = object().getComponent<eng::SpriteDisplay>();
    if (!look) return;
    const eng::Color wanted = showingLimit() ? kLimitTint : eng::Color{};
    if (!(look->color == wanted)) look->color = wanted;
}

void BowController::launchTheArrow() {
    eng::SceneObject* arrow = currentArrow.get();
    Arrow* arrowComp = arrowComponent.get();
    Context& game = context(engine());
    if (!arrow || !arrowComp || game.numberOfArrows() == 0) return;
    const eng::Vec3 force = arrow->up() * arrowComp->power;
    arrowForce = {force.x, force.y};
    if (arrowForce.length() <= kMinLaunchForce) return;

    game.setNumberOfArrows(game.numberOfArrows() - 1);
    if (auto* rope = bowRopeComponent.get()) rope->arrowEndPoint.reset();
    arrow->setParent(arrowParent.get(), true);
    if (auto* low = arrow->findChild(name::kArrowLowPoint))
        if (auto* trail = low->findChild(name::kTrail)) trail->setActive(true);
    auto* body = arrow->getComponent<eng::Body>();
    if (body) body->setType(eng::BodyType::Dynamic);
    arrowComp->launched = true;
    if (body) body->addForce(arrowForce);
    if (arrowSwooshSFX) {
        CommonUtil::playOneShotClipAt(engine(), arrowSwooshSFX, {0, 0, 0}, 1.0f);
        eng::Log::info(logText::kSwooshVolume + std::to_string(engine().store().getInt(key::kVolume)));
    }
    currentArrow.reset();
}

void BowController::createArrow() {
    if (context(engine()).numberOfArrows() == 0 || !bowArrowTemplate) return;
    const eng::SceneObject& tmpl = *bowArrowTemplate;
    eng::SceneObject& arrow = engine().instantiate(tmpl, tmpl.position(), tmpl.rotation());
    arrow.setName(name::kArrow);
    currentArrow = &arrow;
    arrow.setParent(&object(), true);
    arrow.setLocalScale(tmpl.localScale());
    arrow.setActive(true);
    if (auto* rope = bowRopeComponent.get()) rope->arrowEndPoint = arrow.findChild(name::kArrowLowPoint);
    arrowComponent = arrow.getComponent<Arrow>();
    isArrowPull = false;
}

// While the bow is away (a panel is up), the play's canvas lends its arrows and Space back to
// walking and pressing its buttons.
void BowController::hideBow() {
    object().setActive(false);
    if (auto* canvas = arrowParent ? arrowParent->getComponent<eng::Canvas>() : nullptr)
        canvas->arrowKeysMoveFocus = true;
}
void BowController::unhideBow() {
    object().setActive(true);
    if (auto* canvas = arrowParent ? arrowParent->getComponent<eng::Canvas>() : nullptr)
        canvas->arrowKeysMoveFocus = false;
}

} // namespace game
