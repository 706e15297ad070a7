// SPDX-License-Identifier: MIT
// Waiting on an sd-bus connection with a deadline of our own, inside the desktop module.
//
// sd-bus's blocking calls wait for the connection's authentication first, with its own limit
// (90 s), and its flush waits without one: a bus that takes the connection and never answers
// would hold the caller, and with it the game's exit, that long. These serve the connection
// with poll() instead, until what is waited for has come, the deadline passes, or `stopFd`
// (an eventfd or pipe, -1 for none) becomes readable.
#pragma once

#include <cstdint>
#include <functional>

#include <systemd/sd-bus.h>

namespace sdk::bus {

// Now on the clock sd-bus keeps its timeouts in (CLOCK_MONOTONIC, µs).
std::uint64_t nowUsec();

// Processes the connection until done() holds (0), deadlineUsec passes (-ETIMEDOUT), stopFd is
// readable (-ECANCELED) or the connection fails (its negative errno).
int serveUntil(sd_bus* bus, std::uint64_t deadlineUsec, int stopFd, const std::function<bool()>& done);

// Sends the method call and waits for its answer at most timeoutUsec. 1 with *reply (the
// caller's to unref) when it answered; a negative errno otherwise, with *error set when the
// peer answered with one.
int call(sd_bus* bus, sd_bus_message* message, std::uint64_t timeoutUsec, int stopFd, sd_bus_message** reply,
         sd_bus_error* error);

// Writes out what is queued for the connection, at most timeoutUsec; 0 when all went out.
int flush(sd_bus* bus, std::uint64_t timeoutUsec, int stopFd = -1);

// What a failed call's result says: the error the peer answered with, else the errno's text
// ("did not answer in time" for -ETIMEDOUT).
const char* failureText(int r, const sd_bus_error* error);

} // namespace sdk::bus
