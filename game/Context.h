// SPDX-License-Identifier: MIT
// The state of the game running in one engine: the counters of a game and the player's records,
// the lives, the two values of the shot in flight, and the first instance of each component
// that others reach. One per engine, owned by it (Engine::extension) and dropped with it: two
// engines in one process (the tests) share nothing. Components reach it as
// `context(engine())`; the scenes and the trace's state line ask it too. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/core/Watched.h"
#include "engine/ui/UiText.h"

namespace game {

class Ads;
class BowController;
class CrossPromotionAds;
class DataManager;
class GameEvents;
class GameManager;
class GameOverPanel;
class GameStartup;
class LocalNotification;
class PauseScreen;
class RewardVideoAds;
class ShotFeedback;
class StreamVideo;
class Target;

// The player's records, kept in the settings store ("bestScore", "previousScore").
struct PlayerData {
    int bestScore = 0;
    int previousScore = 0;
};

class Context : public eng::Engine::Extension {
public:
    explicit Context(eng::Engine& engine) : engine_(engine) {}

    // --- the counters of the running game, shown on the play screen's texts when they are set
    int currentScore() const { return currentScore_; }
    void setCurrentScore(int value);
    int numberOfArrows() const { return numberOfArrows_; }
    void setNumberOfArrows(int value);
    // A new game's counters: score 0, arrows 10, lives 3, shown at once.
    void resetCounters();
    eng::Handle<eng::UiText> scoreText;  // "Score : N"
    eng::Handle<eng::UiText> arrowsText; // "Arrows : N"

    // --- the player's records
    // Reads the records from the settings store.
    PlayerData loadPlayerData() const;
    // Writes the held records to the settings store (logs "Null Data" when none is held).
    void savePlayerData();
    // Records the current score as the last game's and, if higher, as the best; then saves.
    // The first save of a game also counts it as finished ("GamesPlayed"). Throws when no
    // record is held.
    void saveNewScore();
    // Whether the game's last save beat the best score it began with (an equal one does not).
    bool beatBest() const { return beatBest_; }
    std::optional<PlayerData> playerData; // held from the first game scene on

    // --- lives. Watched: an arrow's tip rests until the lives change.
    eng::Watched<int> lifeCount{3};

    // --- the shot in flight
    bool arrowCollided = false; // the shot now ending struck a scoring ring
    int arrowIsHit = 0;         // 1 while an arrow is stuck in the target; its glides halt

    // --- the first instance of each component that others call
    eng::Handle<DataManager> dataManager;
    eng::Handle<GameManager> gameManager;
    eng::Handle<BowController> bowController;
    eng::Handle<Target> target;
    eng::Handle<Ads> ads;
    eng::Handle<GameOverPanel> gameOverPanel;
    eng::Handle<RewardVideoAds> rewardVideoAds;
    eng::Handle<StreamVideo> streamVideo;
    eng::Handle<ShotFeedback> shotFeedback;
    // The components that outlive their scene: the first one made keeps its object for the run.
    eng::Handle<GameStartup> gameStartup;
    eng::Handle<CrossPromotionAds> crossPromotionAds;
    eng::Handle<GameEvents> gameEvents;
    eng::Handle<LocalNotification> localNotification;
    eng::Handle<PauseScreen> pauseScreen;

    eng::Engine& engine() const { return engine_; }

private:
    void showCurrentScore();
    void showNumberOfArrows();

    eng::Engine& engine_;
    int currentScore_ = 0;
    int numberOfArrows_ = 10;
    int bestBeforeGame_ = 0; // the best score when this game began
    bool beatBest_ = false;
    bool gameCounted_ = false; // this game has been counted in "GamesPlayed"
};

// The game's context in this engine, made on first ask.
inline Context& context(eng::Engine& engine) { return engine.extension<Context>(); }

} // namespace game
