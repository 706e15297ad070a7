// SPDX-License-Identifier: MIT
// The player's fullscreen setting as the window follows it: the window starts fullscreen when
// the setting is on, a change of the setting (the settings panel's switch) switches the window
// at once, and the window's own switch (F11, Alt+Enter) is kept in the setting. Headless runs
// only store it.
#pragma once

#include <optional>

#include "engine/store/SettingsStore.h"

namespace app {

class FullscreenSetting {
public:
    explicit FullscreenSetting(const eng::SettingsStore& store) : last_(stored(store)) { seen_.unchanged(store); }

    // Whether the setting is on (stored 1; missing or 0: a window).
    static bool stored(const eng::SettingsStore& store);
    // Whether the window starts fullscreen: asked on the command line, or the setting is on.
    bool atStart(bool asked) const { return asked || last_; }
    // Once a frame: the state the setting asks of the window when it has changed since the last
    // look, else none (a command line's fullscreen stays until the setting changes).
    std::optional<bool> follow(const eng::SettingsStore& store);
    // The window switched itself: the setting keeps its new state, and follow() asks nothing.
    void switched(eng::SettingsStore& store, bool fullscreen);

private:
    bool last_;
    eng::SettingsStore::Seen seen_;
};

} // namespace app
