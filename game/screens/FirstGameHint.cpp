// SPDX-License-Identifier: MIT
#include "game/screens/FirstGameHint.h"

#include "engine/core/Engine.h"
#include "engine/os/Translations.h"
#include "engine/store/SettingsStore.h"
#include "game/Context.h"
#include "game/Names.h"
#include "game/screens/KeyBindingRow.h"
#include "game/screens/KeyBindings.h"
#include "game/shooting/BowController.h"

namespace game {

// Puts up one line about the controls and takes it down again. onFirstEnabled either switches the
// object off, when the stored flag is 1, or sets the flag and shows the words; after that onFrame
// switches it off at the first pull, or calls show again when device() differs from shown_. show
// uses textFor's fixed words or, for rebound keys, builds a sentence naming them.
const char* FirstGameHint::textFor(eng::Device device) {
    switch (device) {
    case eng::Device::Mouse:
    case eng::Device::Touch: return text::kHintPointer;
    case eng::Device::Keys: return text::kHintKeys;
    case eng::Device::Pad: return text::kHintPad;
    }
    return text::kHintPointer;
}

eng::Device FirstGameHint::device() const {
    // A touch screen's player has a finger, whatever came last.
    const eng::Device last = engine().input().lastDevice();
    return engine().screen().touchPlatform && last == eng::Device::Mouse ? eng::Device::Touch : last;
}

void FirstGameHint::onFirstEnabled() {
    eng::SettingsStore& store = engine().store();
    // Read before it is written below; the other way round the hint would hide itself the first
    // time too.
    if (store.getInt(key::kFirstGameHintShown) == 1) {
        object().setActive(false);
        return;
    }
    store.setInt(key::kFirstGameHintShown, 1);
    shown_ = device();
    show(shown_);
}

void FirstGameHint::show(eng::Device device) {
    eng::UiText* t = line.get();
    if (!t) return;
    const eng::SettingsStore& store = engine().store();
    // front() needs a list that is not empty, which keys gives for these actions: one stored key
    // or the defaults.
    const eng::Key draw = KeyBindings::keys(store, Action::Draw).front();
    const eng::Key up = KeyBindings::keys(store, Action::AimUp).front();
    const eng::Key down = KeyBindings::keys(store, Action::AimDown).front();
    // The fixed words fit only while all three first keys are the defaults; with Draw on F, the
    // sentence is built instead.
    if (device != eng::Device::Keys || (draw == eng::Key::Space && up == eng::Key::Up && down == eng::Key::Down)) {
        t->setText(textFor(device));
        return;
    }
    // Keys of the player's own: the words name them, put together in the language shown.
    const eng::Translations& words = engine().translations();
    // Translated before the names go in, as a filled sentence would match no catalogue entry.
    std::string line = words.translate(text::kHintKeysBound);
    for (const eng::Key k : {draw, up, down})
        line = eng::Translations::fill(line, words.translate(KeyBindingRow::keyLabel(k)));
    t->setText(line);
}

void FirstGameHint::onFrame() {
    const BowController* bow = context(engine()).bowController.get();
    // The first pull: the string drawn by a drag, the keys or the pad.
    if (bow && bow->clickBegan && bow->isArrowPull) {
        object().setActive(false);
        return;
    }
    const eng::Device now = device();
    if (now == shown_) return;
    shown_ = now;
    show(now);
}

} // namespace game
