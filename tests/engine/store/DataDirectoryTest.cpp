#include "engine/store/DataDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Environment {
    const char* name;
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> home;
    fs::path expected;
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
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void set(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    std::optional<std::string> savedXdg_ = current("XDG_DATA_HOME");
    std::optional<std::string> savedHome_ = current("HOME");
};

TEST_P(DefaultDataDirectory, FollowsTheUsersEnvironment) {
    EXPECT_EQ(eng::defaultDataDirectory("archery"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultDataDirectory,
    ::testing::Values(Environment{"XdgWins", "/srv/data", "/home/ann", "/srv/data/archery"},
                      Environment{"NoXdg", std::nullopt, "/home/ann", "/home/ann/.local/share/archery"},
                      Environment{"EmptyXdg", "", "/home/ann", "/home/ann/.local/share/archery"},
                      Environment{"RelativeXdgIsIgnored", "data", "/home/ann", "/home/ann/.local/share/archery"},
                      Environment{"NoHome", std::nullopt, std::nullopt, "./archery-data"},
                      Environment{"EmptyHome", std::nullopt, "", "./archery-data"}),
    [](const ::testing::TestParamInfo<Environment>& info) { return std::string(info.param.name); });

} // namespace
