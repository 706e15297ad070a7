// SPDX-License-Identifier: MIT
// openssl s_server on 127.0.0.1 under a certificate made for 127.0.0.1 that no authority signed
// (certificate() is what a client must trust), giving out the files of a temporary folder:
// each as its body (Mode::Files), or each as the whole response, status line and headers
// included (Mode::WholeResponses), for answers no well-behaved server would give.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

extern char** environ;

namespace testing_support {

class OpensslServer {
public:
    enum class Mode { Files, WholeResponses };

    explicit OpensslServer(Mode mode = Mode::Files) {
        static std::atomic<int> counter{0};
        dir_ = std::filesystem::temp_directory_path() /
               ("archery-https-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(dir_ / "served");
        const std::string make = "cd '" + dir_.string() +
                                 "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2"
                                 " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) {
            why_ = "openssl could not make a certificate";
            return;
        }
        port_ = freePort();
        const std::string serve = "cd '" + (dir_ / "served").string() +
                                  "' && exec openssl s_server -quiet -accept 127.0.0.1:" + std::to_string(port_) +
                                  " -cert ../cert.pem -key ../key.pem " + (mode == Mode::Files ? "-WWW" : "-HTTP") +
                                  " >/dev/null 2>&1";
        const char* argv[] = {"sh", "-c", serve.c_str(), nullptr};
        if (posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            why_ = "openssl s_server could not be started";
            return;
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!accepts(port_) && std::chrono::steady_clock::now() < until) usleep(10000);
        if (!accepts(port_)) why_ = "openssl s_server did not start listening";
    }
    ~OpensslServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    OpensslServer(const OpensslServer&) = delete;
    OpensslServer& operator=(const OpensslServer&) = delete;

    // Empty when serving; else why not.
    const std::string& why() const { return why_; }
    int port() const { return port_; }
    // https://127.0.0.1:PORT followed by path (which starts with '/').
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
    // Where the files served are; the server reads each when it is asked for.
    std::filesystem::path folder() const { return dir_ / "served"; }
    std::filesystem::path certificate() const { return dir_ / "cert.pem"; }

private:
    // A free port on the loopback address (free when asked; the server takes it right after).
    static int freePort() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        const bool ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&at), size) == 0 &&
                        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) == 0;
        if (fd >= 0) close(fd);
        return ok ? ntohs(at.sin_port) : 0;
    }
    static bool accepts(int port) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = htons(static_cast<std::uint16_t>(port));
        const bool ok = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
        if (fd >= 0) close(fd);
        return ok;
    }

    std::filesystem::path dir_;
    pid_t pid_ = 0;
    int port_ = 0;
    std::string why_;
};

} // namespace testing_support
