// SPDX-License-Identifier: MIT
#include "game/ads/RewardVideoAds.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/os/Platform.h"
#include "engine/store/SettingsStore.h"
#include "game/Context.h"
#include "game/Names.h"
#include "game/ads/AdUnits.h"
#include "game/play/GameManager.h"
#include "game/screens/Ads.h"
#include "sdk/Toast.h"

namespace game {

namespace {

// A failed load is tried again after this long, doubling up to the cap; a load resets it.
constexpr double kFirstRetrySeconds = 1;
// Successive failures wait 1, 2, 4, 8, 16, 32 and then 60 seconds, since 64 is cut to the cap.
constexpr double kMaxRetrySeconds = 60;

} // namespace

// With no network at the start nothing is requested, and no retry runs either, because retries
// follow a failed load. showRewardedVideo then makes the request once the network is reachable.
void RewardVideoAds::onFirstEnabled() {
    Context& game = context(engine());
    if (!game.rewardVideoAds) game.rewardVideoAds = this;
    if (engine().platform().internetReachable()) requestRewardedVideo();
}

void RewardVideoAds::requestRewardedVideo() {
    // Each request forgets the last reward, so a handler that still needs adRewarded has to read
    // it before calling this.
    adRewarded = false;
    // The count tells a waiting retryLoad that a newer request has been made.
    ++requests_;
    // Assigning the new ad destroys the previous one together with its handlers, which is why all
    // five are bound again on every request.
    rewardedAd.ad = std::make_unique<sdk::RewardedAd>(engine(), rewardedUnitId(engine().settings()));
    // The handlers reach this component through a handle: the network may report after the
    // game scene, and this component with it, is gone.
    rewardedAd->OnAdLoaded = eng::bindWeak(*this, &RewardVideoAds::handleRewardedAdLoaded);
    rewardedAd->OnAdFailedToLoad = eng::bindWeak(*this, &RewardVideoAds::handleRewardedAdFailedToLoad);
    rewardedAd->OnAdOpening = eng::bindWeak(*this, &RewardVideoAds::handleRewardedAdOpening);
    rewardedAd->OnUserEarnedReward = eng::bindWeak(*this, &RewardVideoAds::handleUserEarnedReward);
    rewardedAd->OnAdClosed = eng::bindWeak(*this, &RewardVideoAds::handleRewardedAdClosed);
    const sdk::AdRequest request = sdk::AdRequest::Builder().Build();
    // Loading starts only after the handlers are bound, so no early result can be missed.
    rewardedAd->LoadAd(request);
}

void RewardVideoAds::handleRewardedAdLoaded() {
    eng::Log::info(logText::kRewardedLoaded);
    retryDelay_ = kFirstRetrySeconds;
}

void RewardVideoAds::handleRewardedAdFailedToLoad(const sdk::AdFailedToLoadEventArgs& args) {
    eng::Log::info(logText::kRewardedFailed + args.Message);
    // Tried again after a growing delay: offline, an immediate retry would be a request storm.
    startSequence(retryLoad(retryDelay_));
    // The retry above already holds its own copy of the delay, so doubling here affects only the
    // next failure: after a wait of 4 seconds comes one of 8.
    retryDelay_ = std::min(retryDelay_ * 2, kMaxRetrySeconds);
}

eng::Sequence RewardVideoAds::retryLoad(double delay) {
    // If the count is 4 when the load fails and a close makes it 5 during the wait, the retry
    // drops out and leaves the newer ad alone.
    const int requestsBefore = requests_;
    co_await eng::WaitSeconds{delay};
    // A request made meanwhile (a close, the player asking) has already replaced the ad.
    if (requests_ == requestsBefore) requestRewardedVideo();
}

void RewardVideoAds::handleRewardedAdOpening() { eng::Log::info(logText::kRewardedOpened); }

void RewardVideoAds::handleUserEarnedReward(const sdk::Reward&) {
    // Set before the ad closes, so that handleRewardedAdClosed can tell a watched video from an
    // abandoned one.
    adRewarded = true;
    startSequence(continueGame());
    eng::Log::info(logText::kRewardedRewarded + std::to_string(engine().store().getInt(key::kReviveGame)));
}

void RewardVideoAds::handleRewardedAdClosed() {
    // Read first, because requestRewardedVideo sets adRewarded back to false; without the copy
    // every close would look unrewarded and start waitForAdComplete.
    const bool rewarded = adRewarded;
    requestRewardedVideo();
    eng::Log::info(logText::kRewardedClosed);
    if (!rewarded) startSequence(waitForAdComplete());
    watchVideoPressed = false;
}

void RewardVideoAds::showRewardedVideo() {
    // An ad object exists as soon as it is requested, so its presence alone does not mean there is
    // a video to show.
    if (rewardedAd && rewardedAd->IsLoaded()) {
        rewardedAd->Show();
        eng::Log::info(logText::kVideoShown);
        return;
    }
    if (engine().platform().internetReachable()) {
        watchVideoPressed = true;
        // Replaces an ad that is still loading or has failed. It also raises requests_, which
        // cancels a retry that is waiting.
        requestRewardedVideo();
        eng::Log::info(logText::kVideoNotLoaded);
        showToastOnUiThread(toast::kVideoNotAvailable);
        eng::Log::info(logText::kContinueNotLoaded);
        return;
    }
    eng::Log::info(logText::kNoInternet);
    showToastOnUiThread(toast::kCheckInternet);
}

void RewardVideoAds::showToastOnUiThread(const std::string& text) {
    toastString = text;
    eng::Log::info(logText::kToastOnUiThread);
    sdk::showToast(engine(), toastString);
}

eng::Sequence RewardVideoAds::continueGame() {
    co_await eng::EndOfFrame{};
    Context& game = context(engine());
    // Acts only on a pending revive of a game with no lives left. A reward reported in any other
    // state changes neither arrows nor lives.
    if (engine().store().getInt(key::kReviveGame) == 1 && game.lifeCount == 0) {
        eng::Log::info(logText::kRevived);
        // Arrows and life are added before resumeGame puts the game back on screen: with 3 arrows
        // left the player returns with 5 arrows and 1 life.
        game.setNumberOfArrows(game.numberOfArrows() + 2);
        game.lifeCount += 1;
        engine().store().setInt(key::kReviveGame, 0);
        if (auto* gm = game.gameManager.get()) gm->resumeGame();
    }
}

eng::Sequence RewardVideoAds::waitForAdComplete() {
    eng::Log::info(logText::kWaitForAdComplete);
    co_await eng::EndOfFrame{};
    Context& game = context(engine());
    if (game.gameManager) {
        eng::Log::info(logText::kWaitManagerFound);
        // The same condition as in continueGame, and a granted revive makes it false by setting
        // one life and clearing the key. So a game that has been revived is not ended here.
        if (game.lifeCount == 0 && engine().store().getInt(key::kReviveGame) == 1) {
            eng::Log::info(logText::kWaitEndsGame);
            if (auto* ads = game.ads.get()) ads->endTheGame();
        }
    }
    eng::Log::info(logText::kWaitDone);
    requestRewardedVideo();
}

void RewardVideoAds::onPause(bool paused) {
    if (paused) {
        adShow2 = false;
        eng::Log::info(logText::kInBackground);
    } else {
        adShow2 = true;
    }
}

} // namespace game
