// The settings panel of the start page. It lays its rows out in two columns where what the
// screen shows is wide enough for them, else in one, and shrinks its box to fit when neither
// fits whole (a large UI size on a small window), so every row stays in reach. While a key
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
    eng::Handle<eng::Button> done;
    std::vector<eng::Handle<KeyBindingRow>> keyRows;

    // Canvas units.
    float rowWidth = 780, rowHeight = 100, columnGap = 60, margin = 120;
    float titleSpace = 140, doneSpace = 215;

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
