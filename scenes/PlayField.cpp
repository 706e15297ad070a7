// SPDX-License-Identifier: MIT
// The play field: camera, background and flag, the bow with its string and the arrow
// template, the target with its rings, glide marks and random area, and the hit effects.
#include "scenes/PlayField.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/render/LineDrawing.h"
#include "engine/render/SpriteDisplay.h"
#include "engine/ui/UiBuild.h"
#include "game/Names.h"
#include "game/shooting/AimGuide.h"
#include "game/shooting/Arrow.h"
#include "game/shooting/ArrowHead.h"
#include "game/shooting/BowController.h"
#include "game/shooting/BowRope.h"
#include "game/shooting/DirectionManager.h"
#include "game/shooting/GameEffect.h"
#include "game/shooting/HangFromViewTop.h"
#include "game/shooting/MovePendulum.h"
#include "game/shooting/MoveupScore.h"
#include "game/shooting/ShotFeedback.h"
#include "game/shooting/Target.h"
#include "scenes/GameAssets.h"
#include "scenes/SceneParts.h"

namespace scenes {

using eng::Vec3;

namespace {

// Layout of the play field (world units; the camera shows 10 units of height).
constexpr Vec3 kBowPosition{-6.5f, -1.5f, 0};
constexpr float kStringX = -0.2f;     // the string's rest line, bow local
constexpr float kArrowLength = 1.6f;  // nock to tip
constexpr float kMaxPull = 0.8f;      // clamp box length along the shaft
constexpr float kClickLimitX = -4.0f; // touches right of this neither aim nor launch
constexpr float kArrowMass = 1.25f;   // a full pull (1600 N over 0.02 s) flies at about 25 m/s

constexpr float kRingHalfHeights[] = {0.2f, 0.45f, 0.7f, 0.95f, 1.2f}; // 50, 40, 30, 20, 10
constexpr const char* kRingNames[] = {game::ring::k50, game::ring::k40, game::ring::k30, game::ring::k20,
                                      game::ring::k10};
constexpr float kFaceDepth = 0.15f;

void buildCameraAndFlag(eng::Engine& e) {
    buildCameraAndBackground(e);

    SceneObject& flag = e.createObject("Flag");
    flag.setPosition({2.4f, 5.0f, 0});
    show(flag, GameAssets::get().flag, -50);
    flag.addComponent<game::HangFromViewTop>(); // its string from the sky's top in a taller view
    auto& swing = flag.addComponent<game::MovePendulum>();
    swing.speed = 1.5f;
    swing.angle = 12;
}

struct EffectTemplates {
    SceneObject* scoreUp;
    SceneObject* arrowUp;
};

// An effect's animation: "Show" pops it in and, near its end, switches itself off through
// GameEffect.Hide; with the bool "Show" false it fades away in "Hidden".
void addEffectAnimator(SceneObject& effect, float popFrom) {
    effect.addComponent<game::GameEffect>();
    auto& animator = effect.addComponent<eng::Animator>();
    eng::AnimationClip showClip{"Show", 0.8f};
    showClip.tracks.push_back({[popFrom](SceneObject& self, float t) {
        const float grow = std::min(1.0f, t * 4);
        const float s = popFrom + (1.0f - popFrom) * grow;
        self.setLocalScale({s, s, 1});
    }});
    showClip.events.push_back({0.8f, [](SceneObject& self) {
                                   if (auto* fx = self.getComponent<game::GameEffect>()) fx->hide();
                               }});
    eng::AnimationClip hidden{"Hidden", 0.2f};
    hidden.tracks.push_back({[](SceneObject& self, float t) {
        if (auto* d = self.getComponent<eng::SpriteDisplay>()) d->color.a = 1.0f - t;
    }});
    animator.addState(showClip);
    animator.addState(hidden);
    animator.setDefaultState("Show");
    animator.setBool("Show", true);
    animator.addTransition({"Show", "Hidden", "Show", false});
}

EffectTemplates buildEffects(eng::Engine& e) {
    const auto& a = GameAssets::get();
    SceneObject& scoreUp = e.createObject("ScoreUpEffect");
    show(scoreUp, a.plus10, 40);
    scoreUp.addComponent<game::MoveupScore>();
    addEffectAnimator(scoreUp, 0.6f);
    scoreUp.setActive(false);

    SceneObject& arrowUp = e.createObject("ArrowUpEffect");
    show(arrowUp, a.plusArrows, 40);
    addEffectAnimator(arrowUp, 0.8f);
    arrowUp.setActive(false);

    e.createObject(game::name::kPlusArrowEffect).setPosition({-6.6f, 2.6f, 0});
    return {&scoreUp, &arrowUp};
}

// A one-shot animator playing clip from the object's first step.
void playOnce(SceneObject& o, eng::AnimationClip clip) {
    auto& animator = o.addComponent<eng::Animator>();
    const std::string name = clip.name;
    animator.addState(std::move(clip));
    animator.setDefaultState(name);
}

constexpr int kSparks = 10;
constexpr float kBurstReach = 1.1f; // world units the sparks fly out
constexpr int kAimDots = 20;

// The hit's burst (sparks flying out from the point of impact and fading), the flash laid
// over the ring struck, and the bullseye's star: templates the feedback copies and tints.
game::ShotFeedback& buildHitFeedback(eng::Engine& e) {
    const auto& a = GameAssets::get();
    SceneObject& root = e.createObject(game::name::kShotFeedback);
    auto& feedback = root.addComponent<game::ShotFeedback>();

    SceneObject& burst = e.createObject("HitBurst");
    for (int i = 0; i < kSparks; ++i) show(child(e, burst, "Spark"), a.spark, 45);
    eng::AnimationClip burstClip{"Burst", game::ShotFeedback::kBurstSeconds};
    burstClip.tracks.push_back({[](SceneObject& self, float t) {
        const float out = 1.0f - (1.0f - t) * (1.0f - t); // fast, then slowing
        int i = 0;
        for (auto& spark : self.children()) {
            const float turn = (static_cast<float>(i) + 0.5f) * 360.0f / kSparks * eng::kDegToRad;
            // Every other spark flies a little shorter, so the burst is not a ring.
            const float reach = kBurstReach * (i % 2 == 0 ? 1.0f : 0.65f) * out;
            spark->setLocalPosition({std::cos(turn) * reach, std::sin(turn) * reach, 0});
            const float size = 1.0f - 0.6f * t;
            spark->setLocalScale({size, size, 1});
            if (auto* d = spark->getComponent<eng::SpriteDisplay>()) d->color.a = 1.0f - t;
            ++i;
        }
    }});
    playOnce(burst, burstClip);
    burst.setActive(false);

    SceneObject& flash = e.createObject("RingFlash");
    show(flash, a.ringFlash, 25);
    eng::AnimationClip flashClip{"Flash", game::ShotFeedback::kFlashSeconds};
    flashClip.tracks.push_back({[](SceneObject& self, float t) {
        if (auto* d = self.getComponent<eng::SpriteDisplay>()) d->color.a = 0.9f * (1.0f - t * t);
    }});
    playOnce(flash, flashClip);
    flash.setActive(false);

    SceneObject& star = e.createObject("BullseyeStar");
    show(star, a.iconStar, 39); // behind its popup
    eng::AnimationClip starClip{"Flourish", game::ShotFeedback::kFlourishSeconds};
    starClip.tracks.push_back({[](SceneObject& self, float t) {
        const float size = 0.8f + 1.8f * std::min(1.0f, t * 2.5f);
        self.setLocalScale({size, size, 1});
        self.setLocalEulerAngles({0, 0, -200.0f * t});
        if (auto* d = self.getComponent<eng::SpriteDisplay>()) d->color.a = t < 0.5f ? 0.9f : 0.9f * (1 - t) * 2;
    }});
    playOnce(star, starClip);
    star.setActive(false);

    feedback.burstTemplate = &burst;
    feedback.flashTemplate = &flash;
    feedback.flourishTemplate = &star;
    return feedback;
}

// The aim guide's dots, hidden until the player draws.
void buildAimGuide(eng::Engine& e) {
    const auto& a = GameAssets::get();
    SceneObject& guide = e.createObject(game::name::kAimGuide);
    for (int i = 0; i < kAimDots; ++i) {
        SceneObject& dot = child(e, guide, "AimDot");
        show(dot, a.aimDot, 30);
        dot.setActive(false);
    }
    guide.addComponent<game::AimGuide>();
}

// The tip: a small collider whose ArrowHead judges the strike.
void buildArrowTip(eng::Engine& e, SceneObject& arrow, const EffectTemplates& effects) {
    const auto& a = GameAssets::get();
    SceneObject& tip = child(e, arrow, "Tip");
    auto& tipCollider = tip.addComponent<eng::CircleCollider>();
    tipCollider.radius = 0.06f;
    auto& head = tip.addComponent<game::ArrowHead>();
    head.arrowImpactSFX = a.impact;
    head.plus50Sprite = a.plus50;
    head.plus40Sprite = a.plus40;
    head.plus30Sprite = a.plus30;
    head.plus20Sprite = a.plus20;
    head.plus10Sprite = a.plus10;
    head.scoreUpObject = effects.scoreUp;
    head.arrowUpObject = effects.arrowUp;
}

// Idle until struck; "Hide" fades the arrow out and ends the shot.
void addArrowHideAnimator(SceneObject& arrow) {
    auto& animator = arrow.addComponent<eng::Animator>();
    animator.addState({"Idle", 1.0f, true});
    eng::AnimationClip hide{game::anim::kHide, 0.6f};
    hide.tracks.push_back({[](SceneObject& self, float t) {
        const float alpha = t < 0.5f ? 1.0f : 1.0f - (t - 0.5f) * 2.0f;
        for (auto& c : self.children())
            if (auto* d = c->getComponent<eng::SpriteDisplay>()) d->color.a = alpha;
    }});
    hide.events.push_back({0.6f, [](SceneObject& self) {
                               if (auto* arrowComp = self.getComponent<game::Arrow>()) arrowComp->destroyArrow();
                           }});
    animator.addState(hide);
    animator.setDefaultState("Idle");
    animator.addTransition({"", game::anim::kHide, game::anim::kHide});
}

// The arrow lying on the bow in its rest pose: inactive, a copy is made for every shot.
SceneObject& buildArrowTemplate(eng::Engine& e, SceneObject& bow, const EffectTemplates& effects) {
    const auto& a = GameAssets::get();
    SceneObject& arrow = child(e, bow, "ArrowTemplate", {kStringX + kArrowLength, 0, 0});
    // The arrow's up axis is its shaft, pointing at the tip: 270 degrees faces the target.
    arrow.setLocalEulerAngles({0, 0, 270});
    arrow.setTag(game::tag::kArrow);

    auto& body = arrow.addComponent<eng::Body>();
    body.type = eng::BodyType::Kinematic;
    body.mass = kArrowMass;
    body.bullet = true;
    body.fixedRotation = true;
    arrow.addComponent<game::Arrow>();
    arrow.addComponent<game::DirectionManager>();

    SceneObject& shaft = child(e, arrow, "Shaft");
    show(shaft, a.arrowShaft, 10);
    SceneObject& low = child(e, arrow, game::name::kArrowLowPoint, {0, -kArrowLength, 0});
    SceneObject& trail = child(e, low, game::name::kTrail);
    show(trail, a.arrowTrail, 9).color = {1, 1, 1, 0.5f};
    trail.setActive(false);
    SceneObject& headLook = child(e, arrow, game::name::kArrowHead);
    show(headLook, a.arrowHead, 11);

    buildArrowTip(e, arrow, effects);
    addArrowHideAnimator(arrow);
    arrow.setActive(false);
    return arrow;
}

SceneObject& buildBow(eng::Engine& e, const EffectTemplates& effects) {
    const auto& a = GameAssets::get();
    SceneObject& bow = e.createObject(game::name::kBow);
    bow.setPosition(kBowPosition);
    show(bow, a.bow, 5);
    child(e, bow, game::name::kBowTopPoint, {kStringX, 1.2f, 0});
    child(e, bow, game::name::kBowBottomPoint, {kStringX, -1.2f, 0});

    SceneObject& rope = child(e, bow, game::name::kRope, {kStringX, 0, 0});
    for (const char* name : {"Rope1", "Rope2"}) {
        auto& line = child(e, rope, name).addComponent<eng::LineDrawing>();
        line.sortingOrder = 6;
    }
    auto& string = rope.addComponent<game::BowRope>();
    string.color = {0.96f, 0.93f, 0.85f, 1};
    string.width = {0.03f, 0.03f};

    SceneObject& clamps = child(e, bow, game::name::kArrowClampPoints);
    child(e, clamps, game::name::kRightClampPoint, {kStringX + kArrowLength, 0, 0});
    child(e, clamps, game::name::kLeftClampPoint, {kStringX + kArrowLength - kMaxPull, 0, 0});

    SceneObject& arrowTemplate = buildArrowTemplate(e, bow, effects);
    auto& controller = bow.addComponent<game::BowController>();
    controller.bowArrowTemplate = &arrowTemplate;
    controller.arrowSwooshSFX = a.swoosh;
    return bow;
}

// Five scoring rings, then the board's back and rims, which score nothing.
void buildRings(eng::Engine& e, SceneObject& target) {
    const auto& a = GameAssets::get();
    const eng::SpriteRef ringSprites[] = {a.ring50, a.ring40, a.ring30, a.ring20, a.ring10};
    for (int i = 0; i < 5; ++i) {
        SceneObject& ring = child(e, target, kRingNames[i]);
        ring.setTag(game::tag::kTargetCollider);
        show(ring, ringSprites[i], 20 - i);
        const float inner = i == 0 ? 0 : kRingHalfHeights[i - 1];
        const float outer = kRingHalfHeights[i];
        // The centre ring is one box; every other ring is a band above and one below it.
        for (float side : {1.0f, -1.0f}) {
            auto& box = ring.addComponent<eng::BoxCollider>();
            box.size = {kFaceDepth, i == 0 ? 2 * outer : outer - inner};
            box.offset = {-kFaceDepth / 2, i == 0 ? 0 : side * (inner + outer) / 2};
            if (i == 0) break;
        }
    }
    // The back and the rims of the board: a hit there is no ring and costs a life.
    SceneObject& back = child(e, target, "TargetCollider");
    back.setTag(game::tag::kTargetCollider);
    show(back, a.targetBack, 14);
    auto& backBox = back.addComponent<eng::BoxCollider>();
    backBox.size = {0.2f, 2.6f};
    backBox.offset = {0.1f, 0};
    for (float side : {1.0f, -1.0f}) {
        auto& rim = back.addComponent<eng::BoxCollider>();
        rim.size = {kFaceDepth, 0.1f};
        rim.offset = {-kFaceDepth / 2, side * 1.25f};
    }
}

// Glide marks (pairs 1..5 from the slow wide glide to the fast ones), the area of random
// places and the line right of which touches neither aim nor launch.
void buildMarks(eng::Engine& e) {
    const float markX[] = {5.5f, 4.5f, 6.0f, 3.5f, 5.0f};
    const float markY[] = {2.5f, 2.2f, 2.8f, 2.0f, 2.6f};
    for (int i = 0; i < 5; ++i) {
        e.createObject(game::name::kTopMarks[i]).setPosition({markX[i], markY[i], 0});
        e.createObject(game::name::kBottomMarks[i]).setPosition({markX[i], -markY[i], 0});
    }
    SceneObject& area = e.createObject(game::name::kTargetArea);
    child(e, area, game::name::kTargetAreaLow, {2.5f, -2.8f, 0});
    child(e, area, game::name::kTargetAreaHigh, {6.5f, 2.8f, 0});

    e.createObject(game::name::kClickLimitPoint).setPosition({kClickLimitX, 0, 0});
}

void buildTarget(eng::Engine& e) {
    SceneObject& target = e.createObject(game::name::kTarget);
    target.setPosition({5, 0, 0});
    target.addComponent<game::Target>();

    buildRings(e, target);
    buildMarks(e);
}

} // namespace

game::ShotFeedback& buildPlayField(eng::Engine& e) {
    buildCameraAndFlag(e);
    const EffectTemplates effects = buildEffects(e);
    buildBow(e, effects);
    buildTarget(e);
    buildAimGuide(e);
    return buildHitFeedback(e);
}

} // namespace scenes
