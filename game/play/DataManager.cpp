/*
 * Holds the running game's score and arrow count and mirrors both on the play screen. On creation
 * it reads the records from the settings store and starts a new game, which also resets the lives
 * in GameManager. At the game's end SaveNewScore folds the score into the records and writes them
 * back, so the records must have been loaded before that.
 */
#include "game/play/DataManager.h"

#include <stdexcept>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/play/GameManager.h"

namespace game {

void DataManager::CurrentScore(int value) {
    currentScore = value;
    ApplyCurrentScoreOnUI();
}

void DataManager::NumberOfArrows(int value) {
    numberOfArrows = value;
    ApplyNumberOfArrowsOnUI();
}

void DataManager::SetDefaluts() {
    // The two flags work apart: the records can be loaded without touching the running counters,
    // and the counters reset without a reload.
    if (initiatePlayerDataOnAwake) playerData = LoadPlayerData();
    if (!setDefaultDataOnAwake) return;
    // A text of an unloaded scene reads empty, so each new game scene finds its own.
    auto findText = [this](const char* name) -> eng::UiText* {
        eng::SceneObject* o = engine().find(name);
        return o ? o->getComponent<eng::UiText>() : nullptr;
    };
    if (!scoreText) scoreText = findText("ScoreText");
    if (!arrowsText) arrowsText = findText("ArrowsText");
    GameManager::lifeCount = 3;
    currentScore = 0;
    numberOfArrows = 10;
    ApplyCurrentScoreOnUI();
    ApplyNumberOfArrowsOnUI();
}

void DataManager::onFirstEnabled() {
    if (!datmngrInstance) datmngrInstance = this;
}

DataManager::PlayerData DataManager::LoadPlayerData() {
    auto& store = eng::Engine::current().store();
    PlayerData data;
    data.bestScore = store.getInt("bestScore");
    data.previousScore = store.getInt("previousScore");
    return data;
}

void DataManager::SavePlayerData() {
    // With no records held nothing is written, so the stored values stay as they are.
    if (!playerData) {
        eng::Log::info("Null Data");
        return;
    }
    auto& store = eng::Engine::current().store();
    store.setInt("bestScore", playerData->bestScore);
    store.setInt("previousScore", playerData->previousScore);
}

void DataManager::SaveNewScore() {
    if (!playerData) throw std::runtime_error("No player data is loaded, so the score cannot be saved");
    // With a best of 30, a score of 25 stores previous 25 and best 30; a score of 40 stores 40 in
    // both.
    playerData->previousScore = currentScore;
    if (currentScore > playerData->bestScore) playerData->bestScore = currentScore;
    SavePlayerData();
}

void DataManager::ApplyCurrentScoreOnUI() {
    if (auto* t = scoreText.get()) t->setText("Score : " + std::to_string(currentScore));
}

void DataManager::ApplyNumberOfArrowsOnUI() {
    if (auto* t = arrowsText.get()) t->setText("Arrows : " + std::to_string(numberOfArrows));
}

} // namespace game
