// SPDX-License-Identifier: MIT
#include "game/screens/KeyBindingRow.h"

#include <cctype>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/os/Translations.h"
#include "game/Names.h"
#include "game/screens/CommonUtil.h"

namespace game {

// Names an action's bound keys on a settings row and catches a new one from the keyboard. listen
// starts the wait and notes the frame, onFrame looks for a key in later frames and hands it to
// KeyBindings::bind, and cancel ends the wait unbound. refresh writes the label from listening_
// and the store, so it has to follow a change of either.
std::string KeyBindingRow::keyLabel(eng::Key key) {
    switch (key) {
    case eng::Key::Up: return text::kKeyUp;
    case eng::Key::Down: return text::kKeyDown;
    case eng::Key::Left: return text::kKeyLeft;
    case eng::Key::Right: return text::kKeyRight;
    case eng::Key::Space: return text::kKeySpace;
    default: break;
    }
    // Letters and digits as printed on the keys.
    std::string name = eng::keyName(key);
    // toupper is undefined for a negative char, hence the step through unsigned char.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::string KeyBindingRow::shown(const eng::SettingsStore& store, Action action) {
    return shown(store, action, eng::Translations());
}

std::string KeyBindingRow::shown(const eng::SettingsStore& store, Action action,
                                 const eng::Translations& translations) {
    const auto keys = KeyBindings::keys(store, action);
    std::string words = keys.empty() ? std::string() : translations.translate(keyLabel(keys.front()));
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const std::string next = translations.translate(keyLabel(keys[i]));
        char joined[96];
        // kKeyOr serves as the format, so it must take exactly two strings; Up and W come out as
        // "Up / W".
        std::snprintf(joined, sizeof joined, text::kKeyOr, words.c_str(), next.c_str());
        words = joined;
    }
    return words;
}

void KeyBindingRow::listen() {
    CommonUtil::playBubblePop(engine(), bubblePop);
    listening_ = true;
    listenFrame_ = engine().time().frameCount;
    refresh();
}

void KeyBindingRow::cancel() {
    if (!listening_) return;
    listening_ = false;
    refresh();
}

void KeyBindingRow::onFrame() {
    if (listening_ && engine().time().frameCount != listenFrame_) {
        const eng::Input& in = engine().input();
        for (int k = 0; k < eng::kKeyCount; ++k) {
            const auto key = static_cast<eng::Key>(k);
            // If several keys go down in one frame, the first in eng::Key order wins; one that
            // cannot be bound is passed over and the wait goes on.
            if (!in.keyDown(key, eng::KeySource::Keyboard) || !KeyBindings::bindable(key)) continue;
            KeyBindings::bind(engine().store(), action, key);
            listening_ = false;
            break;
        }
        if (!listening_) refresh();
    }
    // Another row's bind can swap this action's key, so a store write from elsewhere redraws the
    // label too; during a wait it still shows the prompt.
    if (!seen_.unchanged(engine().store())) refresh();
}

void KeyBindingRow::refresh() {
    if (auto* t = label.get())
        t->setText(listening_ ? std::string(text::kPressAKey)
                              : shown(engine().store(), action, engine().translations()));
}

} // namespace game
