// SPDX-License-Identifier: MIT
// The player's language and the catalogues: which language the environment names, as gettext
// reads it; texts translated from real .mo files (made by msgfmt), formats filled after their
// translation; a text the catalogue lacks shows as written and is told apart from one
// translated to the same words; two engines in two languages side by side; and the process's
// own locale left as it was, so numbers and the C library's messages in the log never change.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/os/AssetRoot.h"
#include "engine/os/Translations.h"
#include "tests/window/WindowFixture.h"

namespace testing_window {
namespace {

namespace fs = std::filesystem;

// These tests choose a language from environment variables, fill placeholders, and look texts up
// in catalogues built on the spot. The fixture writes .po files, has msgfmt compile them into a
// temporary locale folder, and hands out eng::Translations objects set to one language. The
// language list is shared by the choice of language, the objects and the search for the catalogue
// folder. It names more languages than the fixture has catalogues for, which gives the tests a
// known language with no texts.
const std::vector<std::string> kLanguages = {"en", "de", "fr", "pt_BR"};

// LC_ALL goes before LC_MESSAGES and that before LANG; LANGUAGE goes before them all unless the
// locale is exactly C or POSIX. Codeset and modifier are cut, then the country if the whole name
// is not in the list: "fr_CA.UTF-8" becomes "fr_CA", then "fr". "pt_PT" comes down to "pt", which
// the list lacks, so English is left. A LANGUAGE that names no listed language also ends in
// English and does not fall back to LANG.
TEST(SystemLanguage, FollowsTheEnvironmentAsGettextDoes) {
    const struct {
        const char* name;
        std::map<std::string, std::string> environment;
        const char* language;
    } cases[] = {
        {"nothing set", {}, "en"},
        {"LANG alone, codeset cut", {{"LANG", "de_DE.UTF-8"}}, "de"},
        {"a country the catalogues lack falls to its language", {{"LANG", "fr_CA.UTF-8"}}, "fr"},
        {"a whole name wins", {{"LANG", "pt_BR.UTF-8"}}, "pt_BR"},
        {"another Portuguese is not Brazil's", {{"LANG", "pt_PT.UTF-8"}}, "en"},
        {"a modifier cut", {{"LANG", "de_DE@euro"}}, "de"},
        {"LC_MESSAGES over LANG", {{"LANG", "fr_FR.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, "de"},
        {"LC_ALL over LC_MESSAGES", {{"LC_ALL", "pt_BR.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, "pt_BR"},
        {"LANGUAGE over the locale", {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "fr"}}, "fr"},
        {"LANGUAGE's first language the catalogues have",
         {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "sv:nl:pt_BR:de"}},
         "pt_BR"},
        {"LANGUAGE naming none of them", {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "sv:nl"}}, "en"},
        {"LANGUAGE ignored under C", {{"LANG", "C"}, {"LANGUAGE", "de"}}, "en"},
        {"LANGUAGE ignored under POSIX", {{"LC_ALL", "POSIX"}, {"LANGUAGE", "de"}}, "en"},
        {"C.UTF-8 is not C", {{"LANG", "C.UTF-8"}, {"LANGUAGE", "de"}}, "de"},
        {"English named", {{"LANG", "en_GB.UTF-8"}}, "en"},
    };
    for (const auto& c : cases) {
        // Stands in for getenv, with null for a variable that is not set. The pointer leads into
        // the case's own map, so it stays valid during the call.
        const auto environment = [&](const char* name) -> const char* {
            const auto it = c.environment.find(name);
            return it == c.environment.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(eng::Translations::systemLanguage(kLanguages, environment), c.language) << c.name;
    }
}

// The first %d or %s takes the argument as text, whatever its letter, and a later one stays as
// written. In "100% sure, %d left" the first % is followed by a blank and is kept, so the 2 goes
// to %d. In "%d%%" the 40 fills %d and the doubled sign then shrinks to one, giving "40%".
TEST(FillFormat, PutsTheArgumentAtItsPlaceholder) {
    const struct {
        const char* format;
        const char* argument;
        const char* filled;
    } cases[] = {
        {"Score : %d", "120", "Score : 120"},
        {"Konnte %s nicht öffnen", "die Mail-App", "Konnte die Mail-App nicht öffnen"},
        {"Reward in %d s", "3", "Reward in 3 s"},
        {"100% sure, %d left", "2", "100% sure, 2 left"}, // a lone % is no placeholder
        {"no placeholder", "7", "no placeholder"},
        {"ends in %", "7", "ends in %"},
        {"%s%s", "a", "a%s"},  // one placeholder only
        {"%d%%", "40", "40%"}, // a doubled % is a per cent sign, as printf has it
        {"%d %%", "40", "40 %"},
    };
    for (const auto& c : cases) EXPECT_EQ(eng::Translations::fill(c.format, c.argument), c.filled) << c.format;
}

// Every test gets its own folder with a German and a French catalogue. pt_BR is in the language
// list but has no file here.
class TranslationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::setStderrEnabled(false);
        // "Archery" is translated to itself on purpose, so that has() can be told from a mere
        // comparison of texts. The French catalogue below leaves out "the mail app", which lets a
        // lookup that strays into the German one show.
        catalogue("de", {{"Play", "Spielen"},
                         {"Score : %d", "Punkte: %d"},
                         {"the mail app", "die Mail-App"},
                         {"Could not open %s", "Konnte %s nicht öffnen"},
                         {"Menu", "Menü"},
                         {"Archery", "Archery"}});
        catalogue("fr", {{"Play", "Jouer"}, {"Score : %d", "Score : %d"}, {"Menu", "Menu"}});
    }
    void TearDown() override { eng::Log::setStderrEnabled(true); }

    // A catalogue made by msgfmt, as the build makes the game's.
    void catalogue(const std::string& language, const std::map<std::string, std::string>& texts) {
        // The layout gettext expects: locale folder, language, LC_MESSAGES, then a file named
        // after the domain, here "test".
        const fs::path folder = dir.path() / "locale" / language / "LC_MESSAGES";
        fs::create_directories(folder);
        const fs::path po = dir.path() / (language + ".po");
        std::ofstream out(po);
        // The entry with the empty msgid is the header of a .po file; its charset declares the
        // umlauts in the texts as UTF-8.
        out << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
        // The texts are written without escaping, so those given to this method must hold no
        // double quote, backslash or line break.
        for (const auto& [id, text] : texts) out << "msgid \"" << id << "\"\nmsgstr \"" << text << "\"\n\n";
        // msgfmt is another program and sees only what has reached the file, so the stream is
        // closed before it runs.
        out.close();
        const std::string command =
            "msgfmt --check -o '" + (folder / "test.mo").string() + "' '" + po.string() + "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    eng::Translations translations(const std::string& language) {
        eng::Translations t;
        // The catalogues and the list of languages are set first, so that the language asked for
        // can be matched against them.
        t.setCatalogues(dir.path() / "locale", "test", kLanguages);
        t.setLanguage(language);
        return t;
    }

    TempDir dir;
};

TEST_F(TranslationsTest, TextsAndFormatsComeFromTheCatalogueOfTheLanguageShown) {
    const eng::Translations de = translations("de");
    EXPECT_EQ(de.language(), "de");
    EXPECT_EQ(de.translate("Play"), "Spielen");
    // The format is looked up with its placeholder still in it: "Score : %d" gives "Punkte: %d",
    // and only then does 40 go in. Filling first would ask for "Score : 40", which no catalogue
    // has.
    EXPECT_EQ(de.translateFormat("Score : %d", "40"), "Punkte: 40");
    // The argument is translated too when the catalogue has it (what a link opens).
    EXPECT_EQ(de.translateFormat("Could not open %s", "the mail app"), "Konnte die Mail-App nicht öffnen");
    // An argument the catalogue lacks goes into the translated format unchanged.
    EXPECT_EQ(de.translateFormat("Could not open %s", "somewhere else"), "Konnte somewhere else nicht öffnen");
    // English is the texts' own language: nothing to look up.
    const eng::Translations en = translations("en");
    EXPECT_EQ(en.translate("Play"), "Play");
    EXPECT_TRUE(en.has("anything at all"));
}

TEST_F(TranslationsTest, AMissingTextShowsAsWrittenAndIsToldFromOneTranslatedAlike) {
    const eng::Translations de = translations("de");
    EXPECT_EQ(de.translate("Not in the catalogue"), "Not in the catalogue");
    EXPECT_FALSE(de.has("Not in the catalogue"));
    // translate() returns the same word here as it would for a missing text, so only has() can
    // tell the two apart.
    EXPECT_TRUE(de.has("Archery")) << "translated to the same word";
    EXPECT_TRUE(de.has("Menu"));
    // A language without a catalogue has none of them.
    const eng::Translations pt = translations("pt_BR");
    EXPECT_EQ(pt.translate("Play"), "Play");
    EXPECT_FALSE(pt.has("Play"));
}

TEST_F(TranslationsTest, TwoEnginesInTwoLanguagesEachReadTheirOwn) {
    const eng::Translations de = translations("de");
    const eng::Translations fr = translations("fr");
    // The two objects are asked in turn, several times over, so a language kept in state they
    // share would show as the other's word.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(de.translate("Play"), "Spielen") << round;
        EXPECT_EQ(fr.translate("Play"), "Jouer") << round;
        EXPECT_FALSE(fr.has("the mail app")) << round;
        EXPECT_TRUE(de.has("the mail app")) << round;
    }
}

TEST_F(TranslationsTest, AChangeOfLanguageShowsAtOnceAndAnUnknownOneIsTheSystems) {
    eng::Translations t = translations("de");
    // The version is what tells a user of the texts to draw them again: it must grow with a real
    // change and stay put when the same language is set once more.
    const auto before = t.version();
    t.setLanguage("de");
    EXPECT_EQ(t.version(), before) << "the same language: nothing to redraw";
    t.setLanguage("fr");
    EXPECT_GT(t.version(), before);
    EXPECT_EQ(t.translate("Play"), "Jouer");
    // The machine running the test may have any language, so the expected one is worked out from
    // its real environment. Both the unknown "xx" and the empty name must lead to it.
    const std::string system =
        eng::Translations::systemLanguage(kLanguages, [](const char* n) { return std::getenv(n); });
    t.setLanguage("xx");
    EXPECT_EQ(t.language(), system);
    t.setLanguage("");
    EXPECT_EQ(t.language(), system);
}

TEST_F(TranslationsTest, TheProcesssLocaleAndEnvironmentStayAsTheyWere) {
    // With a null locale setlocale only asks and changes nothing. The answer is copied into a
    // string, since a later call may overwrite the library's own buffer.
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    const std::string error = std::strerror(ENOENT);
    const char* language = std::getenv("LANGUAGE");
    const std::string started = language ? language : "";
    const eng::Translations de = translations("de");
    ASSERT_EQ(de.translate("Play"), "Spielen");
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), locale);
    // Read afresh, because a change of the environment could leave the earlier pointer stale. An
    // unset variable is compared as an empty text.
    language = std::getenv("LANGUAGE");
    EXPECT_EQ(language ? language : "", started) << "programs the game starts see LANGUAGE as it was";
    EXPECT_EQ(std::strerror(ENOENT), error) << "the C library's own messages stay as they were";
    char number[16];
    // Under a German number format this would give "1,25", so the point shows that the numeric
    // locale was not switched.
    std::snprintf(number, sizeof number, "%.2f", 1.25);
    EXPECT_STREQ(number, "1.25");
}

TEST_F(TranslationsTest, TheCataloguesAreFoundBesideTheExecutableElseInTheBuild) {
    const fs::path bin = dir.path() / "prefix" / "bin";
    fs::create_directories(bin);
    const fs::path build = dir.path() / "locale";
    // Nothing is installed under the prefix yet, so the build's folder is the one found.
    EXPECT_EQ(eng::findCatalogueRoot(bin, build, "test", kLanguages), fs::weakly_canonical(build));
    const fs::path installed = dir.path() / "prefix" / "share" / "locale" / "fr" / "LC_MESSAGES";
    fs::create_directories(installed);
    EXPECT_EQ(eng::findCatalogueRoot(bin, build, "test", kLanguages), fs::weakly_canonical(build))
        << "a folder without this game's catalogue is passed over";
    // One language's catalogue is enough to make the installed folder count, and from then on it
    // wins over the build's, although that one holds more.
    fs::copy_file(build / "fr" / "LC_MESSAGES" / "test.mo", installed / "test.mo");
    EXPECT_EQ(eng::findCatalogueRoot(bin, build, "test", kLanguages),
              fs::weakly_canonical(dir.path() / "prefix" / "share" / "locale"));
    // The capture starts only here, so the single line counted below comes from the search that
    // finds neither folder.
    eng::LogCapture log;
    EXPECT_EQ(eng::findCatalogueRoot(dir.path() / "nowhere", dir.path() / "none", "test", kLanguages), fs::path());
    EXPECT_EQ(log.lines.size(), 1u);
}

} // namespace
} // namespace testing_window
