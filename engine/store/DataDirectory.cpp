#include "engine/store/DataDirectory.h"

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace eng {

namespace {

// An unset and an empty variable mean the same: not configured.
const char* envOrNull(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

} // namespace

std::optional<std::filesystem::path> dataDirectoryFor(std::string_view appName,
                                                      const std::optional<std::filesystem::path>& accountHome) {
    // The XDG base directory rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = envOrNull("XDG_DATA_HOME"); xdg && std::filesystem::path(xdg).is_absolute()) {
        return std::filesystem::path(xdg) / appName;
    }
    std::optional<std::filesystem::path> home;
    if (const char* fromEnv = envOrNull("HOME"))
        home = fromEnv;
    else if (accountHome && accountHome->is_absolute())
        home = accountHome;
    if (!home) return std::nullopt;
    return *home / ".local" / "share" / appName;
}

std::optional<std::filesystem::path> defaultDataDirectory(std::string_view appName) {
    std::optional<std::filesystem::path> accountHome;
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir)
        accountHome = found->pw_dir;
    return dataDirectoryFor(appName, accountHome);
}

} // namespace eng
