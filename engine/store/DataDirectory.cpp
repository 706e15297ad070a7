#include "engine/store/DataDirectory.h"

#include <cstdlib>
#include <string>

namespace eng {

namespace {

// An unset and an empty variable mean the same: not configured.
const char* envOrNull(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

} // namespace

std::filesystem::path defaultDataDirectory(std::string_view appName) {
    // The XDG base directory rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = envOrNull("XDG_DATA_HOME"); xdg && std::filesystem::path(xdg).is_absolute()) {
        return std::filesystem::path(xdg) / appName;
    }
    if (const char* home = envOrNull("HOME")) return std::filesystem::path(home) / ".local" / "share" / appName;
    return std::filesystem::path(".") / (std::string(appName) + "-data");
}

} // namespace eng
