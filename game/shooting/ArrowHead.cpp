// SPDX-License-Identifier: MIT
#include "game/shooting/ArrowHead.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/os/Platform.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "game/Context.h"
#include "game/Names.h"
#include "game/play/GameManager.h"
#include "game/screens/CommonUtil.h"
#include "game/shooting/ShotFeedback.h"

namespace game {

namespace {

struct Ring {
    const char* name;
    int points;
    int arrows;
    // A pointer to member, so the constant table can name a sprite that each ArrowHead holds for
    // itself.
    eng::SpriteRef ArrowHead::*sprite;
};

constexpr Ring kRings[] = {
    {ring::k50, 50, 2, &ArrowHead::plus50Sprite}, {ring::k40, 40, 0, &ArrowHead::plus40Sprite},
    {ring::k30, 30, 0, &ArrowHead::plus30Sprite}, {ring::k20, 20, 0, &ArrowHead::plus20Sprite},
    {ring::k10, 10, 0, &ArrowHead::plus10Sprite},
};

constexpr float kEffectLifetime = 1.0f;

} // namespace

void ArrowHead::onFirstEnabled() {
    scoreSR = scoreUpObject ? scoreUpObject->getComponent<eng::SpriteDisplay>() : nullptr;
    if (!arrowTransform) arrowTransform = object().parent();
    if (!plusArrowEffectObject) plusArrowEffectObject = engine().find(name::kPlusArrowEffect);
}

void ArrowHead::onFrame() {
    auto& lifeCount = context(engine()).lifeCount;
    if (lifeCount > 0) {
        // Nothing to do until the lives change.
        lifeCount.wakeOnChange(*this, kFrameStage);
        restIn(kFrameStage);
        return;
    }
    if (arrowTransform) engine().remove(*arrowTransform);
}

void ArrowHead::onContact(const eng::Contact& contact) {
    if (contact.tag != tag::kTargetCollider || judged_) return;
    Context& game = context(engine());
    judged_ = true;
    eng::SceneObject* arrow = arrowTransform.get();
    if (arrow && !contact.points.empty()) arrow->setPosition({contact.points[0].x, contact.points[0].y, 0});
    if (arrow) {
        if (auto* head = arrow->findChild(name::kArrowHead)) head->setActive(false);
        if (auto* body = arrow->getComponent<eng::Body>()) body->setType(eng::BodyType::Static);
    }
    collisionName = contact.name;
    game.arrowIsHit = 1;
    const eng::Vec3 impact = arrow ? arrow->position() : object().position();
    ShotFeedback* feedback = game.shotFeedback.get();

    for (const Ring& ring : kRings) {
        if (collisionName != ring.name) continue;
        game.arrowCollided = true;
        if (ring.arrows) game.setNumberOfArrows(game.numberOfArrows() + ring.arrows);
        game.setCurrentScore(game.currentScore() + ring.points);
        if (auto* display = scoreSR.get()) display->sprite = this->*ring.sprite;
        eng::SceneObject* popup = nullptr;
        if (auto* tmpl = scoreUpObject.get()) {
            const eng::Vec3 p = object().position();
            eng::SceneObject& effect = engine().instantiate(*tmpl, {p.x - 1, p.y + 1, 0}, eng::Quat::identity());
            effect.setActive(true);
            engine().remove(effect, kEffectLifetime);
            popup = &effect;
        }
        if (feedback) {
            const eng::Collider* struck = contact.otherCollider.get();
            feedback->hit(ring.points, impact, struck ? &struck->object() : nullptr, popup);
        }
        if (ring.arrows && arrowUpObject && plusArrowEffectObject) {
            eng::SceneObject& effect =
                engine().instantiate(*arrowUpObject, plusArrowEffectObject->position(), eng::Quat::identity());
            effect.setActive(true);
            engine().remove(effect, kEffectLifetime);
        }
        break;
    }

    if (!game.arrowCollided && feedback) feedback->miss(impact);
    if (arrowImpactSFX) CommonUtil::playOneShotClipAt(engine(), arrowImpactSFX, {0, 0, 0}, 1.0f);
    // A hit is felt in the hands of a player with a pad.
    if (game.arrowCollided && engine().input().lastDevice() == eng::Device::Pad)
        engine().platform().rumble(0.6f, 0.15f);
    if (auto* animator = object().getComponentInParent<eng::Animator>()) animator->setTrigger(anim::kHide);
    if (auto* gm = game.gameManager.get()) gm->checkArrowsNumber();
}

} // namespace game
