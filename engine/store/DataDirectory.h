// Where the player's own files (settings, records) live on this machine.
#pragma once

#include <filesystem>
#include <string_view>

namespace eng {

// $XDG_DATA_HOME/<appName>, else $HOME/.local/share/<appName>, else ./<appName>-data.
// Only names the directory; the settings store creates it when it first opens.
std::filesystem::path defaultDataDirectory(std::string_view appName);

} // namespace eng
