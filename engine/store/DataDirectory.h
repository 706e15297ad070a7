// SPDX-License-Identifier: MIT
// Where the player's own files (settings, records) live on this machine.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace eng {

// $XDG_DATA_HOME/<appName>, else $HOME/.local/share/<appName>, else the same under the home
// of the user's account (the passwd entry); none when there is no home at all, rather than a
// folder that depends on where the game was started. Only names the directory; the settings
// store creates it when it first opens.
std::optional<std::filesystem::path> defaultDataDirectory(std::string_view appName);
// Where the app keeps what it can make again (XDG_CACHE_HOME/<app>, else ~/.cache/<app>).
std::optional<std::filesystem::path> defaultCacheDirectory(std::string_view appName);
// The same with the account's home given (none: the account has none).
std::optional<std::filesystem::path> dataDirectoryFor(std::string_view appName,
                                                      const std::optional<std::filesystem::path>& accountHome);

} // namespace eng
