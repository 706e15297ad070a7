// SPDX-License-Identifier: MIT
// The desktop platform without a real browser: a stand-in xdg-open first on PATH records the
// argument vector it was started with, one record per start.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/os/Platform.h"

namespace {

namespace fs = std::filesystem;

// Each test drives a desktop platform whose xdg-open is a shell script in a temporary folder
// placed first on PATH. An address passed to openAddress comes back by two ways: the onOpen
// callback fills handedOn, and the script appends the arguments it received to a file that
// starts() polls. The log capture shows refusals and failures. Tests change settings after the
// platform is made and expect the next call to follow them.
class DesktopPlatformTest : public ::testing::Test {
protected:
    // Declared before the platform, so it is destroyed after it; the platform goes on reading
    // these settings while it lives.
    eng::RunSettings settings;
    std::unique_ptr<eng::Platform> platform = eng::makeDesktopPlatform(settings);
    std::vector<std::string> handedOn;
    eng::LogCapture log;
    fs::path dir;
    fs::path records;
    std::string savedPath;

    void SetUp() override {
        eng::Log::setStderrEnabled(false);
        platform->onOpen = [this](std::string_view address) { handedOn.emplace_back(address); };
        // mkdtemp writes the folder's real name over the XXXXXX, so it needs a writable string,
        // which afterwards holds the path.
        std::string pattern = (fs::temp_directory_path() / "archery-opener-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        records = dir / "opened.txt";
        fs::create_directory(dir / "bin");
        const fs::path opener = dir / "bin" / "xdg-open";
        // The script writes the argument count, a line for each argument and then "end", so a
        // split or joined address would show. The temporary stream closes with the statement,
        // which leaves the script complete on disk before it can be started.
        std::ofstream(opener) << "#!/bin/sh\n"
                              << "{ printf 'argc %s\\n' \"$#\"; for a in \"$@\"; do printf 'arg %s\\n' \"$a\"; done;"
                              << " printf 'end\\n'; } >> '" << records.string() << "'\n";
        fs::permissions(opener, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        usePath((dir / "bin").string() + ":" + savedPath);
    }
    void TearDown() override {
        usePath(savedPath);
        fs::remove_all(dir);
    }
    static void usePath(const std::string& path) { setenv("PATH", path.c_str(), 1); }
    bool logged(std::string_view part) const {
        return std::any_of(log.lines.begin(), log.lines.end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }

    // The records of the first n starts of the stand-in opener, each its lines without "end".
    // It runs on its own, so this waits for its records (and fails after a generous while).
    std::vector<std::string> starts(std::size_t n) {
        std::vector<std::string> found;
        // At most 2000 tries with 10 ms between them, about 20 seconds. The file is read from its
        // beginning each time, so found is cleared first or records would be counted twice.
        for (int tries = 0; tries < 2000; ++tries) {
            found.clear();
            std::ifstream in(records);
            std::string line, record;
            while (std::getline(in, line)) {
                // A record counts only once its "end" is there; one still being written is left
                // for the next try.
                if (line == "end") {
                    found.push_back(record);
                    record.clear();
                } else {
                    record += line + "\n";
                }
            }
            if (found.size() >= n) return found;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // After the failure the shorter list is returned, so a caller's at() throws instead of
        // reading past the end.
        ADD_FAILURE() << "the opener was started " << found.size() << " times, not " << n;
        return found;
    }
};

TEST_F(DesktopPlatformTest, HandsTheAddressOverAsOneIntactArgument) {
    const std::vector<std::string> addresses = {
        "https://example.com/a b'c\"d;e|f$(touch x)`g`&h",
        "mailto:feedback@example.com?subject=Hi%20there&body=a%0ab",
    };
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        EXPECT_TRUE(platform->openAddress(addresses[i]));
        // Waiting for record i + 1 before the next address is opened keeps the records in the
        // order of the calls, so at(i) belongs to address i.
        EXPECT_EQ(starts(i + 1).at(i), "argc 1\narg " + addresses[i] + "\n");
    }
    EXPECT_EQ(handedOn, addresses);
    // The first address holds $(touch x); a shell expanding it would have made x in the working
    // directory.
    EXPECT_FALSE(fs::exists("x")) << "no shell ran the address";
}

TEST_F(DesktopPlatformTest, MarketAddressOpensAsTheStoreWebPageUnlessTheFallbackIsEmpty) {
    struct Case {
        const char* fallback; // null: the default
        std::string opened;
    };
    const std::string market = "market://details?id=com.example.game";
    const Case cases[] = {
        {nullptr, "https://play.google.com/store/apps/details?id=com.example.game"},
        {"https://store.example/app?id=", "https://store.example/app?id=com.example.game"},
        {"", market},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].fallback) settings["store.web_fallback"] = cases[i].fallback;
        EXPECT_TRUE(platform->openAddress(market));
        EXPECT_EQ(starts(i + 1).at(i), "argc 1\narg " + cases[i].opened + "\n");
        EXPECT_EQ(log.contains("market address '" + market + "' opened as its web page '" + cases[i].opened + "'"),
                  cases[i].opened != market);
    }
    EXPECT_EQ(handedOn, std::vector<std::string>(3, market)) << "whoever records the run sees the store address";
}

TEST_F(DesktopPlatformTest, RefusedAddressesStartNothing) {
    // With a fallback that is not https even the valid store address, last in the list, is
    // refused: the page it would become is held to the same rule.
    settings["store.web_fallback"] = "http://insecure.example/?id=";
    for (const char* address : {"http://example.com", "javascript:alert(1)", "file:///etc/passwd",
                                "market://details?id=com..x", "market://details?id=com.example.game"}) {
        EXPECT_FALSE(platform->openAddress(address)) << address;
        EXPECT_TRUE(logged(std::string("not opening '") + address)) << address;
    }
    EXPECT_TRUE(handedOn.empty());
    settings.erase("store.web_fallback");
    // The opener runs on its own, so a start that did not happen cannot be waited for. One
    // accepted address is opened instead, and its record must be the only one in the file.
    ASSERT_TRUE(platform->openAddress("https://example.com/after"));
    EXPECT_EQ(starts(1), std::vector<std::string>{"argc 1\narg https://example.com/after\n"})
        << "only the accepted address reached the opener";
}

TEST_F(DesktopPlatformTest, MissingOpenerIsLoggedAndNothingIsHandedOn) {
    // The whole PATH is replaced here, not extended, so an xdg-open installed on the machine is
    // not found either.
    usePath((dir / "nowhere").string());
    EXPECT_FALSE(platform->openAddress("https://example.com"));
    EXPECT_TRUE(logged("xdg-open is not installed"));
    EXPECT_TRUE(handedOn.empty());
}

TEST_F(DesktopPlatformTest, FailingOpenerIsLoggedOnALaterCall) {
    const fs::path opener = dir / "bin" / "xdg-open";
    // Writing over the existing script keeps the execute permission given in SetUp.
    std::ofstream(opener) << "#!/bin/sh\nexit 3\n";
    EXPECT_TRUE(platform->openAddress("https://example.com/nothing-handles-it"))
        << "handed on: how it ends is known only later";
    bool reported = false;
    for (int tries = 0; tries < 2000 && !reported; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The answer is not used. The call gives the platform a chance to notice that the opener
        // has ended and to log its exit status, which openAddress could not yet know.
        platform->internetReachable();
        reported = log.contains("xdg-open could not open 'https://example.com/nothing-handles-it' (exit status 3)");
    }
    EXPECT_TRUE(reported);
}

TEST_F(DesktopPlatformTest, ReachabilitySettingOverridesTheDeviceAtOnce) {
    // Going back to "0" after "1" shows that an earlier answer is not kept.
    for (const char* value : {"0", "1", "0"}) {
        settings["net.reachable"] = value;
        EXPECT_EQ(platform->internetReachable(), std::string(value) == "1") << value;
    }
}

TEST_F(DesktopPlatformTest, DeviceFactsComeFromTheMachineUnlessSet) {
    eng::DeviceFacts facts = platform->deviceFacts();
    EXPECT_NE(facts.osDescription.find(" / "), std::string::npos) << facts.osDescription;
    EXPECT_FALSE(facts.deviceModel.empty());
    EXPECT_EQ(facts.productName, "Archery");
    EXPECT_EQ(facts.version, ARCHERY_VERSION);

    settings["device.os"] = "Android OS 13 / API-33";
    settings["device.model"] = "samsung SM-G991B";
    settings["app.product_name"] = "Bow Master";
    settings["app.version"] = "2.5.1";
    // The same platform is asked again, so each fact must be looked up in the settings anew and
    // not kept from the first call.
    facts = platform->deviceFacts();
    EXPECT_EQ(facts.osDescription, "Android OS 13 / API-33");
    EXPECT_EQ(facts.deviceModel, "samsung SM-G991B");
    EXPECT_EQ(facts.productName, "Bow Master");
    EXPECT_EQ(facts.version, "2.5.1");
}

} // namespace
