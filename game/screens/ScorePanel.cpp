#include "game/screens/ScorePanel.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/os/TextMark.h"
#include "game/Context.h"

namespace game {

void ScorePanel::onEnabled() {
    if (!previousScoreText || !bestScoreText) return;
    try {
        const PlayerData data = context(engine()).loadPlayerData();
        previousScoreText->setFormatted(N_("Current Score : %d"), std::to_string(data.previousScore));
        bestScoreText->setFormatted(N_("High Score : %d"), std::to_string(data.bestScore));
    } catch (const std::exception& e) {
        eng::Log::error(e.what());
    }
}

} // namespace game
