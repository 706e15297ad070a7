// SPDX-License-Identifier: MIT
// The catalogue manager of the studio's other games: one per app, surviving scene changes.
// It downloads the promotion catalogue and the icon bundle from the studio's server, keeps
// them in the promotion cache (game/promotion/PromotionCache.h, which also holds the version
// rule), keeps the loaded bundle for the app's life and builds the more-games grid from them. It also keeps whether the
// app is paused or unfocused (the game-end interstitial waits for the foreground).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/store/AssetBundle.h"
#include "game/promotion/PromotionCache.h"

namespace game {

class CrossPromotionAds : public eng::ComponentOf<CrossPromotionAds> {
public:
    bool isPaused = false;
    eng::Handle<eng::SceneObject> prototypeButton;  // the grid's button template
    eng::Handle<eng::SceneObject> prototypeContent; // the grid's content holder
    eng::Handle<eng::SceneObject> prototypeLoading; // shown while no catalogue is cached
    std::int32_t jsonVersion = 0;                   // "Version" of the catalogue last parsed
    eng::Handle<eng::SceneObject> panelObjectRef;   // the grid's host panel
    bool isAllGamesInstalled = false;               // set when the grid makes a button

    // Records the grid's objects and shows the cached games, or downloads what is missing.
    void show(eng::SceneObject* RefObj, eng::SceneObject* RefButton, eng::SceneObject* RefContent,
              eng::SceneObject* RefLoading);
    // Downloads and caches the catalogue, then decides about the bundle.
    eng::Sequence getJsonFile();
    // Downloads the bundle, loads it and starts its saving.
    eng::Sequence getAssetBundle(std::int32_t version);
    // Rebuilds the grid from the cached catalogue and the icon bundle (a cached bundle not yet
    // loaded is read on a worker first, and the grid built once it is in).
    void showCrossPromoGames();
    bool gameInstalled(const std::string& bundleID) const;
    // While the panel shows "No connection" (offline, or a download failed with nothing to
    // show): once the network is back after being away, the panel is shown again, fetching
    // what is missing.
    void retryIfReconnected();

    // The cached files (the video popup reads the catalogue); set up at the create step.
    const PromotionCache& cache() const { return cache_; }

    void onCreate() override;
    void onPause(bool paused) override { isPaused = paused; }
    void onFocus(bool focused) override { isPaused = !focused; }

private:
    // Downloads the bundle's bytes a second time and caches them for that catalogue version
    // when they load: the bytes `loaded` were loaded already, others are checked first.
    eng::Sequence saveAssetBundle(std::int32_t version, std::string loaded);
    // Loads the cached bundle on a worker, then builds the grid.
    eng::Sequence loadCachedBundle();
    // The grid from the cached catalogue and the bundle loaded (none: no buttons).
    void buildGrid();
    void resetVideoCrossPromotion();
    // The offline and failure fallback: the grid from the cached files, or the loading object
    // (with "No connection" when `noConnection`).
    void showGamesIfFilesExistAtPath(bool noConnection = false);
    // The loading object's spinner turns, or stops with "No connection" under it.
    void showNoConnection(bool shown);
    void destroyAll();
    void onClick(const std::string& pckgName);

    bool panelShown() const;

    std::string androidJSONUrl;
    std::string bundleURL;
    PromotionCache cache_;
    std::shared_ptr<eng::AssetBundle> bundle; // shared by copies of this component (none are made)
    bool cachedLoading_ = false;              // while loadCachedBundle runs
    bool noConnection_ = false;               // while the panel shows "No connection"
    bool sawOffline_ = false;                 // the device was offline since the last show
};

} // namespace game
