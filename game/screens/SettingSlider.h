// SPDX-License-Identifier: MIT
// A slider of one of the player's numbers (a volume 0-100, the UI size 100-200): its fill and
// knob show the stored value, and its text the number. A press on it sets the value under the
// pointer and a drag follows (mouse, or a finger on a touch screen); while the slider has the
// keys' focus, Left and Right (a pad's D-pad too) step it, stopping at its ends. Each value is
// stored at once, but for a slider that stores at the drag's end (the UI size, whose change
// would move the slider under the pointer).
#pragma once

#include <string>

#include "engine/audio/SoundClip.h"
#include "engine/core/Component.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"

namespace game {

class SettingSlider : public eng::ComponentOf<SettingSlider> {
public:
    std::string key; // the settings-store key
    int minimum = 0, maximum = 100;
    int whenMissing = 100; // what a missing key reads as
    int step = 10;         // a key's step
    int grain = 1;         // a press or drag sets a multiple of this
    bool storesAtRelease = false;
    eng::Handle<eng::UiRect> track;     // the bar the values lie along (none: the slider's rectangle)
    eng::Handle<eng::UiRect> fill;      // grows from the left end to the value
    eng::Handle<eng::UiRect> knob;      // sits at the value
    eng::Handle<eng::UiText> valueText; // "80%"
    eng::SoundClipRef bubblePop;        // a key's step clicks, optional

    // The value shown: the one being dragged, else the stored one (inside the ends).
    int value() const;
    // Steps by `steps` keys' steps, within the ends, and stores the value.
    void stepBy(int steps);
    // The value at screen x (pixels) across the slider, rounded to the grain.
    int valueAt(float x) const;

    void onEnabled() override;
    void onFrame() override;

private:
    int stored() const;
    void set(int value, bool store);
    void refresh();
    // The slider's own button: focus, and presses the canvas lets through.
    eng::Button* button() const { return object().getComponent<eng::Button>(); }
    bool pressedHere(eng::Vec2 p) const;

    bool dragging_ = false;
    bool dragByTouch_ = false;
    int dragValue_ = 0;
    eng::SettingsStore::Seen seen_;
};

} // namespace game
