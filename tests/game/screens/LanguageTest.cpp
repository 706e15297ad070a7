// SPDX-License-Identifier: MIT
// The stored language: each language of the catalogues read back as stored, anything else the
// system's, and applying it shows the stored one over the environment's (and the system's
// again once the choice is cleared).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/Names.h"
#include "game/screens/Language.h"

namespace {

// Stores a language in a fresh engine's settings and reads it back, then checks what applying it
// does to the translations. Storing and applying are separate steps, so the second test calls
// applyLanguage after each change of the stored choice before it looks at the translations.
TEST(Language, EachLanguageIsReadBackAsStoredAndAnythingElseIsTheSystems) {
    eng::Engine engine;
    auto& store = engine.store();
    EXPECT_EQ(game::storedLanguage(store), "") << "missing: the system's";
    for (const char* language : game::kLanguages) {
        game::storeLanguage(store, language);
        EXPECT_EQ(game::storedLanguage(store), language);
    }
    // The first of these finds the last catalogue language still stored, so a refused code has to
    // undo the earlier choice, not leave it standing. Matching is exact: neither EN nor de_DE
    // passes for a catalogue language.
    for (const char* other : {"", "pt", "sv", "EN", "de_DE"}) {
        game::storeLanguage(store, other);
        EXPECT_EQ(game::storedLanguage(store), "") << other;
    }
    // Written as raw numbers, past storeLanguage: a value below the languages or above their count
    // must read as no choice.
    for (const int stored : {-1, 0, game::kLanguageCount + 1, 99}) {
        store.setInt(game::key::kLanguage, stored);
        EXPECT_EQ(game::storedLanguage(store), "") << stored;
    }
}

TEST(Language, TheStoredLanguageWinsOverTheEnvironmentsUntilCleared) {
    eng::Log::setStderrEnabled(false);
    eng::Engine engine;
    // Nothing is stored yet, so this yields the machine's own language, the baseline for the last
    // check.
    game::applyLanguage(engine);
    const std::string system = engine.translations().language();
    ASSERT_FALSE(engine.translations().folder().empty()) << "the build's catalogues were not found";
    // Must differ from the baseline, or the switch could not be seen: an Italian system gets fr,
    // any other it.
    const char* chosen = system == "it" ? "fr" : "it";
    game::storeLanguage(engine.store(), chosen);
    // Taken after storing, so the rise checked below spans only the applyLanguage call.
    const auto before = engine.translations().version();
    game::applyLanguage(engine);
    EXPECT_EQ(engine.translations().language(), chosen);
    EXPECT_GT(engine.translations().version(), before) << "what is on screen is drawn anew";
    // The std::string makes this compare text; two bare char pointers would compare addresses.
    EXPECT_EQ(engine.translations().translate("Settings"), chosen == std::string("it") ? "Impostazioni" : "Réglages");
    game::storeLanguage(engine.store(), "");
    game::applyLanguage(engine);
    EXPECT_EQ(engine.translations().language(), system);
    eng::Log::setStderrEnabled(true);
}

} // namespace
