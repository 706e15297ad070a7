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

    if (!engine().platform().internetReachable()) return showGamesIfFilesExistAtPath();
    // A cached catalogue that cannot be read is removed here, and fetched as if never cached.
    const auto cached = cache_.catalogue();
    const auto version = cached ? catalogue::version(*cached) : std::nullopt;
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
        showGamesIfFilesExistAtPath();
        co_return;
    }
    if (!cache_.makeFolder("Json")) co_return;
    std::string why;
    const auto parsed = catalogue::parse(www.text(), &why);
    const auto version = parsed ? catalogue::version(*parsed) : std::nullopt;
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
        showGamesIfFilesExistAtPath();
        co_return;
    }
    // A bundle loaded already serves the rest of the run; this one is dropped unsaved.
    if (bundle) co_return;
    std::string why;
    bundle = eng::AssetBundle::fromBytes(www.text(), &why);
    if (!bundle) eng::Log::warning("the downloaded icon bundle cannot be loaded: " + why);
    if (bundle && panelShown()) showCrossPromoGames();
    startSequence(saveAssetBundle(version));
}

eng::Sequence CrossPromotionAds::saveAssetBundle(std::int32_t version) {
    eng::WebRequest www = eng::WebRequest::get(engine(), bundleURL, PromotionCache::bundleLimit(engine().settings()),
                                               PromotionCache::bundleDeadline(engine().settings()));
    co_await www.finished();
    if (failed(www)) co_return;
    cache_.saveBundle(www.text(), version);
}

void CrossPromotionAds::resetVideoCrossPromotion() { engine().store().setInt(key::kNextGameIndex, 0); }

void CrossPromotionAds::showGamesIfFilesExistAtPath() {
    if (!panelShown()) return;
    if (!cache_.hasCatalogue()) {
        if (prototypeLoading) prototypeLoading->setActive(true);
        return;
    }
    if (bundle || cache_.hasBundle()) showCrossPromoGames();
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
    if (!panelShown()) return;
    if (prototypeLoading) prototypeLoading->setActive(false);
    destroyAll();
    if (!cache_.hasCatalogue()) {
        eng::Log::info(logText::kNoBundle);
        return;
    }
    if (!bundle) bundle = cache_.loadBundle();
    const auto games = cache_.catalogue();
    if (!games) return;
    const std::size_t count = catalogue::count(*games, "PackagesURL");
    eng::Log::info(logText::kGamesCount + std::to_string(count));
    for (std::size_t i = 0; i < count; ++i) {
        const auto package = catalogue::nameAt(*games, "PackagesURL", i);
        const auto icon = package ? iconName(*package) : std::nullopt;
        const auto name = catalogue::nameAt(*games, "PackagesNAME", i);
        // The grid stands on the catalogue's shape: an entry that breaks it ends the build.
        if (!icon || !name) {
            eng::Log::warning("promotion catalogue entry " + std::to_string(i) +
                              " has no package of three parts or no name");
            return;
        }
        if (!bundle || !bundle->contains(*icon)) continue;
        isAllGamesInstalled = true;
        if (!prototypeButton || !prototypeContent) return;
        eng::SceneObject& button = engine().instantiate(*prototypeButton);
        button.setName(*package);
        const auto& parts = button.children();
        if (parts.size() > 0)
            if (auto* image = parts[0]->getComponent<eng::UiImage>()) image->sprite = bundle->loadSprite(*icon);
        if (parts.size() > 1)
            if (auto* text = parts[1]->getComponent<eng::UiText>())
                text->setText(catalogue::drawable(*name, catalogue::kGridNameChars));
        button.setParent(prototypeContent.get(), true);
        button.setLocalScale({1, 1, 1});
        button.setActive(true);
        if (auto* b = button.getComponent<eng::Button>())
            b->addListener(eng::bindWeak(*this, [package = *package](CrossPromotionAds& c) { c.onClick(package); }));
    }
}

void CrossPromotionAds::onClick(const std::string& pckgName) {
    engine().platform().openAddress("market://details?id=" + pckgName);
}

} // namespace game
