// SPDX-License-Identifier: MIT
// What the player chose in the settings for the play screen's extras, read from the settings
// store where the settings panel keeps them. The readers only read: each key keeps its
// meaning from game/Names.h.
#pragma once

#include "engine/store/SettingsStore.h"
#include "game/Names.h"

namespace game {

// The games a new player gets the aim guide in before it follows the setting alone.
inline constexpr int kAimGuideFirstGames = 3;

// The aim guide: as the player set it (1 on, 0 off); never set, it is on for the first games,
// while fewer than three have been finished.
inline bool aimGuideOn(const eng::SettingsStore& store, int gamesPlayed) {
    if (store.hasKey(key::kAimGuide)) return store.getInt(key::kAimGuide) == 1;
    return gamesPlayed < kAimGuideFirstGames;
}

// Reduced motion: no bursts, flashes or shakes (1); missing, everything moves.
inline bool reducedMotion(const eng::SettingsStore& store) { return store.getInt(key::kReducedMotion) == 1; }

} // namespace game
