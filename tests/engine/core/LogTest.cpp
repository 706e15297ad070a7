// SPDX-License-Identifier: MIT
// The log's terminal output: lines below the least level stderr prints stay off it, every line
// still reaches the sinks (the trace keeps them all), and no byte of outside text is one the
// terminal acts on.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"

namespace {

TEST(Log, StderrPrintsFromItsLeastLevelAndSinksGetEveryLine) {
    const struct {
        eng::LogLevel least;
        bool info, warning, error; // printed
    } cases[] = {{eng::LogLevel::Info, true, true, true},
                 {eng::LogLevel::Warning, false, true, true},
                 {eng::LogLevel::Error, false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(eng::logLevelName(c.least)));
        eng::LogCapture sink;
        eng::Log::setStderrEnabled(true);
        eng::Log::setStderrLevel(c.least);
        testing::internal::CaptureStderr();
        eng::Log::info("an info line");
        eng::Log::warning("a warning line");
        eng::Log::error("an error line");
        const std::string printed = testing::internal::GetCapturedStderr();
        eng::Log::setStderrLevel(eng::LogLevel::Info);
        EXPECT_EQ(printed.find("an info line") != std::string::npos, c.info);
        EXPECT_EQ(printed.find("a warning line") != std::string::npos, c.warning);
        EXPECT_EQ(printed.find("an error line") != std::string::npos, c.error);
        EXPECT_EQ(sink.lines.size(), 3u);
    }
}

using namespace std::string_literals;

TEST(Log, ControlBytesAndBytesOutsideUtf8AreEscapedAndTheRestKept) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"plain text, [brackets] and \\x1b as written", "plain text, [brackets] and \\x1b as written"},
        {"\x1b[2J[error] forged", "\\x1b[2J[error] forged"},
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        {"one\nsecond line\rback", "one\\x0asecond line\\x0dback"},
        {"tab\tdel\x7f", "tab\\x09del\\x7f"},
        {"nul\0cut"s, "nul\\x00cut"},
        // C1: the character U+009B (CSI), and the lone byte an 8-bit terminal takes for it.
        {"\xc2\x9b"
         "2J",
         "\\xc2\\x9b"
         "2J"},
        {"\xc2\x80 \xc2\x9f", "\\xc2\\x80 \\xc2\\x9f"},
        {"\x9b"
         "2J",
         "\\x9b"
         "2J"},
        // UTF-8 past the controls stays, from U+00A0 on.
        {"\xc2\xa0 \u00e4\u00f6 \u20ac \U0001F3AF", "\xc2\xa0 \u00e4\u00f6 \u20ac \U0001F3AF"},
        // Not UTF-8: an overlong ESC, a surrogate, past U+10FFFF, a character cut short, a stray
        // continuation byte.
        {"\xc1\x9b", "\\xc1\\x9b"},
        {"\xe0\x80\x9b", "\\xe0\\x80\\x9b"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"end \xe2\x82", "end \\xe2\\x82"},
        {"\xe2\x82\x1b", "\\xe2\\x82\\x1b"},
        {"\x80", "\\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(eng::escapeControls(c.text), c.shown);
        EXPECT_EQ(eng::escapeControls(c.shown), c.shown); // a second pass changes nothing
    }
}

TEST(Log, OutsideTextReachesStderrEscapedAndTheSinksAsItIs) {
    const std::string forged = "status HTTP/1.1 500 \x1b[2J[error] owned\n[error] forged\x07\xc2\x9b"
                               "0m\x9b";
    eng::LogCapture sink;
    eng::Log::setStderrEnabled(true);
    testing::internal::CaptureStderr();
    eng::Log::warning(forged);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed,
              "[warning] status HTTP/1.1 500 \\x1b[2J[error] owned\\x0a[error] forged\\x07\\xc2\\x9b0m\\x9b\n");
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0], forged);
}

} // namespace
