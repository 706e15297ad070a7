// SPDX-License-Identifier: MIT
// Start-up and peak memory of a headless run that does not draw: `archery --headless --frames 1`
// with a fresh data folder, from the spawn to the process's exit, beside the least program
// that does a headless run's own work. Each launch is a fresh process; the peak memory is its
// high-water mark, from wait4's resource usage. ARCHERY_BINARY=FILE measures another build's
// executable (an older one, to compare).
// Floor: BM_FloorHeadlessStart, floor_headless.cpp (an SQLite database and one Box2D step).
#include <benchmark/benchmark.h>

#include "Stats.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Launch {
    bool ok = false;
    double ms = 0;     // spawn to exit
    double peakMb = 0; // high-water resident memory
};

// Runs args to its end with stdout and stderr on /dev/null.
Launch launch(const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    Launch result;
    pid_t pid = 0;
    const auto start = Clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return result;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return result;
    result.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    result.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

using benchstats::median;

// Each launch gets a data folder of its own, made empty: a first start.
void runLaunches(benchmark::State& state, const std::vector<std::string>& before,
                 const std::vector<std::string>& after) {
    const fs::path data = fs::temp_directory_path() / ("archery-headless-bench-" + std::to_string(::getpid()));
    std::vector<double> times, peaks;
    for (auto _ : state) {
        fs::remove_all(data);
        fs::create_directories(data);
        std::vector<std::string> args = before;
        args.push_back(data.string());
        args.insert(args.end(), after.begin(), after.end());
        const Launch l = launch(args);
        if (!l.ok) {
            state.SkipWithError((args[0] + " failed").c_str());
            break;
        }
        state.SetIterationTime(l.ms / 1000.0);
        times.push_back(l.ms);
        peaks.push_back(l.peakMb);
    }
    fs::remove_all(data);
    state.counters["start_ms_median"] = median(times);
    state.counters["peak_MB_median"] = median(peaks);
    state.counters["peak_MB_max"] = peaks.empty() ? 0 : *std::max_element(peaks.begin(), peaks.end());
}

void BM_HeadlessStart(benchmark::State& state) {
    const char* other = std::getenv("ARCHERY_BINARY");
    runLaunches(state, {other && *other ? other : ARCHERY_BINARY, "--headless", "--frames", "1", "--data-dir"}, {});
}

void BM_FloorHeadlessStart(benchmark::State& state) { runLaunches(state, {FLOOR_BINARY}, {}); }

BENCHMARK(BM_FloorHeadlessStart)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessStart)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
