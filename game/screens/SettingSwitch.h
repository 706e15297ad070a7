// SPDX-License-Identifier: MIT
// A switch of one of the player's own settings, stored under a settings-store key (1 on, 0 off;
// what a missing key reads as is the switch's own rule). It shows its state by its look as well
// as its words: its track is lit while on and grey while off, its knob at the right end while on
// and at the left while off, and its label says On or Off. A press turns it over at once;
// whatever obeys the setting reads the store, and the switch follows the store too (the window's
// F11 turns the fullscreen switch).
#pragma once

#include <string>

#include "engine/audio/SoundClip.h"
#include "engine/core/Component.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"

namespace game {

class SettingSwitch : public eng::ComponentOf<SettingSwitch> {
public:
    // What a missing key reads as: on (reminders, usage statistics), off (fullscreen, reduced
    // motion), or the aim guide's rule (DesktopSettings::aimGuide).
    enum class WhenMissing { On, Off, AimGuide };

    std::string key; // the settings-store key: 1 on, 0 off
    WhenMissing whenMissing = WhenMissing::On;
    eng::Handle<eng::UiText> label;  // shows "On" or "Off"
    eng::Handle<eng::UiImage> track; // lit while on
    eng::Handle<eng::UiRect> knob;   // at the right end while on, the left while off
    eng::SoundClipRef bubblePop;     // the click, optional

    static constexpr eng::Color kOnColor{0.27f, 0.68f, 0.31f, 1};
    static constexpr eng::Color kOffColor{0.42f, 0.42f, 0.45f, 1};

    void toggle();
    bool on() const;
    // Whether the setting under key is on.
    static bool isOn(const eng::SettingsStore& store, const std::string& key,
                     WhenMissing whenMissing = WhenMissing::On);

    void onEnabled() override { refresh(); }
    void onFrame() override;

private:
    void refresh();
    eng::SettingsStore::Seen seen_;
};

} // namespace game
