/*
 * Holds one rewarded ad at a time and turns its events into game changes. RequestRewardedVideo()
 * replaces the ad and hooks up the handlers; a failed load schedules a retry, an earned reward
 * starts ContinueGame(), and a close without one starts WaitForAdComplete(). Those two sequences
 * change the game only while the store's "ReviveGame" is 1 and GameManager::lifeCount is 0.
 */
#include "game/ads/RewardVideoAds.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/os/Platform.h"
#include "engine/store/SettingsStore.h"
#include "game/ads/AdUnits.h"
#include "game/play/DataManager.h"
#include "game/play/GameManager.h"
#include "game/screens/Ads.h"
#include "sdk/Toast.h"

namespace game {

namespace {

// A failed load is tried again after this long, doubling up to the cap; a load resets it.
constexpr double kFirstRetrySeconds = 1;
constexpr double kMaxRetrySeconds = 60;

} // namespace

void RewardVideoAds::onFirstEnabled() {
    if (!instance) instance = this;
    // Offline, nothing is requested here; a later ShowRewardedVideo() with a connection makes the
    // request.
    if (engine().platform().internetReachable()) RequestRewardedVideo();
}

void RewardVideoAds::RequestRewardedVideo() {
    adRewarded = false;
    // Marks retries already waiting as outdated: one that started at 4 finds 5 and does nothing.
    ++requests_;
    rewardedAd.ad = std::make_unique<sdk::RewardedAd>(rewardedUnitId());
    // The handlers reach this component through a handle: the network may report after the
    // game scene, and this component with it, is gone.
    rewardedAd->OnAdLoaded = eng::bindWeak(*this, &RewardVideoAds::HandleRewardedAdLoaded);
    rewardedAd->OnAdFailedToLoad = eng::bindWeak(*this, &RewardVideoAds::HandleRewardedAdFailedToLoad);
    rewardedAd->OnAdOpening = eng::bindWeak(*this, &RewardVideoAds::HandleRewardedAdOpening);
    rewardedAd->OnUserEarnedReward = eng::bindWeak(*this, &RewardVideoAds::HandleUserEarnedReward);
    rewardedAd->OnAdClosed = eng::bindWeak(*this, &RewardVideoAds::HandleRewardedAdClosed);
    const sdk::AdRequest request = sdk::AdRequest::Builder().Build();
    // The handlers are attached first, so an outcome reported as early as inside LoadAd() still
    // finds them.
    rewardedAd->LoadAd(request);
}

void RewardVideoAds::HandleRewardedAdLoaded() {
    eng::Log::info("HandlerewardedAdLoaded event received");
    retryDelay_ = kFirstRetrySeconds;
}

void RewardVideoAds::HandleRewardedAdFailedToLoad(const sdk::AdFailedToLoadEventArgs& args) {
    eng::Log::info("HandlerewardedAdFailedToLoad event received with message: " + args.Message);
    // Tried again after a growing delay: offline, an immediate retry would be a request storm.
    startSequence(RetryLoad(retryDelay_));
    // Doubled after use: following a load, failures in a row wait 1, 2, 4, 8, 16, 32 and then 60
    // seconds, as 64 is capped.
    retryDelay_ = std::min(retryDelay_ * 2, kMaxRetrySeconds);
}

eng::Sequence RewardVideoAds::RetryLoad(double delay) {
    const int requestsBefore = requests_;
    co_await eng::WaitSeconds{delay};
    // A request made meanwhile (a close, the player asking) has already replaced the ad.
    if (requests_ == requestsBefore) RequestRewardedVideo();
}

void RewardVideoAds::HandleRewardedAdOpening() { eng::Log::info("HandlerewardedAdOpened event received"); }

void RewardVideoAds::HandleUserEarnedReward(const sdk::Reward&) {
    adRewarded = true;
    startSequence(ContinueGame());
    eng::Log::info("HandlerewardedAdRewarded event received for " +
                   std::to_string(engine().store().getInt("ReviveGame")));
}

void RewardVideoAds::HandleRewardedAdClosed() {
    // Copied first, because RequestRewardedVideo() clears adRewarded for the next ad and a
    // rewarded close would then look like a skipped one.
    const bool rewarded = adRewarded;
    RequestRewardedVideo();
    eng::Log::info("HandlerewardedAdClosed event received");
    if (!rewarded) startSequence(WaitForAdComplete());
    watchVideoPressed = false;
}

// A loaded ad is shown without asking about the connection. Otherwise, when online, a fresh
// request replaces the ad and the player is told to try again; nothing is shown by itself once it
// loads.
void RewardVideoAds::ShowRewardedVideo() {
    if (rewardedAd && rewardedAd->IsLoaded()) {
        rewardedAd->Show();
        eng::Log::info("Video loaded method...");
        return;
    }
    if (engine().platform().internetReachable()) {
        watchVideoPressed = true;
        RequestRewardedVideo();
        eng::Log::info("Video is not loaded...");
        showToastOnUiThread("Video is not avilable,Try again!");
        eng::Log::info("Continue not loaded...");
        return;
    }
    eng::Log::info("no internet");
    showToastOnUiThread("Check your internet connection & try again!");
}

void RewardVideoAds::makeToast(const std::string& msg) { showToastOnUiThread(msg); }

void RewardVideoAds::showToastOnUiThread(const std::string& text) {
    toastString = text;
    eng::Log::info("Running on UI thread");
    sdk::showToast(toastString);
}

eng::Sequence RewardVideoAds::ContinueGame() {
    co_await eng::EndOfFrame{};
    // Raising lifeCount and clearing the flag make a second run of this sequence do nothing, so
    // one revive is granted once. With 3 arrows left the player goes on with 5 arrows and one
    // life.
    if (engine().store().getInt("ReviveGame") == 1 && GameManager::lifeCount == 0) {
        eng::Log::info("Video for Revive");
        DataManager::NumberOfArrows(DataManager::NumberOfArrows() + 2);
        GameManager::lifeCount += 1;
        engine().store().setInt("ReviveGame", 0);
        if (auto* gm = GameManager::instance.get()) gm->ResumeGame();
    }
}

eng::Sequence RewardVideoAds::WaitForAdComplete() {
    eng::Log::info("Inside WaitForAdComplete");
    co_await eng::EndOfFrame{};
    if (GameManager::instance) {
        eng::Log::info("()()()()()()()()()()");
        // No lives and the flag still set mean that no revive took place, so the game is ended; an
        // ad closed in any other situation ends nothing.
        if (GameManager::lifeCount == 0 && engine().store().getInt("ReviveGame") == 1) {
            eng::Log::info("checking gameover is not null");
            if (auto* ads = Ads::instance.get()) ads->EndtheGame();
        }
    }
    eng::Log::info("******************************");
    RequestRewardedVideo();
}

// AddShow2 is false from a pause until the next resume.
void RewardVideoAds::onPause(bool paused) {
    if (paused) {
        AddShow2 = false;
        eng::Log::info("App in Background2");
    } else {
        AddShow2 = true;
    }
}

} // namespace game
