// SPDX-License-Identifier: MIT
#include "engine/store/DataDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Checks which folder the engine picks for an application's data. A table of environments runs
// through one parameterised test, whose fixture puts each row's XDG_DATA_HOME and HOME into the
// process before the body and restores the saved values afterwards, so rows do not affect each
// other. The rows pass the account's home in as an argument; the separate test at the end lets the
// engine find it and compares the result with the passwd entry.
struct Environment {
    const char* name;
    // No value means the variable is unset, while "" means it is set but empty; the table has rows
    // for both.
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> home;
    std::optional<fs::path> accountHome; // the passwd entry's
    // No value means the engine must find no folder at all, rather than settle for a relative one.
    std::optional<fs::path> expected;
};

class DefaultDataDirectory : public ::testing::TestWithParam<Environment> {
protected:
    void SetUp() override {
        set("XDG_DATA_HOME", GetParam().xdgDataHome);
        set("HOME", GetParam().home);
    }
    void TearDown() override {
        set("XDG_DATA_HOME", savedXdg_);
        set("HOME", savedHome_);
    }

private:
    static std::optional<std::string> current(const char* name) {
        // The text is copied into a string because a later setenv or unsetenv may invalidate the
        // pointer getenv returned.
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void set(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // These initialisers run when the fixture is constructed, before SetUp changes the
    // environment, so they hold the values TearDown must put back.
    std::optional<std::string> savedXdg_ = current("XDG_DATA_HOME");
    std::optional<std::string> savedHome_ = current("HOME");
};

TEST_P(DefaultDataDirectory, FollowsTheUsersEnvironmentThenTheirAccount) {
    EXPECT_EQ(eng::dataDirectoryFor("archery", GetParam().accountHome), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultDataDirectory,
    ::testing::Values(
        Environment{"XdgWins", "/srv/data", "/home/ann", "/home/acct", "/srv/data/archery"},
        Environment{"NoXdg", std::nullopt, "/home/ann", "/home/acct", "/home/ann/.local/share/archery"},
        Environment{"EmptyXdg", "", "/home/ann", "/home/acct", "/home/ann/.local/share/archery"},
        Environment{"RelativeXdgIsIgnored", "data", "/home/ann", "/home/acct", "/home/ann/.local/share/archery"},
        // Never a folder that depends on where the game was started from.
        Environment{"NoHome", std::nullopt, std::nullopt, "/home/acct", "/home/acct/.local/share/archery"},
        Environment{"EmptyHome", std::nullopt, "", "/home/acct", "/home/acct/.local/share/archery"},
        Environment{"NoHomeAnywhere", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        Environment{"RelativeAccountHome", std::nullopt, std::nullopt, "acct", std::nullopt}),
    [](const ::testing::TestParamInfo<Environment>& info) { return std::string(info.param.name); });

TEST(DefaultDataDirectoryAccount, WithoutHomeTheAccountsOwnHomeIsUsed) {
    const char* saved = std::getenv("HOME");
    const std::optional<std::string> home = saved ? std::optional<std::string>(saved) : std::nullopt;
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> xdg = savedXdg ? std::optional<std::string>(savedXdg) : std::nullopt;
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    const auto found = eng::defaultDataDirectory("archery");
    if (home) setenv("HOME", home->c_str(), 1);
    if (xdg) setenv("XDG_DATA_HOME", xdg->c_str(), 1);
    // Looked up after the environment is restored, so a failed assertion here cannot leave HOME
    // unset for later tests.
    const passwd* account = getpwuid(geteuid());
    ASSERT_TRUE(account && account->pw_dir && *account->pw_dir) << "this machine's account has no home";
    EXPECT_EQ(found, fs::path(account->pw_dir) / ".local" / "share" / "archery");
}

} // namespace
