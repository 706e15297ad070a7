// SPDX-License-Identifier: MIT
// The promotion cache under <data directory>/Resources/: the catalogue (crosspromotion.json)
// and the icon bundle (crosspromotionbundle.zip) as last downloaded, and which catalogue
// version the cached bundle belongs to (stored as "JsonVersionOnDevice"). A file that cannot
// be used is removed with a log line, so the next opening online fetches it again; a failed
// write keeps what was cached and is logged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/RunSettings.h"
#include "engine/store/AssetBundle.h"
#include "game/promotion/PromotionCatalogue.h"

namespace eng {
class Engine;
}

namespace game {

// The bundle when it serves the grid: it loaded and holds a picture (a bundle of ours always
// does); else none, with why in `why`.
std::unique_ptr<eng::AssetBundle> usableBundle(std::unique_ptr<eng::AssetBundle> bundle, std::string& why);

class PromotionCache {
public:
    PromotionCache() = default;
    // The cache under engine's data directory, its version in engine's store.
    explicit PromotionCache(eng::Engine& engine);

    // The most a catalogue or a bundle may hold, downloaded or read back (run settings
    // "net.max_catalogue_bytes", "net.max_bundle_bytes").
    static std::size_t catalogueLimit(const eng::RunSettings& settings);
    static std::size_t bundleLimit(const eng::RunSettings& settings);
    // The longest a catalogue's or a bundle's download may take (run setting
    // "net.deadline_seconds"; else 60 s and 300 s).
    static double catalogueDeadline(const eng::RunSettings& settings);
    static double bundleDeadline(const eng::RunSettings& settings);

    const std::string& cataloguePath() const { return cataloguePath_; }
    const std::string& bundlePath() const { return bundlePath_; }
    bool hasCatalogue() const;
    bool hasBundle() const;

    // Mends, at the start of a run, what an earlier run that was killed or crashed may have
    // left: temporary files of cache writes it did not finish are removed, and a bundle
    // beside a catalogue newer than the bundle's recorded version (the catalogue is written
    // before its bundle is fetched) is removed, so the next opening online fetches the
    // catalogue's own. Each with a log line.
    void recover();

    // The cached catalogue, or none; one that cannot be read is removed (with a log line).
    std::optional<catalogue::Catalogue> catalogue();
    // Removes the cached catalogue, logging why it could not be used.
    void discardCatalogue(const std::string& why);
    // Makes the cache folder; false (logged with what) when it cannot be made.
    bool makeFolder(const char* what);
    // Replaces the cached catalogue with a downloaded one; false (logged) when the write fails,
    // which keeps the old one.
    bool writeCatalogue(std::string_view text);

    // The version rule: a catalogue newer than the one the cached bundle belongs to calls for
    // a new bundle.
    bool wantsBundleFor(std::int32_t version) const;
    // Removes the cached bundle, the old version's; false (logged) when it cannot be removed.
    bool removeBundle();
    // Writes a downloaded bundle and records the catalogue version it belongs to; nothing is
    // recorded when the write fails (logged).
    void saveBundle(std::string_view bytes, std::int32_t version);
    // The cached bundle, loaded; none when there is none or it cannot be loaded (then it is
    // removed, with a log line).
    std::unique_ptr<eng::AssetBundle> loadBundle();
    // The same on a worker (eng::BundleLoad): started here (not started when nothing is
    // cached), its outcome handed to keptBundle once it is done.
    eng::BundleLoad startLoadingBundle();
    std::unique_ptr<eng::AssetBundle> keptBundle(eng::BundleLoad& load);

private:
    eng::Engine* engine_ = nullptr;
    std::string cataloguePath_;
    std::string bundlePath_;
};

} // namespace game
