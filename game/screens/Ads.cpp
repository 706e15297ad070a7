// SPDX-License-Identifier: MIT
#include "game/screens/Ads.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/Context.h"
#include "game/Names.h"
#include "game/ads/RewardVideoAds.h"
#include "game/play/GameManager.h"
#include "game/promotion/StreamVideo.h"
#include "game/screens/CommonUtil.h"

namespace game {

namespace {

// Carries the player's end-of-game choices to the popup, the rewarded video and the game manager,
// all reached through the context and skipped when absent. The stored kReviveGame records the
// choice: endTheGame writes 0, and continueGamePlay writes 1 before it asks for the rewarded
// video.
bool activeInScene(const eng::Handle<eng::SceneObject>& o) { return o && o->activeInHierarchy(); }

} // namespace

void Ads::onFirstEnabled() {
    engine().screen().keepAwake = true;
    Context& game = context(engine());
    // The first registered instance stays; another one only logs that it exists.
    if (!game.ads)
        game.ads = this;
    else if (game.ads.get() != this)
        eng::Log::info(logText::kMultipleAds);
}

void Ads::endTheGame() {
    Context& game = context(engine());
    engine().store().setInt(key::kReviveGame, 0);
    eng::Log::info(logText::kEndingGame);
    if (auto* video = game.streamVideo.get()) {
        eng::Log::info(logText::kStreamVideoFound);
        // True marks the game as over, so hiding the popup does not prepare another video.
        video->hideCrossPromotionVideoPopupUI(true);
    } else {
        eng::Log::info(logText::kStreamVideoMissing);
    }
    if (auto* gm = game.gameManager.get()) {
        gm->showInterstitial();
        if (auto* panel = gm->scorePanel.get()) panel->setActive(true);
    }
}

void Ads::continueGamePlay() {
    engine().store().setInt(key::kReviveGame, 1);
    if (auto* rewarded = context(engine()).rewardVideoAds.get()) rewarded->showRewardedVideo();
}

void Ads::exitScoreMenu() {
    playBubblePop();
    startSequence(exitScoreMenuSequence());
}

void Ads::exitScoreRetry() {
    playBubblePop();
    startSequence(exitScoreRetrySequence());
}

eng::Sequence Ads::exitScoreMenuSequence() {
    co_await eng::WaitSeconds{0.5};
    // The manager is looked up after the half-second wait, not before it, since it may have
    // changed or gone by then.
    if (auto* gm = context(engine()).gameManager.get()) gm->closeScorePanel();
}

eng::Sequence Ads::exitScoreRetrySequence() {
    co_await eng::WaitSeconds{0.5};
    if (auto* gm = context(engine()).gameManager.get()) gm->closeScorePanel();
}

void Ads::showRateUs() {
    if (auto* panel = rateUsPanel.get()) panel->setActive(true);
}

void Ads::playBubblePop() { CommonUtil::playBubblePop(engine(), bubblePop); }

// The order of the tests sets which state wins: an active game-over panel leaves for the start
// page even if the rate-us panel is active too, and the popup counts only when neither panel is.
void Ads::onFrame() {
    if (!engine().input().backUp()) return;
    if (activeInScene(gameOverPanel)) {
        engine().loadScene(kStartPageScene);
    } else if (activeInScene(rateUsPanel)) {
        // The handle needs no further check here, as activeInScene is false for an empty one.
        rateUsPanel->setActive(false);
    } else if (StreamVideo::popupShown(engine())) {
        eng::Log::info(logText::kBackEndsGame);
        endTheGame();
    } else {
        engine().loadScene(kStartPageScene);
    }
}

} // namespace game
