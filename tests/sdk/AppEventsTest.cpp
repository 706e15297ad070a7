// SPDX-License-Identifier: MIT
// The analytics layer below the game: initialisation that completes in a later frame (never
// inside the call, even when called from a frame step ahead of the layer's own), every call
// heard by the recorder whatever collection says, and the desktop file: its lines, written by a
// worker, kept only while collection and the player's switch allow, rotated at the cap with
// one older file.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "sdk/AnalyticsCollection.h"
#include "sdk/AppEvents.h"
#include "tests/support/TempDir.h"

namespace sdktest {
namespace {

using sdk::AppEventCall;
using sdk::AppEvents;
using testing_support::TempDir;
using Kind = AppEventCall::Kind;

constexpr float kFrame = 1.0f / 60.0f;

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> linesOf(const std::filesystem::path& file) {
    std::vector<std::string> out;
    std::istringstream in(readFile(file));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

AppEventCall purchase(float amount, std::string currency, sdk::AppEventParameters params) {
    AppEventCall c;
    c.kind = Kind::Purchase;
    c.amount = amount;
    c.currency = std::move(currency);
    c.params = std::move(params);
    return c;
}

AppEventCall event(std::string name, std::optional<float> value, sdk::AppEventParameters params) {
    AppEventCall c;
    c.kind = Kind::Event;
    c.name = std::move(name);
    c.value = value;
    c.params = std::move(params);
    return c;
}

// Makes the call through the layer's public operations.
void make(eng::Engine& engine, const AppEventCall& c) {
    switch (c.kind) {
    case Kind::Activate: return AppEvents::ActivateApp(engine);
    case Kind::Purchase: return AppEvents::LogPurchase(engine, c.amount, c.currency, c.params);
    case Kind::Event: return AppEvents::LogAppEvent(engine, c.name, c.value, c.params);
    }
}

// Starts an initialisation in its frame step of a chosen frame.
class InitProbe : public eng::ComponentOf<InitProbe> {
public:
    std::uint64_t atFrame = 0;
    std::vector<std::uint64_t>* completions = nullptr;
    void onFrame() override {
        if (engine().time().frameCount != atFrame) return;
        AppEvents::Init(engine(), [c = completions, &e = engine()] { c->push_back(e.time().frameCount); });
    }
};

class AppEventsTest : public ::testing::Test {
protected:
    eng::Engine engine;
    eng::LogCapture log;
    TempDir dir{"appevents"};
    std::vector<AppEventCall> recorded;

    void SetUp() override {
        eng::Log::setStderrEnabled(false);
        AppEvents::setRecorder(engine, [this](const AppEventCall& c) { recorded.push_back(c); });
    }
    void TearDown() override { AppEvents::setRecorder(engine, nullptr); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(kFrame);
    }
    std::filesystem::path eventsFile() const { return dir.path() / "analytics" / "events.jsonl"; }
    void useDesktop() { AppEvents::use(engine, sdk::makeDesktopAppEvents(dir.path())); }
    // Swapping the store out writes everything queued and stops its worker.
    void finishDesktop() { AppEvents::use(engine, nullptr); }
};

TEST_F(AppEventsTest, InitialisationCompletesInTheNextFrameNeverInsideTheCall) {
    std::vector<std::uint64_t> completions;
    // Between frames: completes in the first frame after.
    frames(2);
    AppEvents::Init(engine, [&] {
        EXPECT_TRUE(AppEvents::IsInitialized(engine)) << "initialised by the time its callback runs";
        completions.push_back(engine.time().frameCount);
    });
    EXPECT_TRUE(completions.empty());
    EXPECT_FALSE(AppEvents::IsInitialized(engine));
    frames(1);
    EXPECT_EQ(completions, std::vector<std::uint64_t>{3});
    EXPECT_TRUE(AppEvents::IsInitialized(engine));
    frames(3);
    EXPECT_EQ(completions.size(), 1u) << "a callback runs once";
}

// The probe's frame step runs before the layer's in the same frame: a completion due "now"
// would run in the frame of the call.
TEST_F(AppEventsTest, AnInitialisationStartedInAFrameStepAheadOfTheLayersCompletesInTheNext) {
    std::vector<std::uint64_t> completions;
    auto& probe = engine.createObject("Probe").addComponent<InitProbe>();
    probe.atFrame = 3;
    probe.completions = &completions;
    frames(1);
    AppEvents::use(engine, nullptr); // the layer's object, after the probe
    frames(2);
    EXPECT_TRUE(completions.empty());
    EXPECT_FALSE(AppEvents::IsInitialized(engine));
    frames(1);
    EXPECT_EQ(completions, std::vector<std::uint64_t>{4});
}

TEST_F(AppEventsTest, EachInitialisationHasItsOwnCallbackEvenWhileAnotherRuns) {
    std::vector<std::string> completions;
    AppEvents::Init(engine, [&] { completions.push_back("first " + std::to_string(engine.time().frameCount)); });
    AppEvents::Init(engine, [&] { completions.push_back("second " + std::to_string(engine.time().frameCount)); });
    frames(1);
    AppEvents::Init(engine, [&] { completions.push_back("third " + std::to_string(engine.time().frameCount)); });
    frames(2);
    EXPECT_EQ(completions, (std::vector<std::string>{"first 1", "second 1", "third 2"}));
}

TEST_F(AppEventsTest, ACompletionMayStartAnotherInitialisation) {
    std::vector<std::uint64_t> completions;
    AppEvents::Init(engine, [&] {
        completions.push_back(engine.time().frameCount);
        AppEvents::Init(engine, [&] { completions.push_back(engine.time().frameCount); });
    });
    frames(3);
    EXPECT_EQ(completions, (std::vector<std::uint64_t>{1, 2}));
}

TEST_F(AppEventsTest, TheRecorderHearsEveryCallWhateverCollectionSays) {
    const std::vector<AppEventCall> calls = {
        AppEventCall{},
        purchase(1.99f, "EUR", {{"z", "1"}, {"a", "2"}}),
        event("Shot", 3.5f, {{"ring", "10"}}),
        event("Opened", std::nullopt, {}),
    };
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "collection on" : "collection off");
        recorded.clear();
        sdk::AnalyticsCollection::SetAnalyticsCollectionEnabled(engine, on);
        for (const auto& c : calls) make(engine, c);
        EXPECT_EQ(recorded, calls);
    }
}

TEST_F(AppEventsTest, TheDesktopFileHasOneLinePerCallWithItsFieldsInOrderAndATimestamp) {
    sdk::AnalyticsCollection::SetAnalyticsCollectionEnabled(engine, true);
    useDesktop();
    make(engine, AppEventCall{});
    make(engine, purchase(1.99f, "EUR", {{"z", "1"}, {"a", "2"}}));
    make(engine, event("Shot", 3.5f, {{"ring", "10"}, {"arrow", "3"}}));
    make(engine, event("Opened", std::nullopt, {}));
    finishDesktop();

    const auto lines = linesOf(eventsFile());
    ASSERT_EQ(lines.size(), 4u);
    const std::string withoutTime[] = {
        R"({"call":"activate")",
        R"({"call":"purchase","amount":1.99,"currency":"EUR","params":{"z":"1","a":"2"})",
        R"({"call":"event","name":"Shot","value":3.5,"params":{"ring":"10","arrow":"3"})",
        R"({"call":"event","name":"Opened","value":null,"params":{})",
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        // The time is UTC to the millisecond, the line's last field.
        ASSERT_TRUE(lines[i].starts_with(withoutTime[i]));
        static const std::regex time(R"(,"time":"20\d\d-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z"\})");
        EXPECT_TRUE(std::regex_match(lines[i].substr(withoutTime[i].size()), time));
    }
}

TEST_F(AppEventsTest, NothingIsStoredUnlessCollectionAndThePlayersSwitchAllow) {
    const struct {
        const char* name;
        bool collection;
        std::optional<int> playerSwitch; // the "UsageStatistics" store key; none: missing
        bool stored;
    } cases[] = {
        {"collection on, switch missing", true, std::nullopt, true},
        {"collection on, switch on", true, 1, true},
        {"collection on, switch off", true, 0, false},
        {"collection off, switch on", false, 1, false},
        {"collection off, switch missing", false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Engine fresh;
        if (c.playerSwitch) fresh.store().setInt("UsageStatistics", *c.playerSwitch);
        sdk::AnalyticsCollection::SetAnalyticsCollectionEnabled(fresh, c.collection);
        std::filesystem::remove_all(dir.path() / "analytics");
        AppEvents::use(fresh, sdk::makeDesktopAppEvents(dir.path()));
        AppEvents::ActivateApp(fresh);
        AppEvents::LogAppEvent(fresh, "Shot", 1.0f, {});
        AppEvents::use(fresh, nullptr);
        EXPECT_EQ(linesOf(eventsFile()).size(), c.stored ? 2u : 0u);
        EXPECT_EQ(std::filesystem::exists(dir.path() / "analytics"), c.stored) << "the folder only once a line is";
    }
}

// The settings page may flip the switch at any time: the next call obeys it, and the layer's
// frame step passes it on to the collection switch for everyone else.
TEST_F(AppEventsTest, ThePlayersSwitchIsFollowedEachFrameAndAtEachCall) {
    sdk::AnalyticsCollection::SetAnalyticsCollectionEnabled(engine, true);
    useDesktop();
    const struct {
        int value;
        bool allows;
    } steps[] = {{0, false}, {1, true}, {0, false}, {7, true}};
    for (const auto& s : steps) {
        engine.store().setInt("UsageStatistics", s.value);
        AppEvents::LogAppEvent(engine, std::to_string(s.value), std::nullopt, {}); // at once, before any frame
        EXPECT_EQ(sdk::AnalyticsCollection::playerAllows(engine), s.allows);
        sdk::AnalyticsCollection::setPlayerAllows(engine, !s.allows);
        frames(1);
        EXPECT_EQ(sdk::AnalyticsCollection::playerAllows(engine), s.allows) << "the frame step reads the store again";
    }
    finishDesktop();
    std::vector<std::string> names;
    for (const auto& line : linesOf(eventsFile())) names.push_back(nlohmann::json::parse(line)["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"1", "7"}));
}

// ---------------------------------------------------------------- the file itself

TEST_F(AppEventsTest, LinesAreWrittenByTheWorkerNotByTheCaller) {
    const auto caller = std::this_thread::get_id();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> wroteOnCaller{false};
    std::thread::id writer;
    const auto folder = dir.path() / "analytics";
    {
        sdk::AppEventsFile file(folder, sdk::AppEventsFile::kCapBytes, [&] {
            if (std::this_thread::get_id() == caller) {
                wroteOnCaller = true;
                return;
            }
            writer = std::this_thread::get_id();
            released.wait();
        });
        file.append("one");
        file.append("two");
        // The worker holds before its first write: the caller has come back without the disk.
        EXPECT_FALSE(std::filesystem::exists(folder)) << "the caller made the folder";
        release.set_value();
        file.flush();
        EXPECT_EQ(readFile(file.current()), "one\ntwo\n") << "flush waits for the queued lines";
        file.append("three");
    }
    EXPECT_FALSE(wroteOnCaller);
    EXPECT_NE(writer, caller);
    EXPECT_EQ(readFile(folder / "events.jsonl"), "one\ntwo\nthree\n") << "the end writes what is queued";
}

// Lines of set sizes (end of line included), each of its own letter; the files hold the letters
// of their lines in order. 'p' is a file left by an earlier run.
TEST_F(AppEventsTest, TheFileRotatesWhenTheNextLineWouldPassTheCapKeepingOneOlderFile) {
    constexpr std::uintmax_t cap = sdk::AppEventsFile::kCapBytes;
    static_assert(cap == 1024 * 1024);
    const struct {
        const char* name;
        std::uintmax_t earlierRun; // bytes of the file already there, 0: none
        std::vector<std::uintmax_t> lines;
        std::string current, older;
    } cases[] = {
        {"one below the cap", 0, {cap - 100, 99}, "ab", ""},
        {"on the cap", 0, {cap - 100, 100}, "ab", ""},
        {"one past the cap", 0, {cap - 100, 101}, "b", "a"},
        {"only one older file is kept", 0, {cap - 100, 101, cap, 5}, "d", "c"},
        {"a line longer than the cap has a file of its own", 0, {cap + 10, 2}, "b", "a"},
        {"an earlier run's file counts, on the cap", cap - 50, {50}, "pa", ""},
        {"an earlier run's file counts, past the cap", cap - 50, {51}, "a", "p"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = dir.path() / "rotation";
        std::filesystem::remove_all(folder);
        if (c.earlierRun) {
            std::filesystem::create_directories(folder);
            std::ofstream(folder / "events.jsonl", std::ios::binary) << std::string(c.earlierRun - 1, 'p') << '\n';
        }
        std::filesystem::path current, older;
        {
            sdk::AppEventsFile file(folder);
            for (std::size_t i = 0; i < c.lines.size(); ++i)
                file.append(std::string(c.lines[i] - 1, static_cast<char>('a' + i)));
            current = file.current();
            older = file.older();
        }
        const auto letters = [](const std::filesystem::path& f) {
            std::string out;
            for (const auto& line : linesOf(f)) out += line.empty() ? '?' : line[0];
            return out;
        };
        EXPECT_EQ(letters(current), c.current);
        EXPECT_EQ(letters(older), c.older);
        EXPECT_EQ(std::filesystem::exists(older), !c.older.empty());
        EXPECT_LE(std::filesystem::file_size(current), std::max(cap, c.lines.back()));
    }
}

} // namespace
} // namespace sdktest
