// SPDX-License-Identifier: MIT
// The boundary between the game and its modules (engine/os/ModuleAbi.h, Modules.h): a module is
// opened only when its handshake is this build's, one refused is to its callers as one that is
// not there, with the reason naming its file, and nothing an entry throws crosses the boundary.
// The stand-in modules sit beside this test program (tests/support/StandInModule.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/os/ModuleAbi.h"
#include "engine/os/Modules.h"

namespace ostest {
namespace {

namespace fs = std::filesystem;

fs::path besideThisProgram(const std::string& file) { return fs::read_symlink("/proc/self/exe").parent_path() / file; }

TEST(ModuleBoundary, AModuleIsOpenedOnlyWithTheHandshakeOfThisBuild) {
    const struct {
        const char* file;
        std::string refused; // what the reason says after the file's path; empty: opened
    } cases[] = {
        {"archery_stand_in.so", ""},
        {"archery_stand_in_v99.so",
         " is built for module version 99, the game for version " + std::to_string(ARCHERY_MODULE_ABI)},
        {"archery_stand_in_other_build.so",
         " is of build 0.0.1/elsewhere, the game of build " + std::string(ARCHERY_MODULE_BUILD_OF_THE_GAME)},
        {"archery_stand_in_no_handshake.so", " has no module version (no archery_module_abi)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(fs::exists(besideThisProgram(c.file)));
        // Asked twice: the module is opened (or refused) once, and answers the same again.
        for (int time = 0; time < 2; ++time) {
            std::string why;
            void* entry = eng::findModuleEntry(c.file, "archery_make_canvas", why);
            if (c.refused.empty()) {
                EXPECT_NE(entry, nullptr) << why;
                EXPECT_EQ(why, "");
            } else {
                EXPECT_EQ(entry, nullptr);
                EXPECT_EQ(why.find(besideThisProgram(c.file).string() + c.refused), 0u) << why;
            }
        }
    }
    // As a module that is not there: no entry, and a reason.
    std::string why;
    EXPECT_EQ(eng::findModuleEntry("archery_nowhere.so", "archery_make_canvas", why), nullptr);
    EXPECT_EQ(why, "no archery_nowhere.so beside the game");
}

// What a body throws comes back as a result code and the message in the caller's buffer, across
// a module opened with dlopen as in the game.
TEST(ModuleBoundary, WhatAnEntryThrowsComesBackAsACodeAndAMessage) {
    std::string why;
    auto entry = reinterpret_cast<int (*)(int, char*, size_t)>(
        eng::findModuleEntry("archery_stand_in.so", "archery_test_throw", why));
    ASSERT_NE(entry, nullptr) << why;
    const struct {
        int what;
        int result;
        const char* message;
    } cases[] = {
        {0, ARCHERY_MODULE_OK, ""},
        {1, ARCHERY_MODULE_FAULT, "thrown inside the module"},
        {2, ARCHERY_MODULE_FAULT, "the module threw something that is not a std::exception"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        eng::ModuleError error;
        EXPECT_EQ(entry(c.what, error.data(), error.size()), c.result);
        EXPECT_EQ(error.text(), c.message);
    }
}

// The failures a caller tells apart get their own codes; the rest are faults.
TEST(ModuleBoundary, AGuardGivesTheCodeItsCallerTellsApart) {
    int (*classify)(const std::exception&) = [](const std::exception& e) -> int {
        return dynamic_cast<const std::invalid_argument*>(&e) ? ARCHERY_MODULE_OWN_CODES : ARCHERY_MODULE_FAULT;
    };
    eng::ModuleError error;
    EXPECT_EQ(eng::guardModuleEntry(
                  error.data(), error.size(), []() -> int { throw std::invalid_argument("told apart"); }, classify),
              ARCHERY_MODULE_OWN_CODES);
    EXPECT_EQ(error.text(), "told apart");
    EXPECT_EQ(eng::guardModuleEntry(
                  error.data(), error.size(), []() -> int { throw std::out_of_range("not told apart"); }, classify),
              ARCHERY_MODULE_FAULT);
    EXPECT_EQ(error.text(), "not told apart");
    EXPECT_EQ(eng::guardModuleEntry(
                  error.data(), error.size(), [] { return ARCHERY_MODULE_UNAVAILABLE; }, classify),
              ARCHERY_MODULE_UNAVAILABLE);
}

// A message is cut to the caller's buffer, always ending in '\0'; a buffer with no room is left
// as it was.
TEST(ModuleBoundary, AMessageIsCutToTheCallersBuffer) {
    const std::string message = "twelve chars";
    const struct {
        std::size_t size;
        const char* kept;
    } cases[] = {
        {message.size() + 2, "twelve chars"},
        {message.size() + 1, "twelve chars"},
        {message.size(), "twelve char"},
        {1, ""},
        {0, "untouched"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        char buffer[32] = "untouched";
        eng::writeModuleError(message, buffer, c.size);
        EXPECT_STREQ(buffer, c.kept);
    }
}

} // namespace
} // namespace ostest
