// SPDX-License-Identifier: MIT
// The keyboard keys of the game's actions: aiming up and down, drawing, and the player's pause.
// Each action's binding is stored under its key (game/Names.h, key::kKeyAimUp ...) as the bound
// key's place in eng::Key plus one; missing (or a key that cannot be bound) reads as the
// action's defaults: aim up Up and W, aim down Down and S, draw Space, pause P. A pad's buttons
// are not bound: the D-pad and stick aim, A draws and Start pauses whatever the keys are.
#pragma once

#include <array>
#include <vector>

#include "engine/core/Input.h"
#include "engine/store/SettingsStore.h"

namespace game {

enum class Action { AimUp, AimDown, Draw, Pause };
inline constexpr Action kActions[] = {Action::AimUp, Action::AimDown, Action::Draw, Action::Pause};

class KeyBindings {
public:
    // The settings-store key of the action's binding.
    static const char* storeKey(Action action);
    // The keyboard keys bound to the action, the stored one or its defaults, first the one shown.
    static std::vector<eng::Key> keys(const eng::SettingsStore& store, Action action);
    // Whether a key can be bound: not Return and Tab, which walk and press the menus (nor the
    // back key, Escape, which is no eng::Key).
    static bool bindable(eng::Key key);
    // Binds key to the action at once. An action that had the key gets the action's own first
    // key in exchange, so no key does two things. False, and nothing stored, for a key that
    // cannot be bound.
    static bool bind(eng::SettingsStore& store, Action action, eng::Key key);

    // This frame's keyboard input of the action: held, or went down or up.
    static bool held(const eng::Input& input, const eng::SettingsStore& store, Action action);
    static bool pressed(const eng::Input& input, const eng::SettingsStore& store, Action action);
    static bool released(const eng::Input& input, const eng::SettingsStore& store, Action action);
};

// The bound keys of every action for a reader asking every frame: read from the store again
// only once it has had a write (or is another store), so a frame's questions cost no lookups.
class BoundKeys {
public:
    const std::vector<eng::Key>& keys(const eng::SettingsStore& store, Action action);
    bool held(const eng::Input& input, const eng::SettingsStore& store, Action action);
    bool pressed(const eng::Input& input, const eng::SettingsStore& store, Action action);
    bool released(const eng::Input& input, const eng::SettingsStore& store, Action action);

private:
    eng::SettingsStore::Seen seen_;
    std::array<std::vector<eng::Key>, std::size(kActions)> keys_;
};

} // namespace game
