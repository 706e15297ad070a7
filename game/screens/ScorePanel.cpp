// SPDX-License-Identifier: MIT
#include "game/screens/ScorePanel.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/os/TextMark.h"
#include "game/Context.h"
#include "game/Names.h"
#include "game/screens/CommonUtil.h"

namespace game {

// The new best is settled first and needs only the context, so it is marked even when a score text
// is unset or the records fail to load; a failed load is logged and leaves both texts as they
// were.
void ScorePanel::onEnabled() {
    const bool newBest = context(engine()).beatBest();
    if (auto* t = newBestText.get()) {
        t->setText(text::kNewBest);
        t->object().setActive(newBest);
        // With newBestText unset, a new best makes no sound either.
        if (newBest && newBestSFX) CommonUtil::playOneShotClipAt(engine(), newBestSFX, {0, 0, 0}, 1.0f);
    }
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
