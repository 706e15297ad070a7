// SPDX-License-Identifier: MIT
// A D-Bus address whose listener takes every connection and never says a word: a session bus
// that hangs. Connections are held open (never read, never closed) until the object goes.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"

namespace testing_support {

class HungBus {
public:
    HungBus() : dir_("hung-bus") {
        const std::string path = (dir_.path() / "bus").string();
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0)
            return;
        address_ = "unix:path=" + path;
        acceptor_ = std::thread([this] {
            while (!stop_) {
                pollfd ready{listener_, POLLIN, 0};
                if (::poll(&ready, 1, 50) <= 0) continue;
                if (const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC); c >= 0) {
                    held_.push_back(c);
                    ++taken_;
                }
            }
        });
    }
    ~HungBus() {
        stop_ = true;
        if (acceptor_.joinable()) acceptor_.join();
        for (const int c : held_) ::close(c);
        if (listener_ >= 0) ::close(listener_);
    }
    HungBus(const HungBus&) = delete;
    HungBus& operator=(const HungBus&) = delete;

    // Empty when the listener could not be made.
    const std::string& address() const { return address_; }
    // The connections taken so far.
    int taken() const { return taken_; }

private:
    TempDir dir_;
    int listener_ = -1;
    std::string address_;
    std::atomic<bool> stop_{false};
    std::atomic<int> taken_{0};
    std::vector<int> held_; // the acceptor's own until it has ended
    std::thread acceptor_;
};

} // namespace testing_support
