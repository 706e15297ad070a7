#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace eng {

namespace {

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

void Log::write(LogLevel level, std::string_view text) {
    auto& s = state();
    if (s.stderrEnabled && level >= s.stderrLeast) {
        std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(logLevelName(level).size()), logLevelName(level).data(),
                     static_cast<int>(text.size()), text.data());
    }
    // A sink may add or remove sinks; walk a copy so that is safe.
    auto sinks = s.sinks;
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
    sinks.erase(std::remove_if(sinks.begin(), sinks.end(), [id](const SinkEntry& e) { return e.id == id; }),
                sinks.end());
}

void Log::setStderrEnabled(bool enabled) { state().stderrEnabled = enabled; }

LogCapture::LogCapture()
    : sinkId_(Log::addSink([this](LogLevel, std::string_view text) { lines.emplace_back(text); })) {}

LogCapture::~LogCapture() { Log::removeSink(sinkId_); }

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

std::size_t LogCapture::count(std::string_view text) const {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), text));
}

} // namespace eng
