#include "game/screens/SettingsPanel.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "game/screens/KeyBindings.h"

namespace game {

void SettingsPanel::back() {
    for (auto& h : keyRows)
        if (KeyBindingRow* row = h.get(); row && row->listening()) {
            row->cancel();
            holdControls(false);
            return;
        }
    if (eng::Button* b = done.get()) b->click();
}

void SettingsPanel::onFrame() {
    layout(false);
    bool waiting = false;
    for (auto& h : keyRows)
        if (const KeyBindingRow* row = h.get()) waiting = waiting || row->listening();
    if (waiting != waiting_) holdControls(waiting);
}

void SettingsPanel::holdControls(bool waiting) {
    waiting_ = waiting;
    const auto walk = [waiting](const eng::SceneObject& o, const auto& self) -> void {
        for (const auto& c : o.children()) {
            if (auto* b = c->getComponent<eng::Button>()) b->interactable = !waiting;
            self(*c, self);
        }
    };
    if (const eng::UiRect* frame = box.get()) walk(frame->object(), walk);
    // The window's pause keys wait too, so the key pressed reaches the row even if it pauses.
    engine().screen().pauseKeys =
        waiting ? std::vector<eng::Key>{} : KeyBindings::keys(engine().store(), Action::Pause);
}

eng::Vec2 SettingsPanel::shownUnits() const {
    const eng::Screen& s = engine().screen();
    for (const eng::SceneObject* o = &object(); o; o = o->parent())
        if (const auto* canvas = o->getComponent<eng::Canvas>()) {
            const float scale = canvas->scaleFactor();
            return {static_cast<float>(s.width) / scale, static_cast<float>(s.height) / scale};
        }
    return {static_cast<float>(s.width), static_cast<float>(s.height)};
}

void SettingsPanel::layout(bool always) {
    const eng::Screen& s = engine().screen();
    if (!always && s.width == laidWidth_ && s.height == laidHeight_ && s.uiScale == laidScale_) return;
    laidWidth_ = s.width;
    laidHeight_ = s.height;
    laidScale_ = s.uiScale;
    eng::UiRect* frame = box.get();
    if (!frame) return;
    const eng::Vec2 shown = shownUnits();
    const int total = static_cast<int>(rows.size());
    const int longest = std::max(firstColumnRows, total - firstColumnRows);
    const eng::Vec2 two{2 * rowWidth + columnGap + 2 * margin,
                        titleSpace + static_cast<float>(longest) * rowHeight + doneSpace};
    const eng::Vec2 one{rowWidth + 2 * margin, titleSpace + static_cast<float>(total) * rowHeight + doneSpace};
    const auto fit = [&](eng::Vec2 size) { return std::min({1.0f, shown.x / size.x, shown.y / size.y}); };
    twoColumns_ = fit(two) >= fit(one);
    const eng::Vec2 size = twoColumns_ ? two : one;
    frame->sizeDelta = size;
    // A little room to spare at the screen's edges when it has to shrink.
    const float shrink = std::min(1.0f, fit(size * 1.02f));
    frame->object().setLocalScale({shrink, shrink, 1});
    for (int i = 0; i < total; ++i) {
        eng::UiRect* row = rows[static_cast<std::size_t>(i)].get();
        if (!row) continue;
        const bool second = twoColumns_ && i >= firstColumnRows;
        const int place = second ? i - firstColumnRows : i;
        row->anchorMin = row->anchorMax = {0.5f, 1};
        row->pivot = {0.5f, 0.5f};
        row->sizeDelta = {rowWidth, rowHeight};
        const float x = twoColumns_ ? (second ? 1.0f : -1.0f) * (rowWidth + columnGap) / 2 : 0.0f;
        row->anchoredPosition = {x, -(titleSpace + (static_cast<float>(place) + 0.5f) * rowHeight)};
    }
}

} // namespace game
