// The counters of the running game (score, arrows left) shown on the play screen, and the
// player's records (best and previous score) kept in the settings store. The counters are
// static: one copy for the whole app, reset by every DataManager created with its reset on.
#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/ui/UiText.h"

namespace game {

class DataManager : public eng::ComponentOf<DataManager> {
public:
    struct PlayerData {
        int bestScore = 0;
        int previousScore = 0;
    };

    static inline eng::Handle<eng::UiText> scoreText;
    static inline eng::Handle<eng::UiText> arrowsText;
    static inline int currentScore = 0;
    static inline int numberOfArrows = 10;
    static inline std::optional<PlayerData> playerData;
    static inline eng::Handle<DataManager> datmngrInstance;

    bool initiatePlayerDataOnAwake = true;
    bool setDefaultDataOnAwake = true;

    static int CurrentScore() { return currentScore; }
    static void CurrentScore(int value);
    static int NumberOfArrows() { return numberOfArrows; }
    static void NumberOfArrows(int value);

    // Loads the records (if asked) and starts a new game's counters: score 0, arrows 10, lives 3.
    // Spelt as the game's design spells it, on purpose (see game/README.md).
    void SetDefaluts();
    static PlayerData LoadPlayerData();
    static void SavePlayerData();
    // Records the current score as the last game's and, if higher, as the best; then saves.
    // Throws when no record is held.
    static void SaveNewScore();
    static void ResetCurrentScore() { currentScore = 0; }
    static void ResetNumberOfArrows() { numberOfArrows = 10; }

    void onCreate() override { SetDefaluts(); }
    void onFirstEnabled() override;

private:
    static void ApplyCurrentScoreOnUI();
    static void ApplyNumberOfArrowsOnUI();
};

} // namespace game
