// SPDX-License-Identifier: MIT
#include "engine/core/RunSettings.h"

#include <cstdlib>

namespace eng {

// Looks up a run setting as text or as a number, giving the caller's fallback when the key is
// missing.
std::string settingOr(const RunSettings& settings, const std::string& key, const std::string& fallback) {
    const auto it = settings.find(key);
    return it == settings.end() ? fallback : it->second;
}

double settingOr(const RunSettings& settings, const std::string& key, double fallback) {
    const auto it = settings.find(key);
    // An empty value would otherwise pass the end check below and read as 0.
    if (it == settings.end() || it->second.empty()) return fallback;
    char* end = nullptr;
    const double value = std::strtod(it->second.c_str(), &end);
    // The whole text must be used up: "12px" gives the fallback.
    return end && *end == '\0' ? value : fallback;
}

} // namespace eng
