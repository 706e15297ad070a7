// SPDX-License-Identifier: MIT
// Short messages to the player, as a phone's toast: a pill of text near the bottom of the
// window for about as long as a long toast, over everything, taking no input. A new toast
// replaces the one on screen.
#pragma once

#include <string>

namespace eng {
class Engine;
}

namespace sdk {

constexpr float kLongToastSeconds = 3.5f;

// Shown over engine's scenes, in the player's language (the platform notes the text as written).
void showToast(eng::Engine& engine, const std::string& text, float seconds = kLongToastSeconds);
// The same for a format with one placeholder (%s or %d) and what fills it ("Could not open %s").
void showToast(eng::Engine& engine, const std::string& format, const std::string& argument,
               float seconds = kLongToastSeconds);

} // namespace sdk
