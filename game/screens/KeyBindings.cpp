// SPDX-License-Identifier: MIT
#include "game/screens/KeyBindings.h"

#include <algorithm>

#include "engine/store/SettingsStore.h"
#include "game/Names.h"

namespace game {

namespace {

using eng::Key;

// Maps each action to its keyboard keys and asks the input about them. KeyBindings::keys turns the
// stored number into a key or falls back to these defaults, and bind writes that number.
// KeyBindings reads the store at each call, while BoundKeys answers the same questions from a copy
// it renews after a store write. Each of the four actions has at least one default, which callers
// taking front() rely on.
std::vector<Key> defaults(Action action) {
    switch (action) {
    case Action::AimUp: return {Key::Up, Key::W};
    case Action::AimDown: return {Key::Down, Key::S};
    case Action::Draw: return {Key::Space};
    case Action::Pause: return {Key::P};
    }
    return {};
}

// True once one bound key passes the test, so with the defaults either Up or W aims up.
template <class Test>
bool any(const eng::SettingsStore& store, Action action, Test test) {
    const auto bound = KeyBindings::keys(store, action);
    return std::any_of(bound.begin(), bound.end(), test);
}

} // namespace

const char* KeyBindings::storeKey(Action action) {
    switch (action) {
    case Action::AimUp: return key::kKeyAimUp;
    case Action::AimDown: return key::kKeyAimDown;
    case Action::Draw: return key::kKeyDraw;
    case Action::Pause: return key::kKeyPause;
    }
    return key::kKeyAimUp;
}

std::vector<Key> KeyBindings::keys(const eng::SettingsStore& store, Action action) {
    // A missing key reads as 0 and becomes -1, which fails the range check below and leads to the
    // defaults.
    const int stored = store.getInt(storeKey(action)) - 1;
    // A stored key replaces the whole default list: aim up stored as F no longer answers to Up or
    // W.
    if (stored >= 0 && stored < eng::kKeyCount && bindable(static_cast<Key>(stored))) return {static_cast<Key>(stored)};
    return defaults(action);
}

bool KeyBindings::bindable(Key key) { return key != Key::Return && key != Key::Tab; }

bool KeyBindings::bind(eng::SettingsStore& store, Action action, Key key) {
    if (!bindable(key)) return false;
    // Read before anything is written. With the defaults, binding Draw to W offers Space in
    // exchange: aim up holds W, so it is stored as Space and loses Up too, and Draw is stored as
    // W.
    const Key given = keys(store, action).front();
    for (Action other : kActions) {
        if (other == action) continue;
        const auto theirs = keys(store, other);
        if (std::find(theirs.begin(), theirs.end(), key) != theirs.end())
            store.setInt(storeKey(other), static_cast<int>(given) + 1);
    }
    store.setInt(storeKey(action), static_cast<int>(key) + 1);
    return true;
}

bool KeyBindings::held(const eng::Input& input, const eng::SettingsStore& store, Action action) {
    return any(store, action, [&](Key k) { return input.keyHeld(k, eng::KeySource::Keyboard); });
}

bool KeyBindings::pressed(const eng::Input& input, const eng::SettingsStore& store, Action action) {
    return any(store, action, [&](Key k) { return input.keyDown(k, eng::KeySource::Keyboard); });
}

bool KeyBindings::released(const eng::Input& input, const eng::SettingsStore& store, Action action) {
    return any(store, action, [&](Key k) { return input.keyUp(k, eng::KeySource::Keyboard); });
}

const std::vector<Key>& BoundKeys::keys(const eng::SettingsStore& store, Action action) {
    // All actions are read again, not just the one asked for, because they share seen_: the next
    // question would find the store unchanged and get old keys for the others.
    if (!seen_.unchanged(store))
        for (Action a : kActions) keys_[static_cast<std::size_t>(a)] = KeyBindings::keys(store, a);
    // An Action's value is its index here, so a new one must join kActions too, which sets the
    // array's size.
    return keys_[static_cast<std::size_t>(action)];
}

bool BoundKeys::held(const eng::Input& input, const eng::SettingsStore& store, Action action) {
    const auto& bound = keys(store, action);
    return std::any_of(bound.begin(), bound.end(), [&](Key k) { return input.keyHeld(k, eng::KeySource::Keyboard); });
}

bool BoundKeys::pressed(const eng::Input& input, const eng::SettingsStore& store, Action action) {
    const auto& bound = keys(store, action);
    return std::any_of(bound.begin(), bound.end(), [&](Key k) { return input.keyDown(k, eng::KeySource::Keyboard); });
}

bool BoundKeys::released(const eng::Input& input, const eng::SettingsStore& store, Action action) {
    const auto& bound = keys(store, action);
    return std::any_of(bound.begin(), bound.end(), [&](Key k) { return input.keyUp(k, eng::KeySource::Keyboard); });
}

} // namespace game
