// SPDX-License-Identifier: MIT
// The ad network the game talks to: started once with the app's identifier, it loads
// interstitial and rewarded ads for ad unit identifiers and shows them.
//
// This build fills ads from the game's own promotions: after a short load an ad is ready, and
// showing it puts a full-window overlay over the game — the interstitial closable after a few
// seconds, the rewarded ad a countdown whose end grants the reward, each with a close control
// ("AdCloseButton"). Run settings script it for tests and headless runs:
//   ads.fill=1|0                  whether loads succeed (default 1)
//   ads.load_seconds=S            time to load (default 1)
//   ads.play_seconds=S            the countdown of a shown ad (default 3)
//   ads.rewarded=reward-close|close|close-reward
//                                 what a shown rewarded ad does by itself (default reward-close)
//   ads.self_acting=1|0           shown ads act their outcome out by themselves when their
//                                 countdown ends (default 1; the window sets 0: its player
//                                 closes the ad, and a rewarded ad's reward comes at the end
//                                 of its countdown)
//
// Every event reaches its handler on the main thread, in the frame step of the network's own
// object (a persistent scene object made on first use). A handler may load or drop ads.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace eng {
class Engine;
}

namespace sdk {

// What a load asks for; the game sends no options.
struct AdRequest {
    class Builder {
    public:
        AdRequest Build() const { return {}; }
    };
};

struct AdFailedToLoadEventArgs {
    std::string Message;
};

struct Reward {
    std::string Type = "revive";
    double Amount = 1;
};

class MobileAds {
public:
    // Starts engine's network for this app. Later calls in that engine are ignored with a log
    // line; each engine's network is started on its own.
    static void Initialize(eng::Engine& engine, const std::string& appId);
    static bool started(const eng::Engine& engine);
};

struct AdState;

// A full-window ad shown between games, loaded and shown by the network of the engine it is
// made with (which must outlive it).
class InterstitialAd {
public:
    InterstitialAd(eng::Engine& engine, std::string adUnitId);
    // Dropping an ad ends its load (no event follows); an ad on screen stays up, and its
    // handlers hear its close, as the network still holds it.
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

private:
    std::shared_ptr<AdState> state_; // first: the handlers below live in it

public:
    // Events, each on the main thread in the network object's frame step (OnAdLoaded and
    // OnAdFailedToLoad when the load ends; OnAdClosed when the shown ad goes away). A handler
    // may load, show or drop this ad or others; it must not wait. Hold the game's component
    // weakly (eng::bindWeak): an ad on screen outlives the scene that showed it.
    std::function<void()>& OnAdLoaded;
    std::function<void(const AdFailedToLoadEventArgs&)>& OnAdFailedToLoad;
    std::function<void()>& OnAdClosed;

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const;
    // Shows a loaded ad; does nothing otherwise. An ad is shown once.
    void Show();
};

// A video ad that grants a reward when watched to its end; of its engine as the interstitial.
class RewardedAd {
public:
    RewardedAd(eng::Engine& engine, std::string adUnitId);
    ~RewardedAd();
    RewardedAd(const RewardedAd&) = delete;
    RewardedAd& operator=(const RewardedAd&) = delete;

private:
    std::shared_ptr<AdState> state_;

public:
    // Events as the interstitial's; OnAdOpening inside Show(), OnUserEarnedReward when the
    // countdown ends (before or after OnAdClosed, as the network has it), in the frame step.
    std::function<void()>& OnAdLoaded;
    std::function<void(const AdFailedToLoadEventArgs&)>& OnAdFailedToLoad;
    std::function<void()>& OnAdOpening;
    std::function<void(const Reward&)>& OnUserEarnedReward;
    std::function<void()>& OnAdClosed;

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const;
    void Show();
};

} // namespace sdk
