// SPDX-License-Identifier: MIT
// The language row of the settings panel: its button names the language chosen ("System" for
// the system's), a press moves to the next one, and Left and Right (a pad's D-pad too) move back
// and on while it has the keys' focus. Each choice is stored and applied at once
// (DesktopSettings::chooseLanguage).
#pragma once

#include <string>

#include "engine/audio/SoundClip.h"
#include "engine/core/Component.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/UiText.h"

namespace game {

class LanguageChoice : public eng::ComponentOf<LanguageChoice> {
public:
    eng::Handle<eng::UiText> label;
    eng::SoundClipRef bubblePop; // the click, optional

    // Moves `by` languages on (back when negative), round the list.
    void move(int by);
    void next() { move(1); }
    // The language's own name ("Deutsch"), or "System" for "".
    static std::string nameOf(const std::string& code);

    void onEnabled() override { refresh(); }
    void onFrame() override;

private:
    void refresh();
    eng::SettingsStore::Seen seen_;
};

} // namespace game
