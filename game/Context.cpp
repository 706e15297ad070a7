// SPDX-License-Identifier: MIT
#include "game/Context.h"

#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/Names.h"

namespace game {

// Keeps a running game's counters and carries its result into the settings store. Setters store a
// value and redraw its text; resetCounters also notes the best score so far, which saveNewScore
// compares against. loadPlayerData only returns the records, so the caller must put them in
// playerData before a score is saved.
void Context::setCurrentScore(int value) {
    currentScore_ = value;
    showCurrentScore();
}

void Context::setNumberOfArrows(int value) {
    numberOfArrows_ = value;
    showNumberOfArrows();
}

void Context::resetCounters() {
    lifeCount = 3;
    currentScore_ = 0;
    numberOfArrows_ = 10;
    // Needs the records held by now: without them the mark is 0 and a first score of 10 would
    // count as beating the best.
    bestBeforeGame_ = playerData ? playerData->bestScore : 0;
    beatBest_ = false;
    gameCounted_ = false;
    showCurrentScore();
    showNumberOfArrows();
}

PlayerData Context::loadPlayerData() const {
    const auto& store = engine_.store();
    PlayerData data;
    data.bestScore = store.getInt(key::kBestScore);
    data.previousScore = store.getInt(key::kPreviousScore);
    return data;
}

void Context::savePlayerData() {
    if (!playerData) {
        eng::Log::info(logText::kNullData);
        return;
    }
    auto& store = engine_.store();
    store.setInt(key::kBestScore, playerData->bestScore);
    store.setInt(key::kPreviousScore, playerData->previousScore);
}

void Context::saveNewScore() {
    if (!playerData) throw std::runtime_error("No player data is loaded, so the score cannot be saved");
    playerData->previousScore = currentScore_;
    if (currentScore_ > playerData->bestScore) playerData->bestScore = currentScore_;
    // Against the best the game began with: a revived game saves again, and must not read its
    // own first save as the best to beat.
    beatBest_ = currentScore_ > bestBeforeGame_;
    savePlayerData();
    // Stays set until resetCounters, so a revived game that saves twice adds one to the count, not
    // two.
    if (!gameCounted_) {
        gameCounted_ = true;
        auto& store = engine_.store();
        store.setInt(key::kGamesPlayed, store.getInt(key::kGamesPlayed) + 1);
    }
}

// With no text attached the score is still kept, just not drawn.
void Context::showCurrentScore() {
    if (auto* t = scoreText.get()) t->setFormatted(N_("Score : %d"), std::to_string(currentScore_));
}

void Context::showNumberOfArrows() {
    if (auto* t = arrowsText.get()) t->setFormatted(N_("Arrows : %d"), std::to_string(numberOfArrows_));
}

} // namespace game
