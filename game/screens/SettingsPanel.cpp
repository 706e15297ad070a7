// SPDX-License-Identifier: MIT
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
    // The height that leaves the title and the Done button their room inside the picture's frame.
    const auto height = [&](int rowCount) {
        return (titleRoom + static_cast<float>(rowCount) * rowHeight + doneRoom) / (1 - topFrame - bottomFrame);
    };
    const eng::Vec2 two{2 * rowWidth + columnGap + 2 * margin, height(longest)};
    const eng::Vec2 one{rowWidth + 2 * margin, height(total)};
    // How far each layout could grow (or must shrink) to fill what the screen shows.
    const auto fit = [&](eng::Vec2 size) { return std::min(shown.x / size.x, shown.y / size.y); };
    twoColumns_ = fit(two) >= fit(one);
    const eng::Vec2 size = twoColumns_ ? two : one;
    frame->sizeDelta = size;
    // The box's own room to spare at the screen's edges (its fitMargin); a tall
    // screen's one column grows, up to twice its size, so its words are as large as the screen
    // allows, while two columns keep the canvas's own size where they fit.
    const float spare = 2 * frame->fitMargin;
    const float room = fit(size + eng::Vec2{spare, spare});
    const float scale = twoColumns_ ? std::min(1.0f, room) : std::min(kMostGrowth, room);
    frame->object().setLocalScale({scale, scale, 1});
    const float rowsFrom = topFrame * size.y + titleRoom; // below the box's top
    if (eng::UiRect* heading = title.get()) {
        heading->sizeDelta.x = 0.8f * size.x;
        heading->pivot = {0.5f, 1};
        heading->anchoredPosition.y = -topFrame * size.y;
        heading->sizeDelta.y = titleRoom;
    }
    if (const eng::Button* b = done.get())
        if (auto* r = b->object().getComponent<eng::UiRect>())
            r->anchoredPosition.y = bottomFrame * size.y + doneRoom / 2;
    for (int i = 0; i < total; ++i) {
        eng::UiRect* row = rows[static_cast<std::size_t>(i)].get();
        if (!row) continue;
        const bool second = twoColumns_ && i >= firstColumnRows;
        const int place = second ? i - firstColumnRows : i;
        row->anchorMin = row->anchorMax = {0.5f, 1};
        row->pivot = {0.5f, 0.5f};
        row->sizeDelta = {rowWidth, rowHeight};
        const float x = twoColumns_ ? (second ? 1.0f : -1.0f) * (rowWidth + columnGap) / 2 : 0.0f;
        row->anchoredPosition = {x, -(rowsFrom + (static_cast<float>(place) + 0.5f) * rowHeight)};
    }
}

} // namespace game
