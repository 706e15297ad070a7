// SPDX-License-Identifier: MIT
// Push messages in the game, on the scripted push layer: the check's outcomes (subscribed with
// collection on, or the error line and nothing subscribed), the message and token log lines,
// and one GameEvents for the run whatever scenes load later.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/Context.h"
#include "game/services/GameEvents.h"
#include "sdk/AnalyticsCollection.h"
#include "sdk/PushMessaging.h"

namespace {

// Follows push messaging from the start-up check to the log lines that come out of it. start()
// builds an engine with the given settings, loads the first scene and runs the frame in which the
// check is asked; the result arrives in the next frame, and only then can handlers be attached.
// After that a test delivers a message or a token, runs a frame and reads the lines caught by the
// log sink. The lines pile up across steps, so they are cleared just before the step under test.
constexpr float kFrame = 1.0f / 60.0f;

class GameEventsTest : public ::testing::Test {
protected:
    // Held by pointer so that start() can replace the engine several times within one test.
    std::unique_ptr<eng::Engine> engine;
    std::vector<std::pair<eng::LogLevel, std::string>> lines;
    int sink = 0;

    void SetUp() override {
        eng::Log::setStderrEnabled(false);
        sink =
            eng::Log::addSink([this](eng::LogLevel level, std::string_view text) { lines.emplace_back(level, text); });
    }
    void TearDown() override {
        // The engine goes first, while the sink and the list it writes to still exist. The sink is
        // then removed, because it holds a pointer to this fixture and must not outlive it.
        engine.reset();
        eng::Log::removeSink(sink);
    }

    // A fresh engine whose scenes 0 and 1 each carry a "GameEvents" object, as the game's do;
    // scene 0 loaded and its first frame run (the check is asked in it).
    void start(eng::RunSettings settings = {}) {
        // Destroys the old engine before the new one is made. The assignment alone would have both
        // alive for a moment.
        engine.reset();
        engine = std::make_unique<eng::Engine>();
        // Set before the scene is loaded, so the component finds its settings from the start.
        engine->settings() = std::move(settings);
        for (int index : {0, 1})
            engine->registerScene(index, "Scene" + std::to_string(index), [](eng::Engine& e) {
                e.createObject("GameEvents").addComponent<game::GameEvents>();
            });
        engine->loadScene(0);
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->runFrame(kFrame);
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& [level, text] : lines) out.push_back(text);
        return out;
    }
    std::size_t gameEventsAlive() const {
        std::size_t n = 0;
        // The cast gives null for other component types, so the comparison adds 1 for each
        // GameEvents and 0 for the rest, whatever object or scene it is in.
        engine->forEachComponent([&](eng::Component& c) { n += dynamic_cast<game::GameEvents*>(&c) != nullptr; });
        return n;
    }
    // Token and message handlers together: 2 means that each event has its one handler, 0 that the
    // check failed or has not finished.
    std::size_t handlers() const {
        return sdk::PushMessaging::TokenReceived(*engine).handlerCount() +
               sdk::PushMessaging::MessageReceived(*engine).handlerCount();
    }
};

TEST_F(GameEventsTest, TheCheckSubscribesAndTurnsCollectionOnOnlyWhenPushIsAvailable) {
    // A missing status, "0" and "Available" all mean available. A status may be a name or a
    // number, an unknown number such as 7 reads as UnavailableOther, and switching push off gives
    // the same result as status 1.
    const struct {
        eng::RunSettings settings;
        const char* error; // none: available
    } cases[] = {
        {{}, nullptr},
        {{{"push.status", "0"}}, nullptr},
        {{{"push.status", "Available"}}, nullptr},
        {{{"push.status", "UnavailableMissing"}}, "Could not resolve all Push dependencies: UnavailableMissing"},
        {{{"push.status", "UnavailableUpdaterequired"}},
         "Could not resolve all Push dependencies: UnavailableUpdaterequired"},
        {{{"push.status", "1"}}, "Could not resolve all Push dependencies: UnavailableDisabled"},
        {{{"push.status", "7"}}, "Could not resolve all Push dependencies: UnavailableOther"},
        {{{"push.enabled", "0"}}, "Could not resolve all Push dependencies: UnavailableDisabled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error ? c.error : "available");
        start(c.settings);
        // Drops what was logged while the scene loaded, so the count below covers the check's
        // outcome alone.
        lines.clear();
        EXPECT_FALSE(sdk::AnalyticsCollection::enabled(*engine))
            << "the check completes in a later frame than the call";
        EXPECT_EQ(handlers(), 0u);
        frames(1);
        const bool available = c.error == nullptr;
        EXPECT_EQ(sdk::AnalyticsCollection::enabled(*engine), available);
        EXPECT_EQ(sdk::PushMessaging::TokenReceived(*engine).handlerCount(), available ? 1u : 0u);
        EXPECT_EQ(sdk::PushMessaging::MessageReceived(*engine).handlerCount(), available ? 1u : 0u);
        if (available) {
            // The message reads the first line only when the expectation fails, which is when
            // there is one; front() is never called on an empty list.
            EXPECT_TRUE(lines.empty()) << lines.front().second;
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].first, eng::LogLevel::Error);
            EXPECT_EQ(lines[0].second, c.error);
        }
        // Five more frames give a repeated check time to attach a second pair of handlers, which
        // would raise the count to 4.
        frames(5);
        EXPECT_EQ(handlers(), available ? 2u : 0u) << "the check ran once";
    }
}

TEST_F(GameEventsTest, AMessageIsLoggedLineForLineInItsOwnOrder) {
    const struct {
        const char* name;
        sdk::PushMessage message;
        std::vector<std::string> expected;
    } cases[] = {
        {"no sender, no data", {}, {"Received a new message from: "}},
        {"one-character sender", {"x", {}}, {"Received a new message from: x", "from: x"}},
        {"data without a sender", {"", {}}, {"Received a new message from: ", "data:", "  only: one"}},
        {"sender and two entries, not sorted",
         {"studio", {}},
         {"Received a new message from: studio", "from: studio", "data:", "  zeta: last letter", "  alpha: a=b: c"}},
    };
    start();
    // The second frame completes the check. Before it no handler is attached, and a delivered
    // message would have nobody to log it.
    frames(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sdk::PushMessage message = c.message;
        // The entries as the expected lines name them, set in that order.
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const std::string& line = c.expected[i];
            if (!line.starts_with("  ")) continue;
            // Splits at the first ": " only, so a value may contain one. In "  alpha: a=b: c" it
            // is at index 7: the key is the 5 characters from index 2, the value the text from
            // index 9, "a=b: c".
            const std::size_t colon = line.find(": ");
            message.Data.set(line.substr(2, colon - 2), line.substr(colon + 2));
        }
        lines.clear();
        sdk::PushMessaging::deliverMessage(*engine, message);
        frames(1);
        // An exact comparison, order included: zeta was set before alpha and has to be logged
        // first, so sorting the keys would fail.
        EXPECT_EQ(texts(), c.expected);
        for (const auto& [level, text] : lines) EXPECT_EQ(level, eng::LogLevel::Info);
    }
}

TEST_F(GameEventsTest, TheTokenIsLoggedMaskedToAThirdAndSixCharactersAtMostAndItsLength) {
    // 24 characters of address and 128 of filler, 152 in all. A third would be 50, so the limit of
    // six decides what is shown.
    const std::string longToken = "https://push.example/up/" + std::string(128, 'Q');
    // The number of characters shown is 0 for a length up to 6, otherwise the smaller of length /
    // 3 and 6. So 7 shows 2, 17 shows 5, 18 shows 6, and 21 still shows 6 although its third is 7.
    const struct {
        std::string token;
        std::string shown;
    } cases[] = {
        {"", "\u2026 (0 chars)"},
        // Six or fewer: nothing of it.
        {"a", "\u2026 (1 chars)"},
        {"abcdef", "\u2026 (6 chars)"},
        // Past six, a third (rounded down), until the third passes six.
        {"abcdefg", "ab\u2026 (7 chars)"},
        {"abcdefgh", "ab\u2026 (8 chars)"},
        {"abcdefghi", "abc\u2026 (9 chars)"},
        {"abcdefghijklmnopq", "abcde\u2026 (17 chars)"},
        {"abcdefghijklmnopqr", "abcdef\u2026 (18 chars)"},
        {"abcdefghijklmnopqrstu", "abcdef\u2026 (21 chars)"},
        {longToken, "https:\u2026 (152 chars)"},
        // Characters, not bytes: a cut never splits one.
        {"\u00e4\u00f6\u00fc\u00df\u00e9\u00e8\u00ea", "\u00e4\u00f6\u2026 (7 chars)"},
        {"\u00e4\u00f6\u00fc\u00df\u00e9\u00e8", "\u2026 (6 chars)"},
        // Bytes that are not UTF-8 are characters of their own: none slips past the mask.
        {std::string(9, '\x80'), std::string(3, '\x80') + "\u2026 (9 chars)"},
        {std::string(100, '\x80') + "abc", std::string(6, '\x80') + "\u2026 (103 chars)"},
        {"\xe4\xf6\xfc\xdf\xe9\xe8\xea\xeb\xec", "\xe4\xf6\xfc\u2026 (9 chars)"},
    };
    start();
    frames(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        // The mask is checked on its own and then through the log line, so a handler that logged
        // the token without masking it would fail below.
        EXPECT_EQ(game::GameEvents::maskToken(c.token), c.shown);
        lines.clear();
        sdk::PushMessaging::deliverToken(*engine, c.token);
        frames(1);
        EXPECT_EQ(texts(), std::vector<std::string>{"Received Registration Token: " + c.shown});
    }
    // Past its first characters, a long token is in no line.
    for (const auto& [level, text] : lines) EXPECT_EQ(text.find("push.example"), std::string::npos) << text;
}

TEST_F(GameEventsTest, ALaterGameEventsRemovesItselfAndTheHandlersStayAttachedOnce) {
    start();
    frames(1);
    // Kept as a plain pointer to compare by identity: after each load the context must still refer
    // to this very object, not to an equal new one.
    game::GameEvents* first = game::context(*engine).gameEvents.get();
    ASSERT_NE(first, nullptr);
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        // Goes to scene 1 and then back to scene 0, so the scene that made the surviving object is
        // loaded a second time as well.
        engine->loadScene(load % 2 == 0 ? 1 : 0);
        // Enough frames for a newcomer to remove itself, and for a check of its own to have
        // finished if it had asked for one.
        frames(3);
        EXPECT_EQ(game::context(*engine).gameEvents.get(), first) << "the first one survives the scene change";
        EXPECT_EQ(gameEventsAlive(), 1u) << "the scene's own one removed its object";
        EXPECT_EQ(handlers(), 2u);
        lines.clear();
        sdk::PushMessaging::deliverMessage(*engine, {"s", {}});
        frames(1);
        // Each line appears once. A handler attached twice would log the pair twice for one
        // message.
        EXPECT_EQ(texts(), (std::vector<std::string>{"Received a new message from: s", "from: s"}));
    }
}

} // namespace
