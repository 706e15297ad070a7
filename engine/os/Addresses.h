// SPDX-License-Identifier: MIT
// Which addresses the game may hand to the device: https pages, mailto addresses and store
// addresses ("market://details?id=PACKAGE") whose package is a package name. Store packages
// come from a downloaded catalogue, so they are checked before they reach an opener.
#pragma once

#include <string>
#include <string_view>

namespace eng {

// Two or more dot-separated parts, each a letter followed by letters, digits or underscores;
// at most 255 characters in all.
bool isPackageName(std::string_view name);

// Empty when the address may be opened; else why not, for the log.
std::string addressRefusal(std::string_view address);

// The package of a "market://details?id=" address, or empty.
std::string_view marketPackage(std::string_view address);

} // namespace eng
