// SPDX-License-Identifier: MIT
// Checks for programmer errors: a stale handle used, an unknown scene loaded, a main-thread
// call made from another thread, a stage reentered. Never for what outside input can cause
// (scripts, files, downloads): those keep their graceful paths.
//
// ARCHERY_ASSERT(cond, message) is an expression that reads cond. When cond is false it either
// aborts with file:line and the message (the tests' and the sanitizer builds), or logs the
// message as an error and lets the caller go on with its graceful path (a player's build),
// so the caller can write `if (!ARCHERY_ASSERT(found, "...")) return;`. The message is only
// made when the check fails.
#pragma once

#include <string_view>

namespace eng {

enum class AssertMode {
    Abort,      // print file:line and the message to stderr, then abort
    LogAndGoOn, // log the message as an error; the caller takes its graceful path
};

// The build's mode (CMake's ARCHERY_ASSERTS) until setAssertMode changes it for the process.
AssertMode assertMode();
void setAssertMode(AssertMode mode);

// Sets the mode while it lives (the tests of either mode), then puts the old one back.
class ScopedAssertMode {
public:
    explicit ScopedAssertMode(AssertMode mode) : old_(assertMode()) { setAssertMode(mode); }
    ~ScopedAssertMode() { setAssertMode(old_); }
    ScopedAssertMode(const ScopedAssertMode&) = delete;
    ScopedAssertMode& operator=(const ScopedAssertMode&) = delete;

private:
    AssertMode old_;
};

// What a failed check does; returns (false) only in the log-and-go-on mode.
[[gnu::cold]] bool assertFailed(const char* condition, const char* file, int line, std::string_view message);

} // namespace eng

#define ARCHERY_ASSERT(cond, message)                                                                                  \
    (static_cast<bool>(cond) ? true : ::eng::assertFailed(#cond, __FILE__, __LINE__, (message)))
