// SPDX-License-Identifier: MIT
// The project's own https server, on 127.0.0.1 only: serves the files of a folder under a
// certificate it makes at start (an authority of its own signs it; its PEM is what a client must
// trust, e.g. the game's --set net.ca_file). For tests it also answers chosen paths with the
// faults a download must survive, and counts what each path was asked and sent.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace httplib {
class SSLServer;
}

namespace promo {

class PromoServer {
public:
    struct Options {
        std::filesystem::path root; // the folder served; empty: no files, only fault routes
        int port = 0;               // 0: any free port
        // Present a certificate that an authority other than authorityPem() signed, as a server
        // a client has no reason to trust.
        bool foreignAuthority = false;
    };

    // Listening when it returns; throws std::runtime_error when the port cannot be had.
    explicit PromoServer(Options options);
    ~PromoServer();
    PromoServer(const PromoServer&) = delete;
    PromoServer& operator=(const PromoServer&) = delete;

    int port() const { return port_; }
    // https://HOST:PORT followed by path (which starts with '/').
    std::string url(std::string_view path, std::string_view host = "127.0.0.1") const;
    // The authority the server's certificate is meant to be checked against, as PEM.
    const std::string& authorityPem() const { return authorityPem_; }
    void writeAuthority(const std::filesystem::path& file) const;

    // --- fault routes: the exact path answers so from now on instead of a file
    // That status with a short text body.
    void status(const std::string& path, int code, std::string body = "");
    // A redirect (302) to location, any scheme.
    void redirect(const std::string& path, std::string location);
    // n bytes ('a' to 'z' over and over) with their Content-Length.
    void body(const std::string& path, std::size_t n);
    // n bytes in chunks, no Content-Length; stops at the first write the client no longer takes.
    void chunkedBody(const std::string& path, std::size_t n);
    // Headers announcing `announced` bytes, then nothing until the client goes (or the server stops).
    void stallAfterHeaders(const std::string& path, std::size_t announced = 1000);
    // Headers announcing `announced` bytes, then `step` bytes every 100 ms (by default 10 bytes a
    // second).
    void dribble(const std::string& path, std::size_t announced = 1000, std::size_t step = 1);
    // Headers announcing `announced` bytes; `sent` of them, then the connection closes.
    void closeMidBody(const std::string& path, std::size_t announced, std::size_t sent);

    // --- what happened, per path
    int requests(const std::string& path) const;
    // Body bytes the server managed to hand to the connection.
    std::size_t bytesSent(const std::string& path) const;
    // True when the client stopped taking the body before its end.
    bool closedEarly(const std::string& path) const;
    // The User-Agent of the path's latest request.
    std::string userAgent(const std::string& path) const;

private:
    struct Fault {
        enum class Kind { Status, Redirect, Body, Chunked, Stall, Dribble, CloseMidBody } kind;
        int code = 200;
        std::string text;
        std::size_t bytes = 0;
        std::size_t sent = 0; // CloseMidBody: bytes sent before the close; Dribble: bytes a step
    };
    struct Stats {
        int requests = 0;
        std::size_t bytesSent = 0;
        bool closedEarly = false;
        std::string userAgent;
    };

    void addFault(const std::string& path, Fault fault);
    void noteSent(const std::string& path, std::size_t n);
    void noteClosed(const std::string& path);
    // Sleeps ms unless the server is stopping; false when it is.
    bool pause(int ms) const;

    Options options_;
    std::string authorityPem_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::map<std::string, Fault> faults_;
    std::map<std::string, Stats> stats_;
};

} // namespace promo
