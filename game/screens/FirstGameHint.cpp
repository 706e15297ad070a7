// SPDX-License-Identifier: MIT
#include "game/screens/FirstGameHint.h"

#include "engine/core/Engine.h"
#include "engine/store/SettingsStore.h"
#include "game/Context.h"
#include "game/Names.h"
#include "game/shooting/BowController.h"

namespace game {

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
    if (store.getInt(key::kFirstGameHintShown) == 1) {
        object().setActive(false);
        return;
    }
    store.setInt(key::kFirstGameHintShown, 1);
    shown_ = device();
    if (auto* t = line.get()) t->setText(textFor(shown_));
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
    if (auto* t = line.get()) t->setText(textFor(now));
}

} // namespace game
