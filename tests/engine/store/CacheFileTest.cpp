// SPDX-License-Identifier: MIT
// Cache files are replaced whole or not at all: the old file stays as it was when the new one
// cannot be written, and no temporary file is left behind either way.
#include "engine/store/CacheFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> entries(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
    return names;
}

TEST(CacheFile, ReplacesTheFileWhole) {
    testing_support::TempDir dir("cache");
    const auto file = dir.path() / "catalogue.json";
    std::string error;
    ASSERT_TRUE(eng::replaceFile(file, "first", error)) << error;
    ASSERT_TRUE(eng::replaceFile(file, std::string(100'000, 'x'), error)) << error;
    ASSERT_TRUE(eng::replaceFile(file, "", error)) << error;
    EXPECT_EQ(contents(file), "");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"catalogue.json"});
}

TEST(CacheFile, AWriteThatFailsKeepsTheOldFileAndLeavesNothingElse) {
    testing_support::TempDir dir("cache");
    const auto file = dir.path() / "bundle.zip";
    std::string error;
    ASSERT_TRUE(eng::replaceFile(file, "the old bundle", error));

    // Files may hold 1000 bytes: a larger one fails part-way, as on a full disk.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{1000, old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    const bool replaced = eng::replaceFile(file, std::string(5000, 'n'), error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);

    EXPECT_FALSE(replaced);
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(contents(file), "the old bundle");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"bundle.zip"});
}

TEST(CacheFile, AMissingFolderIsAFailureThatSaysWhere) {
    testing_support::TempDir dir("cache");
    std::string error;
    EXPECT_FALSE(eng::replaceFile(dir.path() / "Resources" / "catalogue.json", "x", error));
    EXPECT_NE(error.find("Resources"), std::string::npos) << error;
    EXPECT_TRUE(entries(dir.path()).empty());
}

// A write killed between its temporary file and the rename leaves that file for good; the
// next start removes the ones older than itself. Only the names replaceFile gives the file's
// temporaries, only files, only before the time given (on it, the file may be a write under
// way and stays).
TEST(CacheFile, LeftoverTemporariesFromBeforeAGivenTimeAreRemoved) {
    testing_support::TempDir dir("cache");
    namespace fs = std::filesystem;
    const auto file = dir.path() / "bundle.zip";
    const auto start = fs::file_time_type::clock::now() - std::chrono::hours(1);
    const auto lay = [&](const std::string& name, fs::file_time_type written) {
        std::ofstream(dir.path() / name) << "part of a bundle";
        fs::last_write_time(dir.path() / name, written);
    };
    lay("bundle.zip", start - std::chrono::hours(1));
    lay(".bundle.zip.Ab12Cd", start - std::chrono::seconds(1));
    lay(".bundle.zip.aaaaaa", start - std::chrono::hours(24));
    lay(".bundle.zip.OnTime", start);
    lay(".bundle.zip.Later1", start + std::chrono::seconds(1));
    lay(".bundle.zip.Ab12C", start - std::chrono::hours(1));
    lay(".bundle.zip.Ab12Cde", start - std::chrono::hours(1));
    lay(".bundle.zip.Ab-12C", start - std::chrono::hours(1));
    lay("bundle.zip.Ab12Cd", start - std::chrono::hours(1));
    lay(".other.zip.Ab12Cd", start - std::chrono::hours(1));
    fs::create_directory(dir.path() / ".bundle.zip.Folder");
    fs::last_write_time(dir.path() / ".bundle.zip.Folder", start - std::chrono::hours(1));
    testing_support::TempDir outside("cache-outside");
    std::ofstream(outside.path() / "kept") << "not the cache's";
    fs::last_write_time(outside.path() / "kept", start - std::chrono::hours(1));
    fs::create_symlink(outside.path() / "kept", dir.path() / ".bundle.zip.Link01");

    const auto removed = eng::removeLeftoverTemporaries(file, start);
    std::vector<std::string> names;
    for (const auto& p : removed) names.push_back(p.filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".bundle.zip.Ab12Cd", ".bundle.zip.aaaaaa"}));
    auto left = entries(dir.path());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
              (std::vector<std::string>{".bundle.zip.Ab-12C", ".bundle.zip.Ab12C", ".bundle.zip.Ab12Cde",
                                        ".bundle.zip.Folder", ".bundle.zip.Later1", ".bundle.zip.Link01",
                                        ".bundle.zip.OnTime", ".other.zip.Ab12Cd", "bundle.zip", "bundle.zip.Ab12Cd"}));
    EXPECT_TRUE(fs::exists(outside.path() / "kept"));
    EXPECT_TRUE(eng::removeLeftoverTemporaries(dir.path() / "Missing" / "bundle.zip", start).empty());
}

} // namespace
