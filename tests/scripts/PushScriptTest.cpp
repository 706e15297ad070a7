// SPDX-License-Identifier: MIT
// Push messages in scripted runs: the verbs hand tokens and messages to the game in their
// frame, the check's outcome follows push.status, and bad push lines stop the script.
#include "tests/scripts/ScriptFixture.h"

#include <sstream>
#include <string>
#include <vector>

namespace testing_app {
namespace {

// Plays short push scripts through whole runs and compares the log lines left in each frame, then
// gives malformed lines straight to the parser. The run tests set their options before calling
// run(), because the run is built from them, and pick lines out of the trace by frame with logsAt.
// The parser test needs no game: parseScript either throws a ScriptError with the place and
// reason, or returns actions that can be inspected.
class PushScriptTest : public ScriptTest {};

// The log lines of one frame, in order.
std::vector<std::string> logsAt(const RunResult& r, std::uint64_t frame) {
    // A frame with no log lines gives an empty vector, which is what the silent frames are checked
    // for.
    std::vector<std::string> out;
    for (const auto& l : r.with("log"))
        if (l["f"] == frame) out.push_back(l["log"].get<std::string>());
    return out;
}

TEST_F(PushScriptTest, TokensAndMessagesReachTheGameInTheirFrame) {
    for (const char* scene : {"0", "1"}) {
        SCOPED_TRACE(scene);
        options.scene = scene;
        const RunResult r = run("5 push token tok3n-0123456789\n"
                                "7 push message studio level=12 bonus=arrows\n"
                                "9 push message -\n");
        // The token has 16 characters: five, the dash and ten digits. The log keeps the first five
        // and the length.
        EXPECT_EQ(logsAt(r, 5), std::vector<std::string>{"Received Registration Token: tok3n\u2026 (16 chars)"});
        EXPECT_EQ(logsAt(r, 7), (std::vector<std::string>{"Received a new message from: studio", "from: studio",
                                                          "data:", "  level: 12", "  bonus: arrows"}));
        // A lone '-' gives an empty sender, and without sender or data the message leaves one line
        // where the one at frame 7 leaves five.
        EXPECT_EQ(logsAt(r, 9), std::vector<std::string>{"Received a new message from: "});
        EXPECT_EQ(r.text.find("0123456789"), std::string::npos) << "the token is masked in the trace";
    }
}

TEST_F(PushScriptTest, AFailedCheckLogsItsReasonAndNothingIsHeard) {
    options.settings["push.status"] = "UnavailableMissing";
    const RunResult r = run("5 push token abcdefgh\n6 push message studio a=b\n");
    // The outcome is logged at frame 2, ahead of both pushes, so the silence at frames 5 and 6
    // follows a check that has already failed.
    EXPECT_EQ(logsAt(r, 2), std::vector<std::string>{"Could not resolve all Push dependencies: UnavailableMissing"});
    EXPECT_TRUE(logsAt(r, 5).empty());
    EXPECT_TRUE(logsAt(r, 6).empty());
}

TEST_F(PushScriptTest, BadPushLinesStopTheScript) {
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"1 push\n", "s.txt:1: missing push event"},
        {"1 push tokens x\n", "s.txt:1: unknown push event 'tokens' (token|message)"},
        {"1 push token\n", "s.txt:1: missing token"},
        {"1 push token a b\n", "s.txt:1: unexpected 'b'"},
        {"1 push message\n", "s.txt:1: missing sender"},
        {"1 push message s key\n", "s.txt:1: bad data entry 'key' (KEY=VALUE)"},
        {"1 push message s =value\n", "s.txt:1: bad data entry '=value' (KEY=VALUE)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::istringstream in(c.line);
        try {
            app::parseScript(in, "s.txt");
            ADD_FAILURE() << "accepted";
        } catch (const app::ScriptError& e) {
            // The whole text is compared, so file name, line number and quoted word are all
            // pinned; rewording a parser message means changing its case here.
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // On the edge: an empty value is a value.
    std::istringstream in("1 push message - key=\n");
    const auto script = app::parseScript(in, "s.txt");
    // std::get throws if the line was parsed into another kind of action, which fails the test
    // before the fields are read.
    const auto& message = std::get<app::PushMessageAction>(script.events.at(0).action);
    EXPECT_EQ(message.from, "");
    EXPECT_EQ(message.data, (std::vector<std::pair<std::string, std::string>>{{"key", ""}}));
}

} // namespace
} // namespace testing_app
