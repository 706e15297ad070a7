#include "game/promotion/StreamVideo.h"

#include <exception>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/os/Platform.h"
#include "engine/store/SettingsStore.h"
#include "game/promotion/CrossPromotionAds.h"
#include "game/widgets/LoadingCircle.h"

namespace game {

namespace {

constexpr eng::Color kOpaqueWhite{1, 1, 1, 1};
constexpr eng::Color kInvisibleWhite{1, 1, 1, 0};
constexpr eng::Color kWaiting{1, 1, 1, 0.35f};

template <class T>
void setObjectActive(const eng::Handle<T>& component, bool active) {
    if (auto* c = component.get()) c->object().setActive(active);
}

template <class T>
void enable(const eng::Handle<T>& component, bool enabled) {
    if (auto* c = component.get()) c->setEnabled(enabled);
}

void setSpinning(const eng::Handle<eng::UiImage>& indicator, bool on) {
    if (auto* i = indicator.get())
        if (auto* circle = i->object().getComponent<LoadingCircle>()) circle->setEnabled(on);
}

void colour(const eng::Handle<eng::UiImage>& image, eng::Color c) {
    if (auto* i = image.get()) i->color = c;
}

void colour(const eng::Handle<eng::RawImage>& image, eng::Color c) {
    if (auto* i = image.get()) i->color = c;
}

} // namespace

bool StreamVideo::popupShown() {
    const auto* video = instance.get();
    const auto* popup = video ? video->WatchVideoPopupImage.get() : nullptr;
    return popup && popup->enabled();
}

void StreamVideo::onCreate() {
    if (!instance) instance = this;
    videoPlayer = object().getComponent<eng::VideoPlayer>();
    HideCrossPromotionVideoPopupUI(false);
}

void StreamVideo::HideCrossPromotionVideoPopupUI(bool isGameOverHappened) {
    enable(WatchVideoPanelImage, false);
    enable(WatchVideoPopupImage, false);
    setObjectActive(MaskImage, false);
    setObjectActive(rawImage, false);
    setObjectActive(GameTitle, false);
    setObjectActive(VideoPromoButton, false);
    setObjectActive(NoThanks, false);
    setObjectActive(WatchNow, false);
    colour(LoadingIndicatorImage, kInvisibleWhite);
    setSpinning(LoadingIndicatorImage, false);
    if (!isGameOverHappened) RequestCrossPromotionVideo();
}

void StreamVideo::ShowCrossPromotionVideoPopupUI() {
    enable(WatchVideoPanelImage, true);
    enable(WatchVideoPopupImage, true);
    setObjectActive(MaskImage, true);
    setObjectActive(rawImage, true);
    setObjectActive(GameTitle, true);
    setObjectActive(VideoPromoButton, true);
    setObjectActive(NoThanks, true);
    setObjectActive(WatchNow, true);
    auto* player = videoPlayer.get();
    if (player && player->isPrepared()) {
        colour(LoadingIndicatorImage, kInvisibleWhite);
        colour(rawImage, kOpaqueWhite);
    } else {
        colour(rawImage, kInvisibleWhite);
        colour(LoadingIndicatorImage, kWaiting);
        setSpinning(LoadingIndicatorImage, true);
    }
    if (player) player->Play();
}

void StreamVideo::VideoAdWatchClosedWithoutReward() {
    auto& store = engine().store();
    store.setInt("NextGameIndex", store.getInt("NextGameIndex") - 1);
}

bool StreamVideo::GameInstalled(const std::string&) const { return false; }

void StreamVideo::RequestCrossPromotionVideo() {
    if (!engine().platform().internetReachable()) return ShowDefault();
    const auto* promotions = CrossPromotionAds::instance.get();
    if (!promotions) return;
    std::error_code ec;
    if (!std::filesystem::exists(promotions->jsonPath, ec)) return ShowDefault();

    std::string package, title, address;
    try {
        std::ifstream in(promotions->jsonPath);
        const nlohmann::json catalogue = nlohmann::json::parse(in);
        const auto& urls = catalogue.at("VideoURL");
        const int count = static_cast<int>(urls.size());
        auto& store = engine().store();
        if (store.getInt("NextGameIndex") >= count) store.setInt("NextGameIndex", 0);
        const int index = store.getInt("NextGameIndex");
        // A negative index (a close without reward at entry 0) is outside the entries too.
        if (index >= count || index < 0) return;
        package = catalogue.at("VideoPackageNAME").at(index).at("name").get<std::string>();
        title = catalogue.at("VideoTITLE").at(index).at("name").get<std::string>();
        address = urls.at(index).at("name").get<std::string>();
        store.setInt("NextGameIndex", index + 1);
    } catch (const std::exception& e) {
        // A damaged catalogue leaves the popup as without one; the next download replaces it.
        eng::Log::warning(std::string("the promotion catalogue cannot be read: ") + e.what());
        return;
    }
    if (auto* t = GameTitle.get()) t->setText(title);
    if (auto* b = VideoPromoButton.get())
        b->addListener(eng::bindWeak(*this, [package](StreamVideo& s) { s.OnClick(package); }));
    startSequence(PrepareVideo(address));
}

void StreamVideo::ShowDefault() {
    if (auto* t = GameTitle.get()) t->setText(DefaultTitle);
    if (auto* b = VideoPromoButton.get())
        b->addListener(eng::bindWeak(*this, [](StreamVideo& s) { s.OnClick(s.DefaultPackage); }));
    startSequence(PrepareVideo(std::nullopt));
}

eng::Sequence StreamVideo::PrepareVideo(std::optional<std::string> url) {
    auto* player = videoPlayer.get();
    if (!player) co_return;
    player->playOnAwake = false;
    player->isLooping = true;
    player->aspectRatio = eng::VideoAspectRatio::FitInside;
    player->SetDirectAudioMute(0, true);
    player->audioOutputMode = eng::VideoAudioOutputMode::None;
    if (url) {
        player->source = eng::VideoSource::Url;
        player->url = *url;
    } else {
        player->clip = DefaultVideoToPlay;
    }
    player->Prepare();
    const eng::Handle<eng::VideoPlayer> handle(player);
    co_await eng::WaitUntil{[handle] { return handle && handle->isPrepared(); }};
    eng::Log::info("Done Preparing Video");
    colour(rawImage, kOpaqueWhite);
    colour(LoadingIndicatorImage, kInvisibleWhite);
    setSpinning(LoadingIndicatorImage, false);
    if (auto* raw = rawImage.get()) raw->texture = handle->texture();
}

void StreamVideo::OnClick(const std::string& pckgName) {
    engine().platform().openAddress("market://details?id=" + pckgName);
}

} // namespace game
