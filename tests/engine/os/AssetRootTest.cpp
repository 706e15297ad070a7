// SPDX-License-Identifier: MIT
// Finding the assets: the installed folder beside the executable wins over the source tree's,
// a folder counts only with sprites/ in it, the working directory is never looked at, and
// finding none is said once and gives an empty path.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/os/AssetRoot.h"
#include "tests/window/WindowFixture.h"

namespace testing_window {
namespace {

namespace fs = std::filesystem;

class AssetRootTest : public ::testing::Test {
protected:
    void SetUp() override { eng::Log::setStderrEnabled(false); }
    void TearDown() override { eng::Log::setStderrEnabled(true); }

    // A folder with sprites/ in it at root/relative.
    fs::path assets(const fs::path& relative) {
        fs::create_directories(dir.path() / relative / "sprites");
        return fs::weakly_canonical(dir.path() / relative);
    }
    TempDir dir;
};

TEST_F(AssetRootTest, InstalledBesideTheExecutableWinsOverTheSourceTree) {
    const fs::path bin = dir.path() / "prefix" / "bin";
    fs::create_directories(bin);
    const fs::path source = assets("src/assets");
    EXPECT_EQ(eng::findAssetRoot(bin, source), source) << "nothing installed yet";
    const fs::path installed = assets("prefix/share/archery/assets");
    EXPECT_EQ(eng::findAssetRoot(bin, source), installed);
}

TEST_F(AssetRootTest, AFolderWithoutSpritesIsPassedOver) {
    const fs::path bin = dir.path() / "prefix" / "bin";
    fs::create_directories(dir.path() / "prefix/share/archery/assets/sounds");
    fs::create_directories(bin);
    const fs::path source = assets("src/assets");
    EXPECT_EQ(eng::findAssetRoot(bin, source), source);
}

TEST_F(AssetRootTest, NoneFoundIsLoggedOnceAndEmpty) {
    eng::LogCapture log;
    const fs::path bin = dir.path() / "bin";
    EXPECT_EQ(eng::findAssetRoot(bin, dir.path() / "nowhere"), fs::path());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("no game assets found"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find((dir.path() / "nowhere").string()), std::string::npos) << log.lines[0];
}

TEST_F(AssetRootTest, TheWorkingDirectoryIsNeverLookedAt) {
    assets("assets");
    assets("share/archery/assets");
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    const fs::path relativeFound = eng::findAssetRoot("", "assets");
    const fs::path found = eng::findAssetRoot();
    fs::current_path(before);
    EXPECT_EQ(relativeFound, fs::path()) << "a relative folder would be read from the working directory";
    EXPECT_NE(found.string().rfind(dir.path().string(), 0), 0u) << found;
    EXPECT_EQ(found, fs::weakly_canonical(ARCHERY_SOURCE_DIR "/assets")) << "the build's own source assets";
}

} // namespace
} // namespace testing_window
