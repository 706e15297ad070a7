// SPDX-License-Identifier: MIT
#include "game/promotion/CrossPromotionAds.h"

#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/Net.h"
#include "engine/os/Platform.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/Context.h"
#include "game/Names.h"
#include "game/services/OpenLink.h"

namespace game {

namespace {

constexpr const char* kPromotionPath = "/games/android/crosspromotion/newcrosspromotion/";
constexpr const char* kDefaultHost = "promotion.quivergames.example";

// A host the addresses can be made of: a name or address with an optional port, nothing that
// would change the path or the scheme.
bool plainHost(std::string_view host) {
    if (host.empty()) return false;
    for (const char c : host)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']'))
            return false;
    return true;
}

// Whether a finished download failed; its error text goes to the log.
bool failed(const eng::WebRequest& www) {
    if (!www.isNetworkError() && !www.isHttpError()) return false;
    eng::Log::warning(www.error());
    return true;
}

// The third dot-separated part of a package identifier: the asset name of its icon.
std::optional<std::string> iconName(const std::string& package) {
    const std::size_t first = package.find('.');
    const std::size_t second = first == std::string::npos ? first : package.find('.', first + 1);
    if (second == std::string::npos) return std::nullopt;
    const std::size_t third = package.find('.', second + 1);
    return package.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1);
}

} // namespace

void CrossPromotionAds::onCreate() {
    std::string host = eng::settingOr(engine().settings(), "promo.host", std::string(kDefaultHost));
    if (!plainHost(host)) {
        eng::Log::warning("promo.host '" + host + "' is not a host name; using " + kDefaultHost);
        host = kDefaultHost;
    }
    androidJSONUrl = "https://" + host + kPromotionPath + "gamespromotion.JSON";
    bundleURL = "https://" + host + kPromotionPath + "crosspromotionbundle.zip";
    cache_ = PromotionCache(engine());
    Context& game = context(engine());
    if (game.crossPromotionAds) return;
    game.crossPromotionAds = this;
    engine().keepAcrossScenes(object());
    // Once a run, before anything of this run is downloaded or written.
    cache_.recover();
}

bool CrossPromotionAds::gameInstalled(const std::string&) const { return false; }

bool CrossPromotionAds::panelShown() const { return panelObjectRef && panelObjectRef->activeInHierarchy(); }

void CrossPromotionAds::show(eng::SceneObject* RefObj, eng::SceneObject* RefButton, eng::SceneObject* RefContent,
                             eng::SceneObject* RefLoading) {
    panelObjectRef = RefObj;
    prototypeButton = RefButton;
    prototypeContent = RefContent;
    prototypeLoading = RefLoading;
    isAllGamesInstalled = false;
    showNoConnection(false);

    sawOffline_ = !engine().platform().internetReachable();
    if (sawOffline_) return showGamesIfFilesExistAtPath(true);
    // A cached catalogue that cannot be read is removed here, and fetched as if never cached.
    const auto cached = cache_.catalogue();
    const std::int32_t* version = cached && cached->version ? &*cached->version : nullptr;
    if (cached && !version && !cache_.hasBundle() && !bundle) cache_.discardCatalogue("has no integer \"Version\"");
    if (!cache_.hasCatalogue()) {
        startSequence(getJsonFile());
        return;
    }
    if (cache_.hasBundle() || bundle) return showCrossPromoGames();
    // A catalogue without its bundle: fetch the bundle for the cached catalogue's version (one
    // that cannot be read and cannot be removed either waits for a later opening).
    if (!version) return;
    jsonVersion = *version;
    startSequence(getAssetBundle(jsonVersion));
}

eng::Sequence CrossPromotionAds::getJsonFile() {
    eng::WebRequest www =
        eng::WebRequest::get(engine(), androidJSONUrl, PromotionCache::catalogueLimit(engine().settings()),
                             PromotionCache::catalogueDeadline(engine().settings()));
    co_await www.finished();
    if (failed(www)) {
        showGamesIfFilesExistAtPath(true);
        co_return;
    }
    if (!cache_.makeFolder("Json")) co_return;
    std::string why;
    const auto parsed = catalogue::parse(www.text(), &why);
    const auto version = parsed ? parsed->version : std::nullopt;
    // Not a catalogue: nothing is written, and the panel falls back to the cache as after a
    // failed download (with nothing cached, its loading object shows).
    if (!version) {
        eng::Log::warning("the downloaded promotion catalogue is not used: " +
                          (parsed ? std::string("it has no integer \"Version\"") : why));
        showGamesIfFilesExistAtPath();
        co_return;
    }
    jsonVersion = *version;
    // A failed write keeps the old catalogue, and no version is recorded.
    if (!cache_.writeCatalogue(www.text())) co_return;
    if (cache_.wantsBundleFor(jsonVersion)) {
        resetVideoCrossPromotion();
        if (!cache_.removeBundle()) co_return;
        startSequence(getAssetBundle(jsonVersion));
    } else if (cache_.hasBundle() || bundle) {
        showCrossPromoGames();
    }
}

eng::Sequence CrossPromotionAds::getAssetBundle(std::int32_t version) {
    eng::WebRequest www = eng::WebRequest::get(engine(), bundleURL, PromotionCache::bundleLimit(engine().settings()),
                                               PromotionCache::bundleDeadline(engine().settings()));
    co_await www.finished();
    if (failed(www)) {
        showGamesIfFilesExistAtPath(true);
        co_return;
    }
    // A bundle loaded already serves the rest of the run; this one is dropped unsaved.
    if (bundle) co_return;
    // Its pictures are checked on a worker, while the frames go on.
    eng::BundleLoad load = eng::BundleLoad::fromBytes(engine(), www.text());
    co_await load.finished();
    if (bundle) co_return;
    std::string why;
    bundle = usableBundle(load.take(&why), why);
    if (!bundle) eng::Log::warning("the downloaded icon bundle cannot be loaded: " + why);
    if (bundle && panelShown()) showCrossPromoGames();
    startSequence(saveAssetBundle(version, bundle ? www.text() : std::string()));
}

eng::Sequence CrossPromotionAds::saveAssetBundle(std::int32_t version, std::string loaded) {
    eng::WebRequest www = eng::WebRequest::get(engine(), bundleURL, PromotionCache::bundleLimit(engine().settings()),
                                               PromotionCache::bundleDeadline(engine().settings()));
    co_await www.finished();
    if (failed(www)) co_return;
    // Only a bundle that loads is kept, or every later start would meet it again: the bytes
    // just loaded, or bytes that load themselves.
    if (loaded.empty() || www.text() != loaded) {
        eng::BundleLoad check = eng::BundleLoad::fromBytes(engine(), www.text());
        co_await check.finished();
        std::string why;
        if (!usableBundle(check.take(&why), why)) {
            eng::Log::warning("the icon bundle downloaded again is not saved: it cannot be loaded (" + why + ")");
            co_return;
        }
    }
    cache_.saveBundle(www.text(), version);
}

eng::Sequence CrossPromotionAds::loadCachedBundle() {
    eng::BundleLoad load = cache_.startLoadingBundle();
    cachedLoading_ = true;
    if (load.started()) co_await load.finished();
    cachedLoading_ = false;
    auto loaded = cache_.keptBundle(load);
    // A download may have loaded one meanwhile: that one serves.
    if (!bundle) bundle = std::move(loaded);
    buildGrid();
}

void CrossPromotionAds::resetVideoCrossPromotion() { engine().store().setInt(key::kNextGameIndex, 0); }

void CrossPromotionAds::showGamesIfFilesExistAtPath(bool noConnection) {
    if (!panelShown()) return;
    if (!cache_.hasCatalogue()) {
        if (prototypeLoading) prototypeLoading->setActive(true);
        showNoConnection(noConnection);
        return;
    }
    if (bundle || cache_.hasBundle()) showCrossPromoGames();
}

void CrossPromotionAds::showNoConnection(bool shown) {
    noConnection_ = shown;
    if (!prototypeLoading) return;
    for (const auto& part : prototypeLoading->children()) {
        if (part->name() == name::kMoreGamesNoConnection) part->setActive(shown);
        if (part->name() == name::kMoreGamesSpinner) part->setActive(!shown);
    }
}

void CrossPromotionAds::retryIfReconnected() {
    if (!noConnection_ || !panelShown()) return;
    // A download that failed while the device counted itself online waits for the network to
    // go and come back (or the panel to open again), instead of being asked again every frame.
    if (!engine().platform().internetReachable()) {
        sawOffline_ = true;
        return;
    }
    if (!sawOffline_) return;
    show(panelObjectRef.get(), prototypeButton.get(), prototypeContent.get(), prototypeLoading.get());
}

void CrossPromotionAds::destroyAll() {
    const auto drop = [this](eng::SceneObject& button) {
        // Hidden first, so searches go on to the next (removal waits for the frame's end).
        button.setActive(false);
        engine().remove(button);
    };
    while (eng::SceneObject* button = engine().findWithTag(tag::kPrototype)) drop(*button);
    // The earlier build's buttons, also while the panel is being shown: its own enabling,
    // which builds the grid, runs before its children count as active.
    if (prototypeContent)
        for (const auto& child : prototypeContent->children())
            if (child->activeSelf() && child->tag() == tag::kPrototype) drop(*child);
}

void CrossPromotionAds::showCrossPromoGames() {
    // The cached bundle is read on a worker first; the grid is built once it is in.
    if (!bundle && panelShown() && cache_.hasCatalogue() && cache_.hasBundle()) {
        if (!cachedLoading_) startSequence(loadCachedBundle());
        return;
    }
    buildGrid();
}

void CrossPromotionAds::buildGrid() {
    if (!panelShown()) return;
    showNoConnection(false);
    if (prototypeLoading) prototypeLoading->setActive(false);
    destroyAll();
    if (!cache_.hasCatalogue()) {
        eng::Log::info(logText::kNoBundle);
        return;
    }
    const auto games = cache_.catalogue();
    if (!games) return;
    eng::Log::info(logText::kGamesCount + std::to_string(games->listed));
    std::size_t shown = 0;
    for (std::size_t i = 0; i < games->games.size(); ++i) {
        const catalogue::Game& game = games->games[i];
        const auto icon = iconName(game.package);
        // The grid stands on the catalogue's shape: an entry that breaks it ends the build.
        if (!icon) {
            eng::Log::warning("promotion catalogue entry " + std::to_string(i) +
                              " has no package of three parts or no name");
            return;
        }
        if (!bundle || !bundle->contains(*icon)) continue;
        isAllGamesInstalled = true;
        if (!prototypeButton || !prototypeContent) return;
        // Every button costs each frame: a catalogue may list thousands in its bytes.
        if (shown == catalogue::kGridGames) {
            eng::Log::warning("the more-games grid holds at most " + std::to_string(catalogue::kGridGames) +
                              " games; it leaves out the promotion catalogue's entries from entry " +
                              std::to_string(i) + " on (of " + std::to_string(games->listed) + ")");
            return;
        }
        ++shown;
        eng::SceneObject& button = engine().instantiate(*prototypeButton);
        button.setName(game.package);
        const auto& parts = button.children();
        if (parts.size() > 0)
            if (auto* image = parts[0]->getComponent<eng::UiImage>()) image->sprite = bundle->loadSprite(*icon);
        if (parts.size() > 1)
            if (auto* text = parts[1]->getComponent<eng::UiText>())
                text->setText(catalogue::drawable(game.name, catalogue::kGridNameChars));
        button.setParent(prototypeContent.get(), true);
        button.setLocalScale({1, 1, 1});
        button.setActive(true);
        if (auto* b = button.getComponent<eng::Button>())
            b->addListener(
                eng::bindWeak(*this, [package = game.package](CrossPromotionAds& c) { c.onClick(package); }));
    }
    // A malformed entry is a missing one: the grid ends before it, as the catalogue's shape breaks there.
    if (!games->gamesCut.empty())
        eng::Log::warning("promotion catalogue entry " + std::to_string(games->games.size()) +
                          " has no package of three parts or no name (" + games->gamesCut + ")");
}

void CrossPromotionAds::onClick(const std::string& pckgName) {
    openLink(engine(), "market://details?id=" + pckgName, link::kStorePage);
}

} // namespace game
