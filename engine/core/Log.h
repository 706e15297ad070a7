// SPDX-License-Identifier: MIT
// The game's log: plain text lines with a level, written to stderr (control bytes escaped, as
// lines carry outside text) and to any sinks a test or the headless runner's trace attaches
// (as they are: the trace's JSON escapes them itself).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

std::string_view logLevelName(LogLevel level);

// Outside text (a server's words, a message's fields, a script's bytes) as a terminal may be
// shown it: every control byte (C0, DEL, and C1 as a byte or as its UTF-8 character: a
// terminal's escape sequences start with these) and every byte that is not part of UTF-8 is
// written as \xHH; the rest stays as it is. Text it made holds none, so a second pass changes
// nothing.
std::string escapeControls(std::string_view text);

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void info(std::string_view text) { write(LogLevel::Info, text); }
    static void warning(std::string_view text) { write(LogLevel::Warning, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }
    static void write(LogLevel level, std::string_view text);

    // Sinks receive every line after stderr; the returned id removes the sink again.
    static int addSink(Sink sink);
    static void removeSink(int id);

    // Tests and the headless runner keep stderr quiet; the window keeps it on.
    static void setStderrEnabled(bool enabled);
    // The least level stderr prints (sinks still get every line): a window run prints warnings
    // and errors only, unless asked to be verbose.
    static void setStderrLevel(LogLevel least);
};

// Collects every line written while it lives; tests read `lines`.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool contains(std::string_view text) const;
    std::size_t count(std::string_view text) const;
    std::vector<std::string> lines;

private:
    int sinkId_;
};

} // namespace eng
