// SPDX-License-Identifier: MIT
// Shared pieces of the download tests: an engine whose downloads go through libcurl to our own
// https server on 127.0.0.1 (its authority trusted through net.ca_file), a record of what the
// backend reported, and a listener that only counts who connects.
#pragma once

#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/Net.h"
#include "tests/support/TempDir.h"
#include "tools/promo-server/PromoServer.h"

namespace nettest {

constexpr float kFrame = 1.0f / 60.0f;

inline void writeFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// A TCP port on 127.0.0.1 that listens and never accepts: a client that connected shows up in
// accepted(); nothing is ever answered.
class SilentListener {
public:
    SilentListener() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&at), size) != 0 || listen(fd_, 16) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size) != 0)
            return;
        fcntl(fd_, F_SETFL, O_NONBLOCK);
        port_ = ntohs(at.sin_port);
    }
    ~SilentListener() {
        for (int c : clients_) close(c);
        if (fd_ >= 0) close(fd_);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int port() const { return port_; }
    // Connections made so far (they wait in the backlog even when nobody accepts them).
    int accepted() {
        for (int c; (c = accept(fd_, nullptr, nullptr)) >= 0;) clients_.push_back(c);
        return static_cast<int>(clients_.size());
    }

private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> clients_;
};

// A port on 127.0.0.1 where nothing listens (free when asked).
inline int closedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&at), size) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) == 0)
        port = ntohs(at.sin_port);
    if (fd >= 0) close(fd);
    return port;
}

class CurlFixture : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::setStderrEnabled(false);
        writeFile(dir.path() / "a.txt", "hello\n");
        writeFile(dir.path() / "catalogue.json", R"({"clips":["one","two"]})");
        std::string binary(300, '\0');
        for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i & 0xff);
        writeFile(dir.path() / "bundle.bin", binary);
        server = std::make_unique<promo::PromoServer>(promo::PromoServer::Options{dir.path(), 0, false});
        caFile = dir.path() / "ca.pem";
        server->writeAuthority(caFile);
        engine.settings()["net.ca_file"] = caFile.string();
        useCurl();
    }

    // A fresh libcurl backend on the engine, reporting into `fetched`.
    void useCurl() {
        auto net = eng::makeCurlNetBackend(engine.settings());
        net->onFetched = [this](const eng::FetchRecord& r) { fetched.push_back(r); };
        engine.setNet(std::move(net));
    }

    // Starts a GET and waits for it as the headless runner does: settled, then handed over in
    // the next frame.
    eng::WebRequest fetch(const std::string& url, std::size_t maxBytes = eng::kDefaultMaxCatalogueBytes) {
        eng::WebRequest req = eng::WebRequest::get(engine, url, maxBytes);
        engine.net().settle();
        engine.runFrame(kFrame);
        return req;
    }

    // Runs frames until the server has been asked for path (30 s at most, for a loaded
    // machine): a transfer on the wire.
    bool reachedServer(const std::string& path) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (server->requests(path) == 0 && std::chrono::steady_clock::now() < until) {
            engine.runFrame(kFrame);
            usleep(10000);
        }
        return server->requests(path) > 0;
    }

    testing_support::TempDir dir{"net"};
    std::unique_ptr<promo::PromoServer> server;
    std::filesystem::path caFile;
    std::vector<eng::FetchRecord> fetched;
    eng::Engine engine; // after what its backend reports into, so it goes first
};

} // namespace nettest
