// SPDX-License-Identifier: MIT
// archery-promo-server as a player runs it: it says where it listens, writes the authority the
// game is told to trust, serves the folder (nothing outside it) and stops on SIGTERM.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/engine/net/NetFixture.h"

extern char** environ;

namespace nettest {
namespace {

// The server started with args; stdout read through a pipe.
class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> args) {
        args.insert(args.begin(), ARCHERY_PROMO_SERVER);
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        out_ = out[0];
    }
    ~ServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // The first line of its output, waiting 10 s at most; empty when none came.
    std::string firstLine() {
        std::string line;
        for (int i = 0; i < 1000; ++i) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            char c;
            if (read(out_, &c, 1) != 1 || c == '\n') break;
            line += c;
        }
        return line;
    }
    // Sends sig and returns the exit status (-1: killed by a signal, or not ended within 10 s).
    int stop(int sig) {
        kill(pid_, sig);
        return wait();
    }
    // The exit status once it ends by itself (-1 as above).
    int wait() {
        for (int i = 0; i < 1000; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(10000);
        }
        return -1;
    }

private:
    pid_t pid_ = 0;
    int out_ = -1;
};

class PromoServerProcess : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::setStderrEnabled(false);
        std::filesystem::create_directories(dir.path() / "root" / "clips");
        writeFile(dir.path() / "root" / "clips" / "one.txt", "first clip");
        writeFile(dir.path() / "secret.txt", "outside the root");
        auto net = eng::makeCurlNetBackend(engine.settings());
        engine.setNet(std::move(net));
    }
    eng::WebRequest fetch(const std::string& url) {
        eng::WebRequest req = eng::WebRequest::get(engine, url, 1000);
        engine.net().settle();
        engine.runFrame(kFrame);
        return req;
    }
    testing_support::TempDir dir{"promo"};
    eng::Engine engine;
};

TEST_F(PromoServerProcess, ServesItsFolderToAGameThatTrustsItsAuthority) {
    const auto ca = dir.path() / "ca.pem";
    ServerProcess server({"--root", (dir.path() / "root").string(), "--port", "0", "--ca-out", ca.string()});
    const std::string line = server.firstLine();
    const std::string prefix = "listening on 127.0.0.1:";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    const std::string port = line.substr(prefix.size());
    ASSERT_FALSE(port.empty());
    ASSERT_TRUE(std::filesystem::exists(ca));

    // Without the authority the game refuses the server; with it, it gets the files.
    const eng::WebRequest untrusted = fetch("https://localhost:" + port + "/clips/one.txt");
    EXPECT_TRUE(untrusted.isNetworkError());
    engine.settings()["net.ca_file"] = ca.string();
    const eng::WebRequest clip = fetch("https://localhost:" + port + "/clips/one.txt");
    EXPECT_EQ(clip.status(), 200) << clip.error();
    EXPECT_EQ(clip.text(), "first clip");
    for (const char* outside : {"/../secret.txt", "/clips/../../secret.txt", "/%2e%2e/secret.txt", "/clips"}) {
        SCOPED_TRACE(outside);
        const eng::WebRequest req = fetch("https://127.0.0.1:" + port + outside);
        EXPECT_EQ(req.status(), 404) << req.error();
        EXPECT_EQ(req.text().find("outside the root"), std::string::npos);
    }
    EXPECT_EQ(server.stop(SIGTERM), 0);
}

TEST_F(PromoServerProcess, OptionsItCannotUseEndItWithUsage) {
    const std::string root = dir.path().string();
    const std::string ca = (dir.path() / "ca.pem").string();
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--ca-out", ca},
                                               {"--root", root},
                                               {"--root", root, "--ca-out", ca, "--port", "65536"},
                                               {"--root", root, "--ca-out", ca, "--port", "x"},
                                               {"--root", root, "--ca-out", ca, "--colour", "blue"},
                                               {"--root"}}) {
        ServerProcess server(args);
        EXPECT_EQ(server.wait(), 2) << args.back();
    }
}

} // namespace
} // namespace nettest
