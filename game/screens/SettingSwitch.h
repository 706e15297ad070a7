// A switch of one of the player's own settings: a settings-store key that reads as on until the
// player turns it off ("Reminders", "UsageStatistics"). Its button shows On or Off and a press
// turns it over at once; whatever obeys the setting reads the store.
#pragma once

#include <string>

#include "engine/audio/SoundClip.h"
#include "engine/core/Component.h"
#include "engine/ui/UiText.h"

namespace eng {
class SettingsStore;
}

namespace game {

class SettingSwitch : public eng::ComponentOf<SettingSwitch> {
public:
    std::string key;                // the settings-store key: 1 on, 0 off, missing on
    eng::Handle<eng::UiText> label; // shows "On" or "Off"
    eng::SoundClipRef bubblePop;    // the click, optional

    void toggle();
    // Whether the setting under key is on (missing: on).
    static bool isOn(const eng::SettingsStore& store, const std::string& key);

    void onEnabled() override { refresh(); }

private:
    void refresh();
};

} // namespace game
