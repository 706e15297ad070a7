// SPDX-License-Identifier: MIT
#include "game/shooting/Arrow.h"

#include "engine/core/Engine.h"
#include "game/Context.h"
#include "game/Names.h"
#include "game/shooting/BowController.h"
#include "game/shooting/Target.h"

namespace game {

void Arrow::onFirstEnabled() {
    Context& game = context(engine());
    if (!game.target) {
        eng::SceneObject* t = engine().find(name::kTarget);
        game.target = t ? t->getComponent<Target>() : nullptr;
    }
    if (!bowControllerComponent) {
        eng::SceneObject* bow = engine().find(name::kBow);
        bowControllerComponent = bow ? bow->getComponent<BowController>() : nullptr;
    }
    eng::SceneObject* bow = bowControllerComponent ? &bowControllerComponent->object() : nullptr;
    eng::SceneObject* holder = bow ? bow->findChild(name::kArrowClampPoints) : nullptr;
    if (holder) {
        if (!rightClampPoint) rightClampPoint = holder->findChild(name::kRightClampPoint);
        if (!leftClampPoint) leftClampPoint = holder->findChild(name::kLeftClampPoint);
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

Arrow::Motion Arrow::motionForScore(int score) {
    if (score <= 249) return {true, 0, 0};
    if (score <= 499) return {false, 1, 3.0f};
    if (score <= 899) return {false, 2, 2.5f};
    if (score <= 1299) return {false, 3, 2.0f};
    if (score <= 1799) return {false, 4, 1.5f};
    if (score <= 2499) return {false, 5, 1.0f};
    return {};
}

void Arrow::destroyArrow() {
    Context& game = context(engine());
    if (Target* t = game.target.get()) {
        const Motion m = motionForScore(game.currentScore());
        if (m.random)
            t->setRandomPosition();
        else if (m.pair > 0)
            t->startSequence(t->moveTarget(m.pair, m.seconds));
    }
    if (game.lifeCount >= 0) {
        game.arrowIsHit = 0;
        if (auto* bow = bowControllerComponent.get()) bow->createArrow();
    }
    engine().remove(object());
}

} // namespace game
