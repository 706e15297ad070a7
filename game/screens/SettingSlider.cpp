// SPDX-License-Identifier: MIT
#include "game/screens/SettingSlider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "game/Names.h"
#include "game/screens/CommonUtil.h"

namespace game {

// A stored number outside the ends reads as the nearer end and is not rewritten: with 0 to 100, a
// stored 130 reads as 100. whenMissing is returned as it stands, unclamped.
int SettingSlider::stored() const {
    const auto& store = engine().store();
    return store.hasKey(key) ? std::clamp(store.getInt(key), minimum, maximum) : whenMissing;
}

int SettingSlider::value() const { return dragging_ ? dragValue_ : stored(); }

// With ends 100 and 200, grain 10 and a track 400 pixels wide from x = 200, a press at 350 gives t
// = 0.375, raw 137.5, and so 140. A track with no width gives the minimum.
int SettingSlider::valueAt(float x) const {
    const eng::UiRect* rect = track.get() ? track.get() : object().getComponent<eng::UiRect>();
    if (!rect) return value();
    const eng::Rect r = rect->screenRect();
    const float t = r.width > 0 ? std::clamp((x - r.x) / r.width, 0.0f, 1.0f) : 0.0f;
    const float raw = static_cast<float>(minimum) + t * static_cast<float>(maximum - minimum);
    const int g = std::max(grain, 1);
    // Rounding can pass an end that is no multiple of the grain (95 with grain 10 becomes 100), so
    // the clamp comes last.
    return std::clamp(static_cast<int>(std::lround(raw / static_cast<float>(g))) * g, minimum, maximum);
}

// At an end the value does not change, so there is no click and no write.
void SettingSlider::stepBy(int steps) {
    const int next = std::clamp(value() + steps * step, minimum, maximum);
    if (next == value()) return;
    CommonUtil::playBubblePop(engine(), bubblePop);
    set(next, true);
}

void SettingSlider::set(int v, bool store) {
    dragValue_ = v;
    // A drag calls this every frame; the comparison keeps a still pointer from writing the same
    // number again. A missing key is written even when v equals whenMissing.
    if (store && (!engine().store().hasKey(key) || engine().store().getInt(key) != v)) engine().store().setInt(key, v);
    refresh();
}

// The nearest canvas above the slider decides; without one no press counts.
bool SettingSlider::pressedHere(eng::Vec2 p) const {
    // The canvas's own answer: a panel in front, or a modal one, takes the press.
    for (const eng::SceneObject* o = object().parent(); o; o = o->parent())
        if (const auto* canvas = o->getComponent<eng::Canvas>()) return canvas->buttonAt(p) == button();
    return false;
}

void SettingSlider::onEnabled() {
    // A drag cut short by disabling must not resume, or value() would go on returning dragValue_.
    dragging_ = false;
    refresh();
}

void SettingSlider::onFrame() {
    const eng::Input& in = engine().input();
    const bool touchScreen = engine().screen().touchPlatform;
    // A press on the slider picks the value under it; the drag follows until it ends.
    if (!dragging_) {
        if (!touchScreen && in.buttonDown() && pressedHere(in.pointer())) {
            dragging_ = true;
            dragByTouch_ = false;
        } else if (touchScreen && in.touchCount() > 0 && in.touch(0).phase == eng::TouchPhase::Began &&
                   pressedHere(in.touch(0).position)) {
            dragging_ = true;
            dragByTouch_ = true;
        }
    }
    // Not an else: the frame that starts a drag also sets its value, so a press without movement
    // counts.
    if (dragging_) {
        const bool ended = dragByTouch_ ? in.touchCount() == 0 || in.touch(0).phase == eng::TouchPhase::Ended ||
                                              in.touch(0).phase == eng::TouchPhase::Cancelled
                                        : !in.buttonHeld();
        const eng::Vec2 at = dragByTouch_ && in.touchCount() > 0 ? in.touch(0).position : in.pointer();
        const int v = valueAt(at.x);
        if (ended) {
            // Cleared before set, so the refresh inside it reads the value just stored.
            dragging_ = false;
            set(v, true);
        } else {
            set(v, !storesAtRelease);
        }
    }
    // The keys' steps while the slider has the focus.
    if (const eng::Button* b = button(); b && b->showsFocus() && !dragging_) {
        // Both keys in one frame cancel out.
        const int steps = (in.keyDown(eng::Key::Right) ? 1 : 0) - (in.keyDown(eng::Key::Left) ? 1 : 0);
        if (steps != 0) stepBy(steps);
    }
    if (!seen_.unchanged(engine().store())) refresh();
}

void SettingSlider::refresh() {
    const int v = value();
    // Equal ends would divide by zero, so the fill stays empty.
    const float t = maximum > minimum ? static_cast<float>(v - minimum) / static_cast<float>(maximum - minimum) : 0;
    if (auto* f = fill.get()) f->anchorMax = {t, f->anchorMax.y};
    if (auto* k = knob.get()) k->anchorMin = k->anchorMax = {t, 0.5f};
    if (auto* words = valueText.get()) words->setFormatted(text::kPercent, std::to_string(v));
}

} // namespace game
