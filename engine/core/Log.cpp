// SPDX-License-Identifier: MIT
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace eng {

namespace {

// Sends each log line to stderr, if its level is high enough, and then to every registered sink.
// Both the sinks and the stderr settings live in one shared state that the static Log methods
// change. Only the stderr copy passes through escapeControls, which relies on utf8Length to tell
// whole characters from stray bytes. LogCapture is itself a sink, registered for as long as it
// lives.
struct SinkEntry {
    int id;
    Log::Sink sink;
};

struct LogState {
    std::vector<SinkEntry> sinks;
    int nextId = 1;
    bool stderrEnabled = true;
    LogLevel stderrLeast = LogLevel::Info;
};

// Built on first use, so a line logged while other globals are still being constructed finds a
// ready state.
LogState& state() {
    static LogState s;
    return s;
}

} // namespace

std::string_view logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "info";
}

namespace {

// The length of the UTF-8 character at text[at], 0 when the bytes there are not one (an overlong
// form, a surrogate, past U+10FFFF, cut short).
std::size_t utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t code = 0;
    // C0 and C1 could only start overlong forms, and F5 upwards would pass U+10FFFF, so they are
    // left out of the lead ranges.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    // Checked before the loop, which would otherwise read past the end of a character that is cut
    // short.
    if (text.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        code = (code << 6) | (byte(at + i) & 0x3fu);
    }
    // The smallest code that needs this length. E0 80 80 decodes to 0, below 0x800, and is refused
    // as overlong.
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
    return length;
}

} // namespace

std::string escapeControls(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    // Writes two hex digits, high half first: byte 27 becomes \x1b.
    const auto escape = [&](unsigned char byte) {
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (byte < 0x20 || byte == 0x7f)
                escape(byte);
            else
                out += text[i];
            ++i;
            continue;
        }
        const std::size_t length = utf8Length(text, i);
        // U+0080 to U+009F are the C1 controls: C2 80 to C2 9F.
        const bool c1 = length == 2 && byte == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0;
        if (length == 0 || c1) {
            // After a bad sequence only its first byte is escaped, and the next is tried afresh.
            // E2 followed by "A" gives \xe2 and a plain A.
            const std::size_t n = length == 0 ? 1 : length;
            for (std::size_t k = 0; k < n; ++k) escape(static_cast<unsigned char>(text[i + k]));
            i += n;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

void Log::write(LogLevel level, std::string_view text) {
    auto& s = state();
    if (s.stderrEnabled && level >= s.stderrLeast) {
        const std::string shown = escapeControls(text);
        // The lengths are passed explicitly because a string_view need not end in a zero byte.
        std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(logLevelName(level).size()), logLevelName(level).data(),
                     static_cast<int>(shown.size()), shown.data());
    }
    // A sink may add or remove sinks; walk a copy so that is safe.
    auto sinks = s.sinks;
    // With the copy, a sink removed during this line may still receive it, and one added now
    // starts with the next line.
    for (auto& entry : sinks) entry.sink(level, text);
}

void Log::setStderrLevel(LogLevel least) { state().stderrLeast = least; }

int Log::addSink(Sink sink) {
    auto& s = state();
    s.sinks.push_back({s.nextId, std::move(sink)});
    return s.nextId++;
}

void Log::removeSink(int id) {
    auto& sinks = state().sinks;
    // An unknown id matches nothing and is ignored. Ids are not reused, so an old one cannot
    // remove a newer sink.
    sinks.erase(std::remove_if(sinks.begin(), sinks.end(), [id](const SinkEntry& e) { return e.id == id; }),
                sinks.end());
}

void Log::setStderrEnabled(bool enabled) { state().stderrEnabled = enabled; }

// The sink holds this object's address, so the object must stay where it is until the destructor
// removes the sink.
LogCapture::LogCapture()
    : sinkId_(Log::addSink([this](LogLevel, std::string_view text) { lines.emplace_back(text); })) {}

LogCapture::~LogCapture() { Log::removeSink(sinkId_); }

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

std::size_t LogCapture::count(std::string_view text) const {
    // Compares whole lines: "lost" does not match the line "ad lost".
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), text));
}

} // namespace eng
