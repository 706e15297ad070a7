// SPDX-License-Identifier: MIT
#include "engine/core/Assert.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"

namespace eng {

namespace {

// Set by CMake's ARCHERY_ASSERTS for this file alone.
#if ARCHERY_ASSERTS_ABORT
constexpr AssertMode kBuildMode = AssertMode::Abort;
#else
constexpr AssertMode kBuildMode = AssertMode::LogAndGoOn;
#endif

std::atomic<AssertMode>& mode() {
    static std::atomic<AssertMode> m{kBuildMode};
    return m;
}

} // namespace

AssertMode assertMode() { return mode().load(std::memory_order_relaxed); }
void setAssertMode(AssertMode m) { mode().store(m, std::memory_order_relaxed); }

bool assertFailed(const char* condition, const char* file, int line, std::string_view message) {
    if (assertMode() == AssertMode::Abort) {
        // Straight to stderr: the log's own stderr may be off, and its sinks may be what broke.
        std::fprintf(stderr, "%s:%d: assertion failed (%s): %.*s\n", file, line, condition,
                     static_cast<int>(message.size()), message.data());
        std::fflush(stderr);
        std::abort();
    }
    std::string_view name(file);
    name.remove_prefix(name.rfind('/') + 1); // npos + 1 is 0: a name without folders stays whole
    Log::error(std::string(message) + " (" + std::string(name) + ":" + std::to_string(line) + ")");
    return false;
}

} // namespace eng
