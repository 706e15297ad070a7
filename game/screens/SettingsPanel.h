// SPDX-License-Identifier: MIT
// The settings panel of the start page. It lays its rows out in two columns or in one, which
// ever fills more of what the screen shows (a tall screen takes one), and scales its box to
// fill it: down when it does not fit whole (a large UI size on a small window), so every row
// stays in reach, and up to twice its size on a screen with room to spare. While a key
// binding row waits for its key, the panel's other controls take no press and the window's
// pause keys do not pause (the key pressed, Return, Space or P among them, goes to the row alone). It answers the back
// key: a row waiting for its key stops waiting, else the panel closes as its Done does.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiRect.h"
#include "game/screens/KeyBindingRow.h"

namespace game {

class SettingsPanel : public eng::ComponentOf<SettingsPanel> {
public:
    eng::Handle<eng::UiRect> box;
    // The rows in reading order: the first column's, then the second's.
    std::vector<eng::Handle<eng::UiRect>> rows;
    int firstColumnRows = 7;
    eng::Handle<eng::Button> done;  // at the bottom, clear of the picture's frame
    eng::Handle<eng::UiRect> title; // across the top, as wide as the box allows
    std::vector<eng::Handle<KeyBindingRow>> keyRows;

    static constexpr float kMostGrowth = 2;
    // Canvas units.
    float rowWidth = 780, rowHeight = 100, columnGap = 60, margin = 120;
    // The panel picture's frame at the top and at the bottom, shares of the box's height; the
    // room the title takes below the top one and the Done button above the bottom one.
    float topFrame = 0.06f, bottomFrame = 0.09f, titleRoom = 64, doneRoom = 120;

    // The back key's answer.
    void back();
    bool twoColumns() const { return twoColumns_; }

    // Lays the rows out for the screen as it is now; again whenever the screen's size or the
    // UI size changes while the panel is up.
    void layout() { layout(true); }

    void onEnabled() override { layout(true); }
    void onFrame() override;

private:
    void layout(bool always);
    eng::Vec2 shownUnits() const; // what the screen shows, in canvas units

    // Whether a row waits for its key; while one does, the panel's buttons take no press.
    void holdControls(bool waiting);

    bool twoColumns_ = true;
    bool waiting_ = false;
    int laidWidth_ = -1, laidHeight_ = -1;
    float laidScale_ = -1;
};

} // namespace game
