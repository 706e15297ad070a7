#include "sdk/AdNetwork.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiText.h"
#include "engine/video/VideoPlayer.h"

namespace sdk {

enum class AdKind { Interstitial, Rewarded };
enum class AdPhase { Idle, Loading, Loaded, Failed, Showing, Shown };
enum class AdEvent { Loaded, FailedToLoad, Opening, EarnedReward, Closed };

// One ad as the network sees it; its owner (the ad object) hears of it through `fire`.
struct AdState {
    AdKind kind;
    std::string unitId;
    AdPhase phase = AdPhase::Idle;
    double timer = 0;
    bool rewardGranted = false;
    bool closeRequested = false;
    // The owner's handlers: kept here so an ad the game has dropped while on screen still
    // reports its close, as a network that holds its shown ads does.
    std::function<void()> onLoaded, onOpening, onClosed;
    std::function<void(const AdFailedToLoadEventArgs&)> onFailedToLoad;
    std::function<void(const Reward&)> onEarnedReward;
    eng::Handle<eng::SceneObject> overlay;
    eng::Handle<eng::UiText> countdown;
    eng::Handle<eng::Button> close;
};

namespace {

eng::SpriteRef picture(const char* name) {
    auto s = std::make_shared<eng::Sprite>();
    s->name = name;
    return s;
}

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
    static inline eng::Handle<AdNetworkDriver> live;
    bool started = false; // MobileAds::Initialize has run in this engine

    static AdNetworkDriver& get() {
        if (auto* d = live.get()) return *d;
        eng::Engine& e = eng::Engine::current();
        eng::SceneObject& o = e.createObject("AdNetwork");
        e.keepAcrossScenes(o);
        auto& d = o.addComponent<AdNetworkDriver>();
        live = &d;
        return d;
    }

    void add(const std::shared_ptr<AdState>& s) {
        if (std::find(ads_.begin(), ads_.end(), s) == ads_.end()) ads_.push_back(s);
    }

    void onFrame() override {
        const auto& settings = engine().settings();
        const double dt = engine().time().deltaTime;
        const double loadSeconds = eng::settingOr(settings, "ads.load_seconds", 1.0);
        const double playSeconds = eng::settingOr(settings, "ads.play_seconds", 3.0);
        const bool fill = eng::settingOr(settings, "ads.fill", 1.0) != 0;
        const bool selfActing = eng::settingOr(settings, "ads.self_acting", 1.0) != 0;

        // Only loads and shown ads need timing.
        std::erase_if(ads_, [](const auto& s) { return s->phase != AdPhase::Loading && s->phase != AdPhase::Showing; });
        // Handlers may load new ads (which join the list) or drop these: walk a copy.
        const auto ads = ads_;
        for (const auto& s : ads) {
            if (s->phase == AdPhase::Loading) {
                s->timer += dt;
                if (s->timer < loadSeconds) continue;
                s->phase = fill ? AdPhase::Loaded : AdPhase::Failed;
                // Put up hidden at once, so its pictures are ready by the time it shows.
                if (fill) putUp(s, false);
                tell(*s, fill ? AdEvent::Loaded : AdEvent::FailedToLoad);
            } else if (s->phase == AdPhase::Showing) {
                s->timer += dt;
                step(s, playSeconds, selfActing);
            }
        }
    }

private:
public:
    // Each handler is called through a copy: it may drop or replace its own ad.
    static void tell(AdState& s, AdEvent e) {
        switch (e) {
        case AdEvent::Loaded:
            if (auto h = s.onLoaded) h();
            break;
        case AdEvent::FailedToLoad:
            if (auto h = s.onFailedToLoad) h({"No fill"});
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

private:

    void step(const std::shared_ptr<AdState>& s, double playSeconds, bool selfActing) {
        const bool done = s->timer >= playSeconds;
        if (auto* text = s->countdown.get()) {
            const int left = static_cast<int>(std::ceil(std::max(0.0, playSeconds - s->timer)));
            if (s->kind == AdKind::Rewarded)
                text->setText(done ? "Reward granted: close to go on" : "Reward in " + std::to_string(left) + " s");
            else
                text->setText(s->timer >= kInterstitialCloseAfter ? "" : "Close in " + std::to_string(left) + " s");
        }
        if (auto* b = s->close.get(); b && s->kind == AdKind::Interstitial) {
            b->interactable = s->timer >= kInterstitialCloseAfter || done;
            // Faded until it can be pressed.
            if (auto* look = b->object().getComponent<eng::UiImage>()) look->color.a = b->interactable ? 1.0f : 0.35f;
        }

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

public:
    static void takeDown(AdState& s) {
        if (auto* o = s.overlay.get()) o->engine().remove(*o);
        s.overlay.reset();
    }

    // The overlay of an ad, shown or (loaded, waiting) hidden.
    static void putUp(const std::shared_ptr<AdState>& s, bool shown) {
        if (auto* o = s->overlay.get()) {
            o->setActive(shown);
            return;
        }
        eng::Engine& e = eng::Engine::current();
        eng::SceneObject& c = eng::ui::canvas(e, "AdOverlay");
        e.keepAcrossScenes(c);
        c.getComponent<eng::Canvas>()->modal = true;
        eng::SceneObject& back = eng::ui::child(e, c, "AdBackdrop");
        eng::ui::stretch(back);
        eng::ui::image(back, picture("ad_overlay"));
        eng::SceneObject& title = eng::ui::child(e, c, "AdTitle");
        eng::ui::rect(title, {0.5f, 1}, {0.5f, 1}, {0, -80}, {1600, 110});
        eng::ui::text(title, s->kind == AdKind::Rewarded ? "Rewarded video" : "Advertisement", 72);
        // The game's own promotion clip plays in the middle.
        eng::SceneObject& screen = eng::ui::child(e, c, "AdVideo");
        eng::ui::rect(screen, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {960, 540});
        auto& raw = screen.addComponent<eng::RawImage>();
        auto& player = screen.addComponent<eng::VideoPlayer>();
        player.clip = std::make_shared<eng::VideoClip>(eng::VideoClip{"promo.mp4"});
        player.isLooping = true;
        player.audioOutputMode = eng::VideoAudioOutputMode::None;
        player.playOnAwake = true; // from the start each time the overlay shows
        raw.texture = player.texture();
        eng::SceneObject& promo = eng::ui::child(e, c, "AdPromo");
        eng::ui::rect(promo, {0.5f, 0}, {0.5f, 0}, {0, 150}, {1600, 90});
        eng::ui::text(promo, "More games from the makers of " +
                                 eng::settingOr(e.settings(), "app.title", std::string("Archery")), 48);
        eng::SceneObject& count = eng::ui::child(e, c, "AdCountdown");
        eng::ui::rect(count, {0.5f, 0}, {0.5f, 0}, {0, 60}, {1600, 80});
        s->countdown = &eng::ui::text(count, "", 52);
        eng::Button& close =
            eng::ui::button(e, c, "AdCloseButton", {1, 1}, {-90, -90}, {120, 120}, picture("button"), "X", 56);
        std::weak_ptr<AdState> weak = s;
        close.addListener([weak] {
            if (auto st = weak.lock(); st && st->phase == AdPhase::Showing) st->closeRequested = true;
        });
        s->close = &close;
        s->overlay = &c;
        c.setActive(shown);
    }

private:
    std::vector<std::shared_ptr<AdState>> ads_;
};

std::shared_ptr<AdState> makeState(AdKind kind, std::string unitId) {
    auto s = std::make_shared<AdState>();
    s->kind = kind;
    s->unitId = std::move(unitId);
    return s;
}

void load(const std::shared_ptr<AdState>& s) {
    if (s->phase == AdPhase::Showing) return;
    AdNetworkDriver::takeDown(*s);
    s->phase = AdPhase::Loading;
    s->timer = 0;
    s->rewardGranted = false;
    s->closeRequested = false;
    AdNetworkDriver::get().add(s);
}

bool show(const std::shared_ptr<AdState>& s) {
    if (s->phase != AdPhase::Loaded) return false;
    s->phase = AdPhase::Showing;
    s->timer = 0;
    AdNetworkDriver::get().add(s);
    AdNetworkDriver::putUp(s, true);
    return true;
}

void drop(const std::shared_ptr<AdState>& s) {
    if (s->phase == AdPhase::Loading) s->phase = AdPhase::Idle;
    // An ad on screen stays up until it closes; one waiting to show goes with its owner.
    if (s->phase != AdPhase::Showing) AdNetworkDriver::takeDown(*s);
}

} // namespace

void MobileAds::Initialize(const std::string& appId) {
    auto& network = AdNetworkDriver::get();
    if (network.started) {
        eng::Log::warning("the ad network is already started");
        return;
    }
    network.started = true;
    eng::Log::info("ad network started for " + appId);
}

bool MobileAds::started() {
    const auto* network = AdNetworkDriver::live.get();
    return network && network->started;
}

InterstitialAd::InterstitialAd(std::string adUnitId)
    : state_(makeState(AdKind::Interstitial, std::move(adUnitId))), OnAdLoaded(state_->onLoaded),
      OnAdFailedToLoad(state_->onFailedToLoad), OnAdClosed(state_->onClosed) {}

InterstitialAd::~InterstitialAd() { drop(state_); }
void InterstitialAd::LoadAd(const AdRequest&) { load(state_); }
bool InterstitialAd::IsLoaded() const { return state_->phase == AdPhase::Loaded; }
void InterstitialAd::Show() { show(state_); }

RewardedAd::RewardedAd(std::string adUnitId)
    : state_(makeState(AdKind::Rewarded, std::move(adUnitId))), OnAdLoaded(state_->onLoaded),
      OnAdFailedToLoad(state_->onFailedToLoad), OnAdOpening(state_->onOpening),
      OnUserEarnedReward(state_->onEarnedReward), OnAdClosed(state_->onClosed) {}

RewardedAd::~RewardedAd() { drop(state_); }
void RewardedAd::LoadAd(const AdRequest&) { load(state_); }
bool RewardedAd::IsLoaded() const { return state_->phase == AdPhase::Loaded; }

void RewardedAd::Show() {
    if (show(state_)) AdNetworkDriver::tell(*state_, AdEvent::Opening);
}

} // namespace sdk
