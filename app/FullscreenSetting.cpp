// SPDX-License-Identifier: MIT
#include "app/FullscreenSetting.h"

#include "game/Names.h"

namespace app {

// Compares the store with the last state seen, so follow() reports a change once, and switched(),
// by updating that state itself, keeps the window's own switch from coming back as a request.
bool FullscreenSetting::stored(const eng::SettingsStore& store) { return store.getInt(game::key::kFullscreen) == 1; }

std::optional<bool> FullscreenSetting::follow(const eng::SettingsStore& store) {
    if (seen_.unchanged(store)) return std::nullopt;
    const bool now = stored(store);
    if (now == last_) return std::nullopt;
    last_ = now;
    return now;
}

void FullscreenSetting::switched(eng::SettingsStore& store, bool fullscreen) {
    store.setInt(game::key::kFullscreen, fullscreen ? 1 : 0);
    last_ = fullscreen;
}

} // namespace app
