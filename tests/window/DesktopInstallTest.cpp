// SPDX-License-Identifier: MIT
// The game as a desktop installs it: the launcher entry and app metadata (as this build makes
// them: at the game's version, and with the catalogues' translations) pass the desktop's own
// validators, and `cmake --install` into a staging folder gives a game that finds its installed
// assets from any working directory, with its catalogues under share/locale.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/window/WindowFixture.h"

namespace testing_window {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = ARCHERY_SOURCE_DIR;
const fs::path kDesktopFile = kSource / "assets/desktop/archery.desktop";
const fs::path kBuild = ARCHERY_BUILD_DIR;
const fs::path kMetainfo = kBuild / "io.github.archery.Archery.metainfo.xml";
const fs::path kTranslatedDesktopFile = kBuild / "desktop/archery.desktop";
const fs::path kTranslatedMetainfo = kBuild / "desktop/io.github.archery.Archery.metainfo.xml";

struct Validator {
    const char* tool;
    std::vector<std::string> args; // before the file
    fs::path file;
};

class DesktopFileTest : public ::testing::TestWithParam<Validator> {};

// The files below as the test names them: as written, and as the build translates them.
const char* const kValidatedNames[] = {"LauncherEntry", "AppMetadata", "TranslatedLauncherEntry",
                                       "TranslatedAppMetadata"};

TEST_P(DesktopFileTest, PassesItsValidator) {
    const Validator& v = GetParam();
    const fs::path tool = onPath(v.tool);
    // A missing tool skips the test, while a missing file below fails it.
    if (tool.empty()) GTEST_SKIP() << v.tool << " is not installed (tools/setup.sh installs it)";
    ASSERT_TRUE(fs::exists(v.file)) << v.file << " is missing: the install needs it";
    TempDir scratch;
    ChildSpec spec{{tool.string()}, {}, {}, scratch.path() / "out.txt"};
    // The order matters: program, options, then file, as in "appstreamcli validate --no-net"
    // followed by the metainfo path.
    spec.args.insert(spec.args.end(), v.args.begin(), v.args.end());
    spec.args.push_back(v.file.string());
    // A validator killed at the time limit gives no exit code, which also differs from 0.
    EXPECT_EQ(runToEnd(spec), 0) << readFile(spec.output);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DesktopFileTest,
    ::testing::Values(Validator{"desktop-file-validate", {}, kDesktopFile},
                      Validator{"appstreamcli", {"validate", "--pedantic", "--no-net"}, kMetainfo},
                      Validator{"desktop-file-validate", {}, kTranslatedDesktopFile},
                      Validator{"appstreamcli", {"validate", "--pedantic", "--no-net"}, kTranslatedMetainfo}),
    [](const auto& info) { return std::string(kValidatedNames[info.index]); });

// The newest release the app metadata lists is this build's version (CMake's project version,
// which --version prints too), with its date.
TEST(DesktopFileTest, TheNewestReleaseIsTheGamesVersion) {
    const std::string metainfo = readFile(kMetainfo);
    const std::size_t releases = metainfo.find("<releases>");
    ASSERT_NE(releases, std::string::npos) << metainfo;
    const std::string first = "<release version=\"" ARCHERY_VERSION "\" date=\"";
    EXPECT_EQ(metainfo.find("<release ", releases), metainfo.find(first, releases)) << metainfo;
}

// The width and height a PNG's header gives, or 0x0 when the file is no PNG.
std::pair<std::uint32_t, std::uint32_t> pngSize(const fs::path& file) {
    const std::string bytes = readFile(file);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    const auto word = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {word(16), word(20)};
}

// Each screenshot the app metadata shows is one kept in the repository (tools/make-screenshots.sh
// makes them), at the size the metadata says, and that is the game's 1280x720.
TEST(DesktopFileTest, EveryScreenshotIsKeptAtItsSize) {
    const std::string metainfo = readFile(kMetainfo);
    const std::regex image(R"re(<image type="source" width="(\d+)" height="(\d+)">[^<]*/([^/<]+)</image>)re");
    int shown = 0;
    for (std::sregex_iterator it(metainfo.begin(), metainfo.end(), image), end; it != end; ++it, ++shown) {
        const fs::path file = kSource / "assets/desktop/screenshots" / (*it)[3].str();
        SCOPED_TRACE(file.string());
        ASSERT_TRUE(fs::exists(file));
        const auto [width, height] = pngSize(file);
        EXPECT_EQ(std::to_string(width) + "x" + std::to_string(height), (*it)[1].str() + "x" + (*it)[2].str());
        EXPECT_EQ(width, 1280u);
        EXPECT_EQ(height, 720u);
    }
    EXPECT_GT(shown, 0) << "no screenshot in " << kMetainfo;
}

// Every file of a source folder, as the install should have copied it.
std::vector<fs::path> filesUnder(const fs::path& dir) {
    std::vector<fs::path> out;
    // A folder the source tree lacks gives an empty list, so its row in the copies below compares
    // nothing.
    if (!fs::is_directory(dir)) return out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out.push_back(fs::relative(e.path(), dir));
    return out;
}

TEST(InstallTest, TheInstalledGameFindsItsOwnAssetsFromAnyFolder) {
    TempDir stage;
    const fs::path prefix = stage.path() / "usr";
    ChildSpec install{{ARCHERY_CMAKE, "--install", ARCHERY_BUILD_DIR, "--prefix", "/usr"},
                      {{"DESTDIR", stage.path().string()}},
                      {},
                      stage.path() / "install.txt"};
    ASSERT_EQ(runToEnd(install), 0) << readFile(install.output);

    EXPECT_TRUE(fs::exists(prefix / "bin/archery"));
    // Every module the game loads, where the installed game looks for them.
    std::istringstream modules(ARCHERY_MODULE_FILES);
    for (std::string module; std::getline(modules, module, ':');)
        EXPECT_TRUE(fs::exists(prefix / "lib/archery" / fs::path(module).filename())) << module;
    const std::pair<fs::path, fs::path> copies[] = {
        {kSource / "assets/sprites", prefix / "share/archery/assets/sprites"},
        {kSource / "assets/sounds", prefix / "share/archery/assets/sounds"},
        {kSource / "assets/video", prefix / "share/archery/assets/video"},
        {kSource / "assets/icons/hicolor", prefix / "share/icons/hicolor"},
    };
    for (const auto& [from, to] : copies)
        for (const auto& file : filesUnder(from)) EXPECT_TRUE(fs::exists(to / file)) << to / file;
    const std::pair<fs::path, fs::path> singles[] = {
        {kDesktopFile, prefix / "share/applications/archery.desktop"},
        {kMetainfo, prefix / "share/metainfo/io.github.archery.Archery.metainfo.xml"},
        {kSource / "assets/icons/archery.svg", prefix / "share/icons/hicolor/scalable/apps/archery.svg"},
        {kSource / "docs/archery.6", prefix / "share/man/man6/archery.6"},
        {kSource / "assets/shell/archery.bash", prefix / "share/bash-completion/completions/archery"},
        {kSource / "assets/shell/_archery", prefix / "share/zsh/site-functions/_archery"},
    };
    for (const auto& [from, to] : singles) {
        if (fs::exists(from)) {
            EXPECT_TRUE(fs::exists(to)) << to;
        }
    }
    // The catalogues where gettext looks, and the desktop's summaries in every language.
    const std::string entry = readFile(prefix / "share/applications/archery.desktop");
    const std::string metainfo = readFile(prefix / "share/metainfo/io.github.archery.Archery.metainfo.xml");
    for (const std::string language : {"de", "fr", "es", "it", "pt_BR"}) {
        EXPECT_TRUE(fs::exists(prefix / "share/locale" / language / "LC_MESSAGES/archery.mo")) << language;
        EXPECT_NE(entry.find("\nComment[" + language + "]="), std::string::npos) << language << "\n" << entry;
        EXPECT_NE(metainfo.find("<summary xml:lang=\"" + language + "\">"), std::string::npos) << language;
    }

    // Run from a folder of its own, far from both the install and the source tree.
    const fs::path elsewhere = stage.path() / "elsewhere";
    fs::create_directories(elsewhere);
    ChildSpec run{{(prefix / "bin/archery").string(), "--headless", "--size", "640x360", "--screenshot", "shot.png",
                   "--screenshot-frame", "5", "--trace", "trace.jsonl", "--data-dir", "data"},
                  {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
                  elsewhere,
                  stage.path() / "run.txt"};
    ASSERT_EQ(runToEnd(run), 0) << readFile(run.output);
    EXPECT_GT(fs::file_size(elsewhere / "shot.png"), 0u);
    const std::string trace = readFile(elsewhere / "trace.jsonl");
    const std::string installedAssets = fs::weakly_canonical(prefix / "share/archery/assets").string();
    EXPECT_NE(trace.find("\"log\":\"assets from " + installedAssets + "\""), std::string::npos) << trace;
}

} // namespace
} // namespace testing_window
