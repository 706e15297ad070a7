// SPDX-License-Identifier: MIT
#include "sdk/AdNetwork.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/os/Platform.h"
#include "sdk/AdOverlay.h"
#include "sdk/Driver.h"

namespace sdk {

enum class AdKind { Interstitial, Rewarded };
enum class AdPhase { Idle, Loading, Loaded, Failed, Showing, Shown };
enum class AdEvent { Loaded, FailedToLoad, Opening, EarnedReward, Closed };

// One ad as the network sees it; its owner (the ad object) hears of it through `tell`.
struct AdState {
    AdState(eng::Engine& e, AdKind k, std::string unit) : engine(e), kind(k), unitId(std::move(unit)), view(e) {}

    eng::Engine& engine; // whose network loads and shows it
    AdKind kind;
    std::string unitId;
    AdPhase phase = AdPhase::Idle;
    double timer = 0;
    bool rewardGranted = false;
    bool closeRequested = false;
    std::string failure; // why the last load failed
    // The owner's handlers: kept here so an ad the game has dropped while on screen still
    // reports its close, as a network that holds its shown ads does.
    std::function<void()> onLoaded, onOpening, onClosed;
    std::function<void(const AdFailedToLoadEventArgs&)> onFailedToLoad;
    std::function<void(const Reward&)> onEarnedReward;
    AdOverlay view;
};

namespace {

// What a shown rewarded ad does by itself.
enum class Outcome { RewardThenClose, Close, CloseThenReward };

Outcome outcomeOf(const std::string& text) {
    if (text == "close") return Outcome::Close;
    if (text == "close-reward") return Outcome::CloseThenReward;
    if (text != "reward-close") eng::Log::warning("ads.rewarded '" + text + "' is not known; using reward-close");
    return Outcome::RewardThenClose;
}

// Interstitials may be closed by the player this long after they show.
constexpr double kInterstitialCloseAfter = 3;

// Runs the network's timing in the frame step of a persistent object: loads finishing, the
// countdown of a shown ad, its close.
class AdNetworkDriver : public eng::ComponentOf<AdNetworkDriver> {
public:
    static constexpr const char* kObjectName = "AdNetwork";
    bool started = false; // MobileAds::Initialize has run in this engine

    void add(const std::shared_ptr<AdState>& s) {
        if (std::find(ads_.begin(), ads_.end(), s) == ads_.end()) ads_.push_back(s);
    }

    void onFrame() override {
        // Only loads and shown ads need timing.
        std::erase_if(ads_, [](const auto& s) { return s->phase != AdPhase::Loading && s->phase != AdPhase::Showing; });
        if (ads_.empty()) return;
        const auto& settings = engine().settings();
        const double dt = engine().time().deltaTime;
        const double loadSeconds = eng::settingOr(settings, "ads.load_seconds", 1.0);
        const double playSeconds = eng::settingOr(settings, "ads.play_seconds", 3.0);
        const bool fill = eng::settingOr(settings, "ads.fill", 1.0) != 0;
        const bool selfActing = eng::settingOr(settings, "ads.self_acting", 1.0) != 0;
        // Handlers may load new ads (which join the list) or drop these: walk a copy.
        const auto ads = ads_;
        for (const auto& s : ads) {
            if (s->phase == AdPhase::Loading) {
                s->timer += dt;
                if (s->timer < loadSeconds) continue;
                // Offline a load fails as a phone's does, whatever the fill.
                const bool online = engine().platform().internetReachable();
                const bool loaded = fill && online;
                s->phase = loaded ? AdPhase::Loaded : AdPhase::Failed;
                s->failure = online ? "No fill" : "Network error";
                // Put up hidden at once, so its pictures are ready by the time it shows.
                if (loaded) putUp(s, false);
                tell(*s, loaded ? AdEvent::Loaded : AdEvent::FailedToLoad);
            } else if (s->phase == AdPhase::Showing) {
                s->timer += dt;
                step(s, playSeconds, selfActing);
            }
        }
    }

    // Each handler is called through a copy: it may drop or replace its own ad.
    static void tell(AdState& s, AdEvent e) {
        switch (e) {
        case AdEvent::Loaded:
            if (auto h = s.onLoaded) h();
            break;
        case AdEvent::FailedToLoad:
            if (auto h = s.onFailedToLoad) h({s.failure});
            break;
        case AdEvent::Opening:
            if (auto h = s.onOpening) h();
            break;
        case AdEvent::EarnedReward:
            if (auto h = s.onEarnedReward) h(Reward{});
            break;
        case AdEvent::Closed:
            if (auto h = s.onClosed) h();
            break;
        }
    }

    static void takeDown(AdState& s) { s.view.takeDown(); }

    // The overlay of an ad, shown or (loaded, waiting) hidden.
    static void putUp(const std::shared_ptr<AdState>& s, bool shown) {
        std::weak_ptr<AdState> weak = s;
        s->view.putUp(s->kind == AdKind::Rewarded, shown, [weak] {
            if (auto st = weak.lock(); st && st->phase == AdPhase::Showing) st->closeRequested = true;
        });
    }

private:
    void step(const std::shared_ptr<AdState>& s, double playSeconds, bool selfActing) {
        const bool done = s->timer >= playSeconds;
        s->view.update(s->kind == AdKind::Rewarded, s->timer, playSeconds, kInterstitialCloseAfter);

        if (selfActing && done) {
            if (s->kind == AdKind::Interstitial) return finish(s, {AdEvent::Closed});
            switch (outcomeOf(eng::settingOr(engine().settings(), "ads.rewarded", std::string("reward-close")))) {
            case Outcome::RewardThenClose: return finish(s, {AdEvent::EarnedReward, AdEvent::Closed});
            case Outcome::Close: return finish(s, {AdEvent::Closed});
            case Outcome::CloseThenReward: return finish(s, {AdEvent::Closed, AdEvent::EarnedReward});
            }
        }
        // The player's own ad: the countdown's end grants the reward; the close control ends it.
        if (s->kind == AdKind::Rewarded && done && !s->rewardGranted) {
            s->rewardGranted = true;
            tell(*s, AdEvent::EarnedReward);
        }
        if (s->closeRequested) finish(s, {AdEvent::Closed});
    }

    void finish(const std::shared_ptr<AdState>& s, std::initializer_list<AdEvent> events) {
        s->phase = AdPhase::Shown;
        takeDown(*s);
        for (AdEvent e : events) tell(*s, e);
    }

    std::vector<std::shared_ptr<AdState>> ads_;
};

std::shared_ptr<AdState> makeState(eng::Engine& engine, AdKind kind, std::string unitId) {
    return std::make_shared<AdState>(engine, kind, std::move(unitId));
}

void load(const std::shared_ptr<AdState>& s) {
    if (s->phase == AdPhase::Showing) return;
    AdNetworkDriver::takeDown(*s);
    s->phase = AdPhase::Loading;
    s->timer = 0;
    s->rewardGranted = false;
    s->closeRequested = false;
    driverOf<AdNetworkDriver>(s->engine).add(s);
}

bool show(const std::shared_ptr<AdState>& s) {
    if (s->phase != AdPhase::Loaded) return false;
    s->phase = AdPhase::Showing;
    s->timer = 0;
    driverOf<AdNetworkDriver>(s->engine).add(s);
    AdNetworkDriver::putUp(s, true);
    return true;
}

void drop(const std::shared_ptr<AdState>& s) {
    if (s->phase == AdPhase::Loading) s->phase = AdPhase::Idle;
    // An ad on screen stays up until it closes; one waiting to show goes with its owner.
    if (s->phase != AdPhase::Showing) AdNetworkDriver::takeDown(*s);
}

} // namespace

void MobileAds::Initialize(eng::Engine& engine, const std::string& appId) {
    auto& network = driverOf<AdNetworkDriver>(engine);
    if (network.started) {
        eng::Log::warning("the ad network is already started");
        return;
    }
    network.started = true;
    eng::Log::info("ad network started for " + appId);
}

bool MobileAds::started(const eng::Engine& engine) {
    const auto* network = findDriver<AdNetworkDriver>(engine);
    return network && network->started;
}

InterstitialAd::InterstitialAd(eng::Engine& engine, std::string adUnitId)
    : state_(makeState(engine, AdKind::Interstitial, std::move(adUnitId))), OnAdLoaded(state_->onLoaded),
      OnAdFailedToLoad(state_->onFailedToLoad), OnAdClosed(state_->onClosed) {}

InterstitialAd::~InterstitialAd() { drop(state_); }
void InterstitialAd::LoadAd(const AdRequest&) { load(state_); }
bool InterstitialAd::IsLoaded() const { return state_->phase == AdPhase::Loaded; }
void InterstitialAd::Show() { show(state_); }

RewardedAd::RewardedAd(eng::Engine& engine, std::string adUnitId)
    : state_(makeState(engine, AdKind::Rewarded, std::move(adUnitId))), OnAdLoaded(state_->onLoaded),
      OnAdFailedToLoad(state_->onFailedToLoad), OnAdOpening(state_->onOpening),
      OnUserEarnedReward(state_->onEarnedReward), OnAdClosed(state_->onClosed) {}

RewardedAd::~RewardedAd() { drop(state_); }
void RewardedAd::LoadAd(const AdRequest&) { load(state_); }
bool RewardedAd::IsLoaded() const { return state_->phase == AdPhase::Loaded; }

void RewardedAd::Show() {
    if (show(state_)) AdNetworkDriver::tell(*state_, AdEvent::Opening);
}

} // namespace sdk
