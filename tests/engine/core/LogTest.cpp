// The log's terminal output: lines below the least level stderr prints stay off it, and every
// line still reaches the sinks (the trace keeps them all).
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

} // namespace
