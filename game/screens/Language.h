// SPDX-License-Identifier: MIT
// The language the player reads: the stored choice (key::kLanguage), else the system's
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG, as gettext reads them), shown from the catalogues the
// build makes of po/ (share/locale/<language>/LC_MESSAGES/archery.mo). Not a component:
// helpers the scenes and the settings call.
#pragma once

#include <iterator>
#include <string>
#include <string_view>

namespace eng {
class Engine;
class SettingsStore;
} // namespace eng

namespace game {

// The languages of the catalogues, by gettext's names; English, the language the texts are
// written in, first.
inline constexpr const char* kLanguages[] = {"en", "de", "fr", "es", "it", "pt_BR"};
inline constexpr int kLanguageCount = static_cast<int>(std::size(kLanguages));
// Each language's own name for itself, as a list of languages shows it (never translated: a
// player looks for their own language's name).
inline constexpr const char* kLanguageNames[] = {"English", "Deutsch",  "Français",
                                                 "Español", "Italiano", "Português (Brasil)"};
static_assert(std::size(kLanguageNames) == std::size(kLanguages), "a name for each language");
// The catalogues' name (<language>/LC_MESSAGES/archery.mo).
inline constexpr char kTextDomain[] = "archery";

// The stored choice: one of kLanguages, or empty for the system's (missing or unknown).
std::string storedLanguage(const eng::SettingsStore& store);
// Stores the choice (empty or not one of kLanguages: the system's).
void storeLanguage(eng::SettingsStore& store, std::string_view language);
// Shows the stored language at once (else the system's): every text on screen is drawn anew
// in it. Finds the catalogues the first time.
void applyLanguage(eng::Engine& engine);

} // namespace game
