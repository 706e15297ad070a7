// SPDX-License-Identifier: MIT
// Keeps a rewarded ad requested, shows it when the player accepts the revive, and when the
// network reports the reward gives one life and two arrows and resumes the game; a video
// closed without the reward ends the game as a declined offer does. No video to show is
// told to the player by a toast.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "game/ads/AdUnits.h"
#include "sdk/AdNetwork.h"

namespace game {

class RewardVideoAds : public eng::ComponentOf<RewardVideoAds> {
public:
    std::string toastString;
    bool watchVideoPressed = false;
    bool surePressed = false;
    bool adShow2 = true;

    void showRewardedVideo();
    void requestRewardedVideo();
    eng::Sequence waitForAdComplete();

    void handleRewardedAdLoaded();
    void handleRewardedAdFailedToLoad(const sdk::AdFailedToLoadEventArgs& args);
    void handleRewardedAdOpening();
    void handleUserEarnedReward(const sdk::Reward& reward);
    void handleRewardedAdClosed();

    void onFirstEnabled() override;
    void onPause(bool paused) override;

private:
    eng::Sequence continueGame();
    eng::Sequence retryLoad(double delay);
    void showToastOnUiThread(const std::string& text);

    OwnedAd<sdk::RewardedAd> rewardedAd;
    bool adRewarded = false;
    int requests_ = 0;
    double retryDelay_ = 1;
};

} // namespace game
