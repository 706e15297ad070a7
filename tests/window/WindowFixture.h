// SPDX-License-Identifier: MIT
// Helpers of the window tests: a temporary folder, the built executable, and child processes
// started with their own environment and folder, waited for with a limit so a stuck window
// cannot hang the suite.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/support/TempDir.h"

namespace testing_window {

using testing_support::TempDir;

// ctest names the binary; run by hand, it sits one folder above the test binary.
inline std::filesystem::path archeryBinary() {
    if (const char* fromCtest = std::getenv("ARCHERY_BINARY")) return fromCtest;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "archery";
}

// A program on PATH, or empty.
inline std::filesystem::path onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ChildSpec {
    std::vector<std::string> args;                        // args[0] is the program
    std::vector<std::pair<std::string, std::string>> env; // set in the child (empty value: unset)
    std::filesystem::path cwd;                            // empty: the test's own
    std::filesystem::path output;                         // stdout and stderr; empty: /dev/null
};

// A started process, killed if still running when it goes.
class Child {
public:
    explicit Child(const ChildSpec& spec) {
        // Everything is made before the fork: the child only calls what is safe there.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            bool replaced = false;
            for (const auto& [n, v] : spec.env) replaced = replaced || n == name;
            if (!replaced) env.push_back(entry);
        }
        for (const auto& [name, value] : spec.env)
            if (!value.empty()) env.push_back(name + "=" + value);
        std::vector<char*> argv, envp;
        for (const auto& a : spec.args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const std::string output = spec.output.empty() ? "/dev/null" : spec.output.string();

        pid_ = ::fork();
        if (pid_ != 0) return;
        if (!spec.cwd.empty() && ::chdir(spec.cwd.c_str()) != 0) ::_exit(126);
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ~Child() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }

    // The exit code once it has ended within the limit, else none (it is killed); -1 when a
    // signal ended it.
    std::optional<int> wait(std::chrono::seconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!status_) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            } else if (std::chrono::steady_clock::now() > until) {
                return std::nullopt;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Runs a program to its end (at most `limit`); the exit code, or none when it had to be killed.
inline std::optional<int> runToEnd(const ChildSpec& spec, std::chrono::seconds limit = std::chrono::seconds(120)) {
    Child child(spec);
    return child.wait(limit);
}

} // namespace testing_window
