// SPDX-License-Identifier: MIT
// A key binding's row of the settings panel: its button names the keys bound to the action, and
// a press makes it wait for a key ("Press a key"). The next key pressed on the keyboard, in a
// later frame, is bound at once (KeyBindings::bind: a key another action had is swapped);
// Return and Tab are not taken and it goes on waiting, and the back key (Escape, a pad's B)
// ends the wait with the binding as it was (SettingsPanel answers the back key so).
#pragma once

#include <cstdint>

#include "engine/audio/SoundClip.h"
#include "engine/core/Component.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/UiText.h"
#include "game/screens/KeyBindings.h"

namespace game {

class KeyBindingRow : public eng::ComponentOf<KeyBindingRow> {
public:
    Action action = Action::AimUp;
    eng::Handle<eng::UiText> label; // the keys bound, or "Press a key"
    eng::SoundClipRef bubblePop;    // the click, optional

    // The row's button was pressed: waits for a key.
    void listen();
    bool listening() const { return listening_; }
    // Ends the wait with nothing bound.
    void cancel();
    // The keys' names as the row shows them ("Up / W", "Space", "F").
    static std::string shown(const eng::SettingsStore& store, Action action);
    // The same in the language shown: each key's name translated before they are joined, as a
    // joined text has no catalogue entry of its own.
    static std::string shown(const eng::SettingsStore& store, Action action, const eng::Translations& translations);
    static std::string keyLabel(eng::Key key);

    void onDisabled() override { cancel(); }
    void onEnabled() override { refresh(); }
    void onFrame() override;

private:
    void refresh();
    bool listening_ = false;
    std::uint64_t listenFrame_ = 0; // the frame of the press, whose own keys are not taken
    eng::SettingsStore::Seen seen_;
};

} // namespace game
