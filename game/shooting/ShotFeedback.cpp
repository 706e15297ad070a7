// SPDX-License-Identifier: MIT
#include "game/shooting/ShotFeedback.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteDisplay.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "game/Context.h"
#include "game/Names.h"
#include "game/play/PlayerSettings.h"
#include "game/screens/CommonUtil.h"

namespace game {

namespace {

// Turns the end of a shot into short-lived visuals and keeps the run of hits. A hit lengthens the
// run, colours the popup and copies the effect templates; a miss resets the run and puts its copy
// on the canvas. Both refresh the run's text through the same step. Colouring walks down the whole
// tree, so sprites on child objects take the colour too.
void tint(eng::SceneObject& root, eng::Color color) {
    if (auto* d = root.getComponent<eng::SpriteDisplay>()) d->color = color;
    for (auto& c : root.children()) tint(*c, color);
}

// The flash's glow over the ring's own size.
constexpr float kFlashWiden = 3.0f;
constexpr float kFlashHeighten = 1.25f;

// Keeps the whole "Miss" this far inside the screen's edges, canvas units.
constexpr float kMissMargin = 20;

} // namespace

eng::Color ShotFeedback::ringColor(int points) {
    // The middle tone of each ring's picture (the black ring's light edge, to stand out).
    switch (points) {
    case 50: return {1.0f, 0.824f, 0.247f, 1};   // gold, #ffd23f
    case 40: return {0.918f, 0.263f, 0.220f, 1}; // red, #ea4338
    case 30: return {0.184f, 0.584f, 0.902f, 1}; // blue, #2f95e6
    case 20: return {0.416f, 0.427f, 0.471f, 1}; // black's grey, #6a6d78
    // Values without a case of their own, 10 among them, get the white.
    default: return {0.953f, 0.949f, 0.925f, 1}; // white, #f3f2ec
    }
}

// Takes the context's slot only while it is empty, so an instance already registered there stays.
void ShotFeedback::onCreate() {
    Context& game = context(engine());
    if (!game.shotFeedback) game.shotFeedback = this;
}

void ShotFeedback::onFirstEnabled() {
    Context& game = context(engine());
    if (!game.shotFeedback) game.shotFeedback = this;
    if (auto* t = streakText.get()) t->object().setActive(false);
    // The best score comes from the player data already held, or is loaded when there is none yet.
    showBest(game.playerData ? game.playerData->bestScore : game.loadPlayerData().bestScore);
}

void ShotFeedback::showBest(int best) {
    if (auto* t = bestText.get()) t->setFormatted(text::kBest, std::to_string(best));
}

// Returns null when the template is not set, so callers test the result. The copy's removal is
// scheduled here, and callers need not clean it up.
eng::SceneObject* ShotFeedback::spawn(const eng::Handle<eng::SceneObject>& tmpl, eng::Vec3 at, float seconds) {
    const eng::SceneObject* original = tmpl.get();
    if (!original) return nullptr;
    eng::SceneObject& copy = engine().instantiate(*original, at, eng::Quat::identity());
    copy.setActive(true);
    engine().remove(copy, seconds);
    return &copy;
}

void ShotFeedback::hit(int points, eng::Vec3 at, eng::SceneObject* ring, eng::SceneObject* popup) {
    ++streak_;
    const eng::Color color = ringColor(points);
    if (popup) tint(*popup, color);
    // Reduced motion skips only the spawned effects; the popup's colour and the run's text still
    // change.
    if (!reducedMotion(engine().store())) {
        if (auto* burst = spawn(burstTemplate, {at.x, at.y, 0}, kBurstSeconds)) tint(*burst, color);
        if (ring) {
            if (auto* flash = spawn(flashTemplate, ring->position(), kFlashSeconds)) {
                // Takes the ring's colour but starts with an alpha of 0.
                tint(*flash, {color.r, color.g, color.b, 0});
                // A glow round the ring it lights: a little taller than the ring, wider than the board.
                const auto* ringLook = ring->getComponent<eng::SpriteDisplay>();
                const auto* flashLook = flash->getComponent<eng::SpriteDisplay>();
                if (ringLook && ringLook->sprite && flashLook && flashLook->sprite) {
                    const eng::Vec3 scale = ring->lossyScale();
                    // The ring's drawn size over the glow's own: a ring 40 wide at scale 1 and a
                    // glow 60 wide give 3 * 40 / 60 = 2. This uses the ring's overall scale, so it
                    // is set before the glow becomes the ring's child.
                    flash->setLocalScale(
                        {kFlashWiden * scale.x * ringLook->sprite->width / flashLook->sprite->width,
                         kFlashHeighten * scale.y * ringLook->sprite->height / flashLook->sprite->height, 1});
                }
                flash->setParent(ring, true);
            }
        }
        if (points == 50 && popup) {
            if (auto* star = spawn(flourishTemplate, popup->position(), kFlourishSeconds)) {
                tint(*star, color);
                star->setParent(popup, true);
            }
        }
    }
    showStreak();
}

void ShotFeedback::miss(eng::Vec3 at) {
    // The run and the sound come before the checks below, so a missing camera, canvas or template
    // costs only the "Miss" text.
    streak_ = 0;
    showStreak();
    if (missSFX) CommonUtil::playOneShotClipAt(engine(), missSFX, {0, 0, 0}, 1.0f);
    const eng::Camera* camera = engine().mainCamera();
    eng::SceneObject* parent = canvas.get();
    const eng::Canvas* ui = parent ? parent->getComponent<eng::Canvas>() : nullptr;
    const eng::SceneObject* original = missTemplate.get();
    if (!camera || !ui || !original) return;
    const float scale = ui->scaleFactor();
    // The scale divides the screen sizes below, so it must be above zero.
    if (scale <= 0) return;
    const eng::Vec3 screen = camera->worldToScreen(at);
    const eng::Screen& size = engine().screen();
    const float w = static_cast<float>(size.width) / scale, h = static_cast<float>(size.height) / scale;
    const auto* box = original->getComponent<eng::UiRect>();
    const eng::Vec2 half = box ? box->sizeDelta * 0.5f : eng::Vec2{};
    const float left = half.x + kMissMargin, bottom = half.y + kMissMargin;
    // Screen pixels become canvas units: x 960 at scale 2 is 480. The upper limit for y also
    // leaves room for the rise: with h 600 and a half height of 30 it is 600 - 50 - 40 = 510. The
    // inner max keeps the upper limit from falling below the lower one in a tiny window, which
    // std::clamp does not allow.
    const eng::Vec2 place{std::clamp(screen.x / scale, left, std::max(left, w - left)),
                          std::clamp(screen.y / scale, bottom, std::max(bottom, h - bottom - kMissRise))};
    eng::SceneObject& cue = engine().instantiate(*original);
    cue.setParent(parent, false);
    if (auto* r = cue.getComponent<eng::UiRect>()) r->anchoredPosition = place;
    if (auto* t = cue.getComponentInChildren<eng::UiText>()) t->setText(text::kMiss);
    cue.setActive(true);
    engine().remove(cue, kMissSeconds);
}

// Hides the text below kStreakShown, so a miss, which sets the count to 0, also takes it off the
// screen.
void ShotFeedback::showStreak() {
    eng::UiText* t = streakText.get();
    if (!t) return;
    const bool shown = streak_ >= kStreakShown;
    t->object().setActive(shown);
    if (!shown) return;
    t->setFormatted(text::kInARow, std::to_string(streak_));
    // Each new hit of the run pops the text again.
    if (auto* animator = t->object().getComponent<eng::Animator>()) animator->play("Pop");
}

} // namespace game
