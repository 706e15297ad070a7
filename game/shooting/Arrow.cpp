/*
 * On the bow, each frame clamps the arrow between two points found under the bow and derives the
 * power from its position. Once launched it rests. DestroyArrow ends the shot: it picks the
 * target's next motion from the score, asks the bow for a new arrow while lives allow, and removes
 * this object.
 */
#include "game/shooting/Arrow.h"

#include "engine/core/Engine.h"
#include "game/play/DataManager.h"
#include "game/play/GameManager.h"
#include "game/shooting/ArrowHead.h"
#include "game/shooting/BowController.h"
#include "game/shooting/Target.h"

namespace game {

void Arrow::onFirstEnabled() {
    // target is static, so one lookup serves later arrows for as long as the handle holds.
    if (!target) {
        eng::SceneObject* t = engine().find("Target");
        target = t ? t->getComponent<Target>() : nullptr;
    }
    if (!bowControllerComponent) {
        eng::SceneObject* bow = engine().find("Bow");
        bowControllerComponent = bow ? bow->getComponent<BowController>() : nullptr;
    }
    eng::SceneObject* bow = bowControllerComponent ? &bowControllerComponent->object() : nullptr;
    eng::SceneObject* holder = bow ? bow->findChild("ArrowClampPoints") : nullptr;
    if (holder) {
        if (!rightClampPoint) rightClampPoint = holder->findChild("RightClampPoint");
        if (!leftClampPoint) leftClampPoint = holder->findChild("LeftClampPoint");
    }
}

void Arrow::onFrame() {
    // Off the bow for good: nothing more to keep in the clamp box.
    if (launched) {
        restIn(kFrameStage);
        return;
    }
    // Without both clamp points there is no box, so position and power stay unchanged.
    if (!leftClampPoint || !rightClampPoint) return;
    const eng::Vec3 a = leftClampPoint->position();
    const eng::Vec3 b = rightClampPoint->position();
    arrowPosition = object().position();
    // min and max let the two points stand in either order on each axis.
    arrowPosition.x = eng::clampf(arrowPosition.x, std::min(a.x, b.x), std::max(a.x, b.x));
    arrowPosition.y = eng::clampf(arrowPosition.y, std::min(a.y, b.y), std::max(a.y, b.y));
    object().setPosition(arrowPosition);
    // Power grows with the distance from the right clamp point: 0.5 units away gives 0.5 * 2000 =
    // 1000.
    power = (eng::Vec2{arrowPosition.x, arrowPosition.y} - eng::Vec2{b.x, b.y}).length() * powerFactor;
}

// The upper bounds are inclusive: 249 still jumps at random, while 250 starts pair 1 at 3 seconds
// per glide.
Arrow::Motion Arrow::MotionForScore(int score) {
    if (score <= 249) return {true, 0, 0};
    if (score <= 499) return {false, 1, 3.0f};
    if (score <= 899) return {false, 2, 2.5f};
    if (score <= 1299) return {false, 3, 2.0f};
    if (score <= 1799) return {false, 4, 1.5f};
    if (score <= 2499) return {false, 5, 1.0f};
    // From 2500 on, the default starts no new motion.
    return {};
}

void Arrow::DestroyArrow() {
    if (Target* t = target.get()) {
        const Motion m = MotionForScore(DataManager::CurrentScore());
        if (m.random)
            t->SetRandomPosition();
        else if (m.pair > 0)
            t->startSequence(t->Move_Target(m.pair, m.seconds));
        rideWithTarget_ = m.pair == 1 || m.pair == 2 || m.pair == 3 || m.pair == 5;
    }
    if (GameManager::lifeCount >= 0) {
        // The shared hit flag is cleared before the next arrow is made, so that arrow does not
        // start with this one's hit.
        ArrowHead::arrowIsHit = 0;
        if (auto* bow = bowControllerComponent.get()) bow->CreateArrow();
    }
    engine().remove(object());
}

void Arrow::ChangeParentofArrow() {
    if (rideWithTarget_ && rideTarget_) object().setParent(rideTarget_->parent(), true);
}

} // namespace game
