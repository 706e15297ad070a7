// SPDX-License-Identifier: MIT
// Where the game's pictures and sounds are at run time: beside the installed executable, else
// the source tree the build came from. Never the working directory, so the game starts the
// same from any folder and a stray "assets" folder there is not picked up.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace eng {

// The first of <executable's folder>/../share/archery/assets and the source tree's assets
// folder that holds a sprites/ folder. Empty, with one log line naming where it looked, when
// neither does.
std::filesystem::path findAssetRoot();

// The same search from a given executable folder and source assets folder (empty: none).
std::filesystem::path findAssetRoot(const std::filesystem::path& executableDir,
                                    const std::filesystem::path& sourceAssets);

// Where the message catalogues are (<folder>/<language>/LC_MESSAGES/<domain>.mo): the first of
// <executable's folder>/../share/locale and the build's locale folder that holds one for any of
// the languages. Empty, with one log line, when neither does: the texts show as written.
std::filesystem::path findCatalogueRoot(const std::string& domain, const std::vector<std::string>& languages);

// The same search from a given executable folder and build locale folder (empty: none).
std::filesystem::path findCatalogueRoot(const std::filesystem::path& executableDir,
                                        const std::filesystem::path& buildLocale, const std::string& domain,
                                        const std::vector<std::string>& languages);

} // namespace eng
