// SPDX-License-Identifier: MIT
#include "sdk/BusWait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace sdk::bus {

namespace {

// Drives an sd-bus connection by hand: serveUntil processes what has arrived, asks its done
// predicate, and sleeps in poll until there is traffic, a timeout or a stop. call and flush are
// both serveUntil with a different predicate: call waits for onReply to fill a Pending on its own
// stack, flush for an empty queue on a ready connection. Deadlines are absolute monotonic
// microseconds, made by adding a timeout to nowUsec.
struct Pending {
    sd_bus_message* reply = nullptr;
};

int onReply(sd_bus_message* m, void* pending, sd_bus_error*) {
    // The message is only lent for the length of the callback, so a reference is taken to keep it
    // for call.
    static_cast<Pending*>(pending)->reply = sd_bus_message_ref(m);
    return 0;
}

} // namespace

std::uint64_t nowUsec() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000;
}

int serveUntil(sd_bus* bus, std::uint64_t deadlineUsec, int stopFd, const std::function<bool()>& done) {
    for (;;) {
        int r;
        do {
            // Asked before each sd_bus_process, so processing stops at the message that fulfils it
            // and a condition already met returns at once.
            if (done()) return 0;
            r = sd_bus_process(bus, nullptr);
        } while (r > 0);
        if (r < 0) return r;
        if (done()) return 0;
        const std::uint64_t now = nowUsec();
        if (now >= deadlineUsec) return -ETIMEDOUT;
        std::uint64_t until = deadlineUsec;
        if (std::uint64_t busTimeout = 0; sd_bus_get_timeout(bus, &busTimeout) >= 0)
            until = std::min(until, busTimeout);
        // Rounded up, since 1 µs left cut down to 0 ms would make the loop spin: 1 µs gives 1 ms,
        // 1500 µs give 2 ms. The 60 s cap keeps the value within an int, and the loop simply waits
        // again.
        const int waitMs =
            until <= now ? 0 : static_cast<int>(std::min<std::uint64_t>((until - now + 999) / 1000, 60'000));
        const int fd = sd_bus_get_fd(bus);
        const int events = sd_bus_get_events(bus);
        if (fd < 0) return fd;
        if (events < 0) return events;
        pollfd fds[2] = {{fd, static_cast<short>(events), 0}, {stopFd, POLLIN, 0}};
        if (poll(fds, stopFd >= 0 ? 2 : 1, waitMs) < 0 && errno != EINTR) return -errno;
        if (stopFd >= 0 && (fds[1].revents & POLLIN)) return -ECANCELED;
    }
}

int call(sd_bus* bus, sd_bus_message* message, std::uint64_t timeoutUsec, int stopFd, sd_bus_message** reply,
         sd_bus_error* error) {
    *reply = nullptr;
    Pending pending;
    sd_bus_slot* slot = nullptr;
    int r = sd_bus_call_async(bus, &slot, message, onReply, &pending, timeoutUsec);
    if (r < 0) return r;
    r = serveUntil(bus, nowUsec() + timeoutUsec, stopFd, [&] { return pending.reply != nullptr; });
    // Without an answer the slot goes, and with it the callback: a late answer is dropped.
    sd_bus_slot_unref(slot);
    if (r < 0) return r;
    if (const sd_bus_error* failure = sd_bus_message_get_error(pending.reply)) {
        r = -sd_bus_error_get_errno(failure);
        sd_bus_error_copy(error, failure);
        sd_bus_message_unref(pending.reply);
        // An error reply must not come back as a success, so one whose errno comes out as 0
        // becomes -EIO.
        return r < 0 ? r : -EIO;
    }
    *reply = pending.reply;
    return 1;
}

int flush(sd_bus* bus, std::uint64_t timeoutUsec, int stopFd) {
    // Until the connection is up (what is sent before waits in its queue) and the queue is out.
    std::uint64_t queued = 0;
    return serveUntil(bus, nowUsec() + timeoutUsec, stopFd, [&] {
        return sd_bus_get_n_queued_write(bus, &queued) < 0 || (queued == 0 && sd_bus_is_ready(bus) != 0);
    });
}

const char* failureText(int r, const sd_bus_error* error) {
    // The text is borrowed: it lasts only as long as error keeps its name.
    if (error && sd_bus_error_is_set(error)) return error->name;
    if (r == -ETIMEDOUT) return "did not answer in time";
    return std::strerror(-r);
}

} // namespace sdk::bus
