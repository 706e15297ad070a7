// SPDX-License-Identifier: MIT
#include "game/promotion/StreamVideo.h"

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/Net.h"
#include "engine/os/Platform.h"
#include "engine/store/SettingsStore.h"
#include "game/Context.h"
#include "game/Names.h"
#include "game/promotion/CrossPromotionAds.h"
#include "game/promotion/PromotionCatalogue.h"
#include "game/services/OpenLink.h"
#include "game/widgets/LoadingCircle.h"

namespace game {

namespace {

// Gets a promotion video ready ahead of time, so that showing the popup only has to reveal it.
// Hiding the popup with false, as onCreate does, starts the cycle: a catalogue entry or the
// built-in promotion is chosen, the title and button are set, and a sequence prepares the player.
// If the popup opens before the player is prepared, it shows a spinner, which that same sequence
// clears later. The stored kNextGameIndex carries the rotation from one request to the next.
constexpr eng::Color kOpaqueWhite{1, 1, 1, 1};
// Alpha 0 hides an image while its object stays active, so the spinner and the video picture can
// be swapped by colour alone.
constexpr eng::Color kInvisibleWhite{1, 1, 1, 0};
constexpr eng::Color kWaiting{1, 1, 1, 0.35f};

// Switches the whole object that carries the component, whereas enable below switches the
// component alone. Both skip an empty handle, so a popup with an unset part still shows and hides
// the rest.
template <class T>
void setObjectActive(const eng::Handle<T>& component, bool active) {
    if (auto* c = component.get()) c->object().setActive(active);
}

template <class T>
void enable(const eng::Handle<T>& component, bool enabled) {
    if (auto* c = component.get()) c->setEnabled(enabled);
}

// The LoadingCircle is looked up on the indicator image's own object; without one the indicator
// simply does not turn.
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

// False as well when no StreamVideo is registered or its popup image is unset. Show and hide
// switch that image, so its enabled flag stands for the whole popup.
bool StreamVideo::popupShown(eng::Engine& engine) {
    const auto* video = context(engine).streamVideo.get();
    const auto* popup = video ? video->watchVideoPopupImage.get() : nullptr;
    return popup && popup->enabled();
}

void StreamVideo::onCreate() {
    Context& game = context(engine());
    // An instance already registered keeps its place; a second one does not take over.
    if (!game.streamVideo) game.streamVideo = this;
    videoPlayer = object().getComponent<eng::VideoPlayer>();
    // Must follow the videoPlayer lookup: this call requests the first video, and prepareVideo
    // ends at once when the handle is empty.
    hideCrossPromotionVideoPopupUI(false);
}

void StreamVideo::hideCrossPromotionVideoPopupUI(bool isGameOverHappened) {
    enable(watchVideoPanelImage, false);
    enable(watchVideoPopupImage, false);
    enable(modalPanel, false);
    setObjectActive(maskImage, false);
    setObjectActive(rawImage, false);
    setObjectActive(gameTitle, false);
    setObjectActive(videoPromoButton, false);
    setObjectActive(noThanks, false);
    setObjectActive(watchNow, false);
    colour(loadingIndicatorImage, kInvisibleWhite);
    setSpinning(loadingIndicatorImage, false);
    // At game over nothing further is prepared; any other hide lines up the next video straight
    // away.
    if (!isGameOverHappened) requestCrossPromotionVideo();
}

void StreamVideo::showCrossPromotionVideoPopupUI() {
    enable(watchVideoPanelImage, true);
    enable(watchVideoPopupImage, true);
    enable(modalPanel, true);
    setObjectActive(maskImage, true);
    setObjectActive(rawImage, true);
    setObjectActive(gameTitle, true);
    setObjectActive(videoPromoButton, true);
    setObjectActive(noThanks, true);
    setObjectActive(watchNow, true);
    auto* player = videoPlayer.get();
    // Preparation may or may not have finished by now. If it has, the picture shows at once; if
    // not, the picture stays invisible behind the dimmed spinner until prepareVideo swaps them.
    if (player && player->isPrepared()) {
        colour(loadingIndicatorImage, kInvisibleWhite);
        colour(rawImage, kOpaqueWhite);
    } else {
        colour(rawImage, kInvisibleWhite);
        colour(loadingIndicatorImage, kWaiting);
        setSpinning(loadingIndicatorImage, true);
    }
    if (player) player->Play();
}

void StreamVideo::videoAdWatchClosedWithoutReward() {
    auto& store = engine().store();
    // Takes back one step of the rotation: with 3 stored after entry 2 was chosen, 2 is stored
    // again and the next request picks entry 2 once more.
    store.setInt(key::kNextGameIndex, store.getInt(key::kNextGameIndex) - 1);
}

bool StreamVideo::gameInstalled(const std::string&) const { return false; }

void StreamVideo::requestCrossPromotionVideo() {
    if (!engine().platform().internetReachable()) return showDefault();
    const auto* promotions = context(engine()).crossPromotionAds.get();
    if (!promotions) return;
    std::error_code ec;
    // With an error code, exists returns false instead of throwing, so a failed check also leads
    // to the built-in promotion.
    if (!std::filesystem::exists(promotions->cache().cataloguePath(), ec)) return showDefault();

    // A catalogue that cannot be read, or has no complete video entry, promotes as none does;
    // the reader has checked every entry it hands out.
    std::string why;
    const std::size_t cap = PromotionCache::catalogueLimit(engine().settings());
    const auto games = catalogue::readFile(promotions->cache().cataloguePath(), cap, &why);
    const std::size_t count = games ? games->videos.size() : 0;
    // Zero covers both an unreadable file, where readFile has filled why, and a readable one
    // without videos, where the reason comes from videosCut.
    if (count == 0) {
        if (games) why = games->videosCut.empty() ? "no complete entry" : games->videosCut;
        eng::Log::warning("the promotion catalogue has no video to show (" + why + "); the built-in promotion plays");
        return showDefault();
    }
    if (!games->videosCut.empty())
        eng::Log::warning("the promotion catalogue's videos end at entry " + std::to_string(count) + ": " +
                          games->videosCut);
    // An index outside the entries (past the shortest list, or below 0 after a close without
    // reward at entry 0) starts the rotation again.
    auto& store = engine().store();
    int index = store.getInt(key::kNextGameIndex);
    if (index < 0 || static_cast<std::size_t>(index) >= count) {
        index = 0;
        store.setInt(key::kNextGameIndex, 0);
    }
    const catalogue::Video& video = games->videos[static_cast<std::size_t>(index)];
    const std::string package = video.package;
    const std::string title = video.title;
    const std::string address = video.url;
    // Stored as soon as the entry is chosen, before it is prepared or shown. With three videos and
    // 2 stored, entry 2 is chosen and 3 stored; the next request finds 3 out of range, chooses
    // entry 0 and stores 1.
    store.setInt(key::kNextGameIndex, index + 1);

    // A title of more than 80 code points keeps its first 79 and ends in the ellipsis.
    if (auto* t = gameTitle.get()) t->setText(catalogue::drawable(title, catalogue::kTitleChars));
    // The package is captured by value because the listener outlives this function and the
    // catalogue read in it.
    if (auto* b = videoPromoButton.get())
        b->addListener(eng::bindWeak(*this, [package](StreamVideo& s) { s.onClick(package); }));
    startSequence(prepareVideo(address));
}

// Leaves the stored index alone, so the rotation resumes where it was once a catalogue can be
// used. The button reads defaultPackage when pressed, not when the listener is added.
void StreamVideo::showDefault() {
    if (auto* t = gameTitle.get()) t->setText(defaultTitle);
    if (auto* b = videoPromoButton.get())
        b->addListener(eng::bindWeak(*this, [](StreamVideo& s) { s.onClick(s.defaultPackage); }));
    startSequence(prepareVideo(std::nullopt));
}

// The address is taken by value so that the coroutine owns its copy, whatever becomes of the
// caller's string.
eng::Sequence StreamVideo::prepareVideo(std::optional<std::string> url) {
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
        player->clip = defaultVideoToPlay;
    }
    player->Prepare();
    const eng::Handle<eng::VideoPlayer> handle(player);
    // The wait tests a handle because the player may be destroyed meanwhile. It ends only with a
    // live, prepared player, which is why the code after it uses handle and not the raw pointer.
    co_await eng::WaitUntil{[handle] { return handle && handle->isPrepared(); }};
    eng::Log::info(logText::kVideoPrepared);
    colour(rawImage, kOpaqueWhite);
    colour(loadingIndicatorImage, kInvisibleWhite);
    setSpinning(loadingIndicatorImage, false);
    if (auto* raw = rawImage.get()) raw->texture = handle->texture();
}

void StreamVideo::onClick(const std::string& pckgName) {
    openLink(engine(), "market://details?id=" + pckgName, link::kStorePage);
}

} // namespace game
