// Cache files are replaced whole or not at all: the old file stays as it was when the new one
// cannot be written, and no temporary file is left behind either way.
#include "engine/store/CacheFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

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

} // namespace
