/*
 * Routes the player's end-of-game choices to the video popup, the rewarded video and the game
 * manager. It holds little itself: the outcome of the revive offer goes into the stored
 * "ReviveGame" flag, and the other components are looked up through their instance handles at each
 * use, so an absent one just skips its step.
 */
#include "game/screens/Ads.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/ads/RewardVideoAds.h"
#include "game/play/GameManager.h"
#include "game/promotion/StreamVideo.h"
#include "game/screens/CommonUtil.h"

namespace game {

namespace {

bool activeInScene(const eng::Handle<eng::SceneObject>& o) { return o && o->activeInHierarchy(); }

} // namespace

void Ads::onFirstEnabled() {
    engine().screen().keepAwake = true;
    // The first instance keeps the handle; a later one is only logged and still runs its own
    // onFrame.
    if (!instance)
        instance = this;
    else if (instance.get() != this)
        eng::Log::info("---> Multiple instances of ads");
}

void Ads::EndtheGame() {
    // 0 records a declined revive; ContinueGamePlay stores 1 before it asks for the rewarded
    // video.
    engine().store().setInt("ReviveGame", 0);
    eng::Log::info("---> Ending game called");
    if (auto* video = StreamVideo::instance.get()) {
        eng::Log::info("---> EStream video instance not null");
        // True marks the game as over, so hiding the popup does not request another promotion
        // video.
        video->HideCrossPromotionVideoPopupUI(true);
    } else {
        eng::Log::info("---> EStream video instance is null");
    }
    if (auto* gm = GameManager::instance.get()) {
        gm->ShowInterstitial();
        if (auto* panel = gm->scorePanel.get()) panel->setActive(true);
    }
}

void Ads::ContinueGamePlay() {
    engine().store().setInt("ReviveGame", 1);
    if (auto* rewarded = RewardVideoAds::instance.get()) rewarded->ShowRewardedVideo();
}

void Ads::ShowReviveOptions() {
    if (auto* video = StreamVideo::instance.get()) video->ShowCrossPromotionVideoPopupUI();
}

void Ads::ExitScoreMenu() {
    PlayBubblePop();
    startSequence(Exit_scoreMenu());
}

void Ads::ExitScoreRetry() {
    PlayBubblePop();
    startSequence(Exit_scoreRetry());
}

eng::Sequence Ads::Exit_scoreMenu() {
    co_await eng::WaitSeconds{0.5};
    // The manager is looked up after the half-second wait, not before, so no pointer is held
    // across it.
    if (auto* gm = GameManager::instance.get()) gm->closeScorePanel();
}

eng::Sequence Ads::Exit_scoreRetry() {
    co_await eng::WaitSeconds{0.5};
    if (auto* gm = GameManager::instance.get()) gm->closeScorePanel();
}

void Ads::ShowRateUs() {
    if (auto* panel = rateUsPanel.get()) panel->setActive(true);
}

void Ads::PlayBubblePop() {
    if (bubblePop) CommonUtil::PlayOneShotClipAt(bubblePop, {0, 0, 0}, 1.0f);
}

// One release does one thing, and the order decides which: an active game-over panel wins and
// loads scene 0, then the rate-us panel is closed, then the revive popup is declined through
// EndtheGame. With none of them showing, scene 0 is loaded.
void Ads::onFrame() {
    if (!engine().input().backUp()) return;
    if (activeInScene(gameOverPanel)) {
        engine().loadScene(0);
    } else if (activeInScene(rateUsPanel)) {
        rateUsPanel->setActive(false);
    } else if (StreamVideo::popupShown()) {
        eng::Log::info("1............");
        EndtheGame();
    } else {
        engine().loadScene(0);
    }
}

} // namespace game
