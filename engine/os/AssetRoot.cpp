// SPDX-License-Identifier: MIT
#include "engine/os/AssetRoot.h"

#include <string>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

namespace eng {

namespace {

bool holdsSprites(const std::filesystem::path& dir) {
    std::error_code ec;
    // Relative paths are turned down because they would resolve against the working directory.
    return !dir.empty() && dir.is_absolute() && std::filesystem::is_directory(dir / "sprites", ec);
}

} // namespace

std::filesystem::path findAssetRoot(const std::filesystem::path& executableDir,
                                    const std::filesystem::path& sourceAssets) {
    std::vector<std::filesystem::path> candidates;
    if (!executableDir.empty()) candidates.push_back(executableDir / ".." / "share" / "archery" / "assets");
    if (!sourceAssets.empty()) candidates.push_back(sourceAssets);
    std::string looked;
    for (const auto& dir : candidates) {
        if (holdsSprites(dir)) {
            std::error_code ec;
            const auto tidy = std::filesystem::weakly_canonical(dir, ec);
            return ec ? dir.lexically_normal() : tidy;
        }
        looked += (looked.empty() ? "" : ", ") + dir.lexically_normal().string();
    }
    Log::error("no game assets found (looked in: " + (looked.empty() ? std::string("nowhere") : looked) +
               "); the game shows no pictures and plays no sounds");
    return {};
}

std::filesystem::path findCatalogueRoot(const std::filesystem::path& executableDir,
                                        const std::filesystem::path& buildLocale, const std::string& domain,
                                        const std::vector<std::string>& languages) {
    std::vector<std::filesystem::path> candidates;
    if (!executableDir.empty()) candidates.push_back(executableDir / ".." / "share" / "locale");
    if (!buildLocale.empty()) candidates.push_back(buildLocale);
    for (const auto& dir : candidates) {
        std::error_code ec;
        for (const auto& language : languages) {
            if (!dir.is_absolute() ||
                !std::filesystem::is_regular_file(dir / language / "LC_MESSAGES" / (domain + ".mo"), ec))
                continue;
            const auto tidy = std::filesystem::weakly_canonical(dir, ec);
            return ec ? dir.lexically_normal() : tidy;
        }
    }
    Log::warning("no message catalogues found for " + domain + ": the game shows its texts in English");
    return {};
}

std::filesystem::path findCatalogueRoot(const std::string& domain, const std::vector<std::string>& languages) {
    std::error_code ec;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    return findCatalogueRoot(ec ? std::filesystem::path() : executable.parent_path(), ARCHERY_BUILD_LOCALE, domain,
                             languages);
}

std::filesystem::path findAssetRoot() {
    std::error_code ec;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    // A failed link read passes an empty folder, which drops the install candidate.
    return findAssetRoot(ec ? std::filesystem::path() : executable.parent_path(), ARCHERY_SOURCE_ASSETS);
}

} // namespace eng
