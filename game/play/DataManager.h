// SPDX-License-Identifier: MIT
// Starts each game scene's counters: when made it loads the player's records into the game's
// context (if asked), finds the score and arrows texts of its scene and resets score 0,
// arrows 10, lives 3. The counters and records themselves live in the context (game/Context.h).
#pragma once

#include "engine/core/Component.h"

namespace game {

class DataManager : public eng::ComponentOf<DataManager> {
public:
    bool initiatePlayerDataOnAwake = true;
    bool setDefaultDataOnAwake = true;

    // Loads the records (if asked) and starts a new game's counters: score 0, arrows 10, lives 3.
    void setDefaults();

    void onCreate() override { setDefaults(); }
    void onFirstEnabled() override;
};

} // namespace game
