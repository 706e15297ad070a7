// SPDX-License-Identifier: MIT
// The two readers of the player's play-screen settings: the aim guide's default for a new
// player (on for the first three games, the setting alone from then on) and reduced motion.
#include <gtest/gtest.h>

#include "engine/store/MemorySettingsStore.h"
#include "game/play/PlayerSettings.h"

namespace testing_game {
namespace {

TEST(PlayerSettings, TheAimGuideIsOnForTheFirstThreeGamesUnlessThePlayerChose) {
    struct Case {
        int stored; // -1: never set
        int gamesPlayed;
        bool on;
    };
    for (const Case c : {Case{-1, 0, true}, Case{-1, 2, true}, Case{-1, 3, false}, Case{-1, 40, false},
                         Case{1, 0, true}, Case{1, 3, true}, Case{0, 0, false}, Case{0, 2, false}}) {
        eng::MemorySettingsStore store;
        if (c.stored >= 0) store.setInt(game::key::kAimGuide, c.stored);
        EXPECT_EQ(game::aimGuideOn(store, c.gamesPlayed), c.on) << c.stored << ", " << c.gamesPlayed << " games";
    }
}

TEST(PlayerSettings, ReducedMotionIsOnlyWhenSetToOne) {
    for (const auto& [stored, reduced] : {std::pair{-1, false}, std::pair{0, false}, std::pair{1, true}}) {
        eng::MemorySettingsStore store;
        if (stored >= 0) store.setInt(game::key::kReducedMotion, stored);
        EXPECT_EQ(game::reducedMotion(store), reduced) << stored;
    }
}

} // namespace
} // namespace testing_game
