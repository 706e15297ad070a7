// SPDX-License-Identifier: MIT
#include "game/promotion/PromotionCache.h"

#include <filesystem>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/Net.h"
#include "engine/store/CacheFile.h"
#include "engine/store/SettingsStore.h"
#include "game/Names.h"

namespace game {

namespace {

namespace fs = std::filesystem;

// Keeps a downloaded catalogue and its icon bundle as two files, tied together by a version number
// in the settings store. On an update the catalogue is written first, the old bundle is removed if
// the version rule asks for it, and the new bundle is saved with its version recorded last. An
// interruption in between therefore leaves the recorded number behind the catalogue's, which
// recover() uses to find a stale bundle. Reads delete a file that does not parse or load, so a
// later existence test leads callers to download.
bool exists(const std::string& path) {
    // With an error code the check does not throw: a path that cannot be examined counts as not
    // cached.
    std::error_code ec;
    return fs::exists(path, ec);
}

// Removes a cached file that cannot be used, so the next opening online fetches it again.
void discard(const std::string& path, const std::string& what, const std::string& why) {
    std::error_code ec;
    fs::remove(path, ec);
    eng::Log::warning("the cached " + what + " " + path + " " + why + "; it is removed and will be fetched again");
}

} // namespace

// Only the paths are formed here; makeFolder creates the folder. The engine's address is kept, so
// the engine must outlive this object.
PromotionCache::PromotionCache(eng::Engine& engine) : engine_(&engine) {
    const fs::path resources = engine.dataDirectory() / "Resources";
    cataloguePath_ = (resources / "crosspromotion.json").string();
    bundlePath_ = (resources / "crosspromotionbundle.zip").string();
}

std::size_t PromotionCache::catalogueLimit(const eng::RunSettings& settings) {
    return eng::netLimit(settings, "net.max_catalogue_bytes", eng::kDefaultMaxCatalogueBytes);
}

std::size_t PromotionCache::bundleLimit(const eng::RunSettings& settings) {
    return eng::netLimit(settings, "net.max_bundle_bytes", eng::kDefaultMaxBundleBytes);
}

double PromotionCache::catalogueDeadline(const eng::RunSettings& settings) {
    return eng::netDeadline(settings, eng::kDefaultCatalogueDeadlineSeconds);
}

double PromotionCache::bundleDeadline(const eng::RunSettings& settings) {
    return eng::netDeadline(settings, eng::kDefaultBundleDeadlineSeconds);
}

bool PromotionCache::hasCatalogue() const { return exists(cataloguePath_); }
bool PromotionCache::hasBundle() const { return exists(bundlePath_); }

void PromotionCache::recover() {
    for (const std::string& path : {cataloguePath_, bundlePath_})
        for (const auto& left : eng::removeLeftoverTemporaries(path, eng::processStartTime()))
            eng::Log::warning("removed " + left.string() + ", left by a cache write that never finished");
    // A mismatch needs both files: with either one missing, opening the panel fetches it anyway.
    if (!hasCatalogue() || !hasBundle()) return;
    // One that cannot be read is left to the opening, which removes it and says why.
    const auto cached = catalogue::readFile(cataloguePath_, catalogueLimit(engine_->settings()));
    // With catalogue version 7 and 5 recorded, 7 > 5 and the bundle goes; with 7 in both, the pair
    // stays.
    if (!cached || !cached->version || !wantsBundleFor(*cached->version)) return;
    discard(bundlePath_, "icon bundle",
            "belongs to catalogue version " + std::to_string(engine_->store().getInt(key::kJsonVersionOnDevice)) +
                ", older than the cached catalogue's " + std::to_string(*cached->version));
}

// A catalogue that parses but has no version is still returned, so callers must test `version`
// themselves.
std::optional<catalogue::Catalogue> PromotionCache::catalogue() {
    if (!hasCatalogue()) return std::nullopt;
    std::string why;
    auto parsed = catalogue::readFile(cataloguePath_, catalogueLimit(engine_->settings()), &why);
    if (!parsed) discardCatalogue(why);
    return parsed;
}

void PromotionCache::discardCatalogue(const std::string& why) { discard(cataloguePath_, "promotion catalogue", why); }

bool PromotionCache::makeFolder(const char* what) {
    std::error_code ec;
    // A folder that already exists is no error, so this can be called before every write.
    fs::create_directories(fs::path(cataloguePath_).parent_path(), ec);
    if (!ec) return true;
    eng::Log::error(logText::kWriteFailed + std::string(what) + " Write: " + ec.message());
    return false;
}

// The folder must exist already, so getJsonFile calls makeFolder first. The recorded version is
// left alone, which lets wantsBundleFor still see that the new catalogue is ahead.
bool PromotionCache::writeCatalogue(std::string_view text) {
    std::string why;
    // Replaced whole: a failed write keeps the old catalogue.
    if (eng::replaceFile(cataloguePath_, text, why)) return true;
    eng::Log::error(logText::kWriteFailed + std::string("Json Write: ") + why);
    return false;
}

bool PromotionCache::wantsBundleFor(std::int32_t version) const {
    // Strictly greater: with 5 recorded, 6 asks for a bundle, while 5 and 4 keep the present one.
    return version > engine_->store().getInt(key::kJsonVersionOnDevice);
}

bool PromotionCache::removeBundle() {
    std::error_code ec;
    fs::remove(bundlePath_, ec);
    // A bundle that was not there sets no error either, so the download that follows is held back
    // only by a real failure.
    if (!ec) return true;
    eng::Log::error(logText::kWriteFailed + std::string("Json Write: ") + ec.message());
    return false;
}

void PromotionCache::saveBundle(std::string_view bytes, std::int32_t version) {
    if (!makeFolder("AssetBundle")) return;
    std::string why;
    if (!eng::replaceFile(bundlePath_, bytes, why)) {
        eng::Log::error(logText::kWriteFailed + std::string("AssetBundle Write: ") + why);
        return;
    }
    // Recorded only once the file is in place. If it came earlier and the write failed,
    // wantsBundleFor would refuse the bundle this version still needs.
    engine_->store().setInt(key::kJsonVersionOnDevice, version);
}

std::unique_ptr<eng::AssetBundle> usableBundle(std::unique_ptr<eng::AssetBundle> bundle, std::string& why) {
    // A null bundle passes through with the loader's reason still in `why`; one that loaded
    // without pictures gets its own reason here.
    if (bundle && bundle->assets().empty()) {
        why = "it holds no picture that can be shown";
        bundle.reset();
    }
    return bundle;
}

std::unique_ptr<eng::AssetBundle> PromotionCache::loadBundle() {
    if (!hasBundle()) return nullptr;
    std::string why;
    auto loaded = usableBundle(eng::AssetBundle::fromFile(bundlePath_, &why), why);
    if (!loaded) discard(bundlePath_, "icon bundle", "cannot be loaded (" + why + ")");
    return loaded;
}

eng::BundleLoad PromotionCache::startLoadingBundle() {
    // The empty load counts as not started, which loadCachedBundle tests before waiting on it.
    if (!hasBundle()) return {};
    return eng::BundleLoad::fromFile(*engine_, bundlePath_);
}

std::unique_ptr<eng::AssetBundle> PromotionCache::keptBundle(eng::BundleLoad& load) {
    std::string why;
    // Called after the wait, so the outcome is judged, and an unusable file removed, only once the
    // worker is done with it.
    auto loaded = usableBundle(load.take(&why), why);
    if (!loaded) discard(bundlePath_, "icon bundle", "cannot be loaded (" + why + ")");
    return loaded;
}

} // namespace game
