// SPDX-License-Identifier: MIT
// Run settings: the fixed values of a build (ad identifiers, addresses, titles, package
// identifiers), each with a compiled-in default at its point of use and overridable per run
// with --set KEY=VALUE. Not the player's settings store.
#pragma once

#include <map>
#include <string>

namespace eng {

using RunSettings = std::map<std::string, std::string>;

// The value under key, or fallback when it is not set.
std::string settingOr(const RunSettings& settings, const std::string& key, const std::string& fallback);
// The number under key, or fallback when it is not set or not a number.
double settingOr(const RunSettings& settings, const std::string& key, double fallback);

} // namespace eng
