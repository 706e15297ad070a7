// SPDX-License-Identifier: MIT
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

// An XDG base folder: the variable when it is absolute (the rules say a relative one is invalid
// and must be ignored), else the home's default place for it.
std::optional<std::filesystem::path> baseFolderFor(std::string_view appName, const char* variable,
                                                   const std::filesystem::path& underHome,
                                                   const std::optional<std::filesystem::path>& accountHome) {
    if (const char* xdg = envOrNull(variable); xdg && std::filesystem::path(xdg).is_absolute()) {
        return std::filesystem::path(xdg) / appName;
    }
    std::optional<std::filesystem::path> home;
    if (const char* fromEnv = envOrNull("HOME"))
        home = fromEnv;
    else if (accountHome && accountHome->is_absolute())
        home = accountHome;
    if (!home) return std::nullopt;
    return *home / underHome / appName;
}

std::optional<std::filesystem::path> accountHome() {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir)
        return std::filesystem::path(found->pw_dir);
    return std::nullopt;
}

} // namespace

std::optional<std::filesystem::path> dataDirectoryFor(std::string_view appName,
                                                      const std::optional<std::filesystem::path>& accountHome) {
    return baseFolderFor(appName, "XDG_DATA_HOME", std::filesystem::path(".local") / "share", accountHome);
}

std::optional<std::filesystem::path> defaultDataDirectory(std::string_view appName) {
    return dataDirectoryFor(appName, accountHome());
}

std::optional<std::filesystem::path> defaultCacheDirectory(std::string_view appName) {
    return baseFolderFor(appName, "XDG_CACHE_HOME", ".cache", accountHome());
}

} // namespace eng
