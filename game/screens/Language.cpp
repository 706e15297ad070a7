// SPDX-License-Identifier: MIT
#include "game/screens/Language.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/os/AssetRoot.h"
#include "engine/store/SettingsStore.h"
#include "game/Names.h"

namespace game {

// The store keeps integers: the choice is kept as its place in kLanguages plus one, and a
// missing key (0) is the system's language.
std::string storedLanguage(const eng::SettingsStore& store) {
    const int stored = store.getInt(key::kLanguage);
    return stored >= 1 && stored <= kLanguageCount ? kLanguages[stored - 1] : "";
}

void storeLanguage(eng::SettingsStore& store, std::string_view language) {
    const auto* at = std::find(std::begin(kLanguages), std::end(kLanguages), language);
    store.setInt(key::kLanguage, at == std::end(kLanguages) ? 0 : static_cast<int>(at - std::begin(kLanguages)) + 1);
}

void applyLanguage(eng::Engine& engine) {
    eng::Translations& translations = engine.translations();
    if (translations.languages().empty()) {
        const std::vector<std::string> languages(std::begin(kLanguages), std::end(kLanguages));
        translations.setCatalogues(eng::findCatalogueRoot(kTextDomain, languages), kTextDomain, languages);
    }
    translations.setLanguage(storedLanguage(engine.store()));
}

} // namespace game
