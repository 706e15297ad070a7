// SPDX-License-Identifier: MIT
// Cold start and peak memory of the game's window beside a bare SDL2 program that does the
// least any such game does before its first frame (SDL, a window, a renderer, one PNG, one
// font, one frame). Each launch is a fresh process with a fresh data folder; the time runs
// from the spawn to the line saying the first frame is on screen, the peak memory is the
// process's high-water mark (VmHWM) as the process read it when it printed that line
// (peak_after: read from outside as the line arrives, when what follows the first frame may
// have begun). The game's picture cache lives in a
// folder of the benchmark's own, filled by the first launch (medians are of warm starts).
// Floor: BM_FloorColdStart, the bare SDL2 program floor_start.cpp, with each renderer; and
// BM_FloorWithTheGamesPicturesColdStart, the same holding as many bytes of pictures as the
// game's first frame does (it says how many on its first-frame line), so that what is left
// between the two is the game's own cost, not what it shows.
//
// Needs a display: run it under `xvfb-run -a`. Each case runs with the default renderer (GL
// where there is one) and with SDL's software renderer presenting without GL.
#include <benchmark/benchmark.h>

#include "Stats.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/TextRenderer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Launch {
    bool ok = false;
    double ms = 0;          // spawn to the first frame on screen
    double peakMb = 0;      // high-water resident memory at the first frame, as the program reports it
    double peakAfterMb = 0; // the same read from outside once the report has come
    double picturesMb = 0;  // what the game says its pictures on screen hold (0 when it does not)
    std::string error;
};

// The picture cache the launches share; main() removes it when the benchmarks are done.
fs::path benchCacheFolder() {
    return fs::temp_directory_path() / ("archery-start-bench-cache-" + std::to_string(::getpid()));
}

// VmHWM of a running process, in MB (0 when it cannot be read).
double highWaterMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0; // kB
    return 0;
}

// The number after `label` on the marker's line ("(peak memory X MB", "pictures X MB"); 0
// when there is none.
double reportedMb(const std::string& seen, const std::string& marker, const std::string& label) {
    const std::size_t at = seen.find(marker);
    if (at == std::string::npos) return 0;
    const std::string line = seen.substr(at, seen.find('\n', at) - at);
    const std::size_t p = line.find(label);
    return p == std::string::npos ? 0 : std::atof(line.c_str() + p + label.size());
}

// Starts `args` with SDL_RENDER_DRIVER set as asked, reads its stdout and stderr until `marker`
// shows up, then ends it with SIGTERM and collects its peak memory.
Launch launch(const std::vector<std::string>& args, const std::string& marker, bool software) {
    Launch result;
    int out[2];
    if (::pipe(out) != 0) return {false, 0, 0, 0, 0, "pipe"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("SDL_RENDER_DRIVER=", 0) != 0 && std::string(*e).rfind("SDL_FRAMEBUFFER_", 0) != 0 &&
            std::string(*e).rfind("XDG_CACHE_HOME=", 0) != 0)
            env.emplace_back(*e);
    // The game's picture cache in a folder of the benchmark's own: the first launch fills it,
    // the others start from it, as a player's every start after the first does.
    env.emplace_back("XDG_CACHE_HOME=" + benchCacheFolder().string());
    if (software) {
        env.emplace_back("SDL_RENDER_DRIVER=software");
        // Else SDL puts the software picture on screen through a GL texture, GL's memory and all.
        env.emplace_back("SDL_FRAMEBUFFER_ACCELERATION=0");
    }
    env.emplace_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    pid_t pid = 0;
    const auto start = Clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return {false, 0, 0, 0, 0, "cannot start " + args[0]};
    }

    std::string seen;
    pollfd ready{out[0], POLLIN, 0};
    char buffer[4096];
    while (seen.find(marker) == std::string::npos && ::poll(&ready, 1, 30'000) > 0) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    const auto shown = Clock::now();
    result.ok = seen.find(marker) != std::string::npos;
    if (!result.ok) result.error = args[0] + " never showed a frame: " + seen.substr(0, 400);
    result.ms = std::chrono::duration<double, std::milli>(shown - start).count();
    // The high-water mark as the program read its own when its frame was on screen (it says
    // so on the marker's line); the one read from outside a moment later holds the start of
    // what comes after the first frame too (the game's sound and gamepads).
    result.peakMb = reportedMb(seen, marker, "(peak memory ");
    result.picturesMb = reportedMb(seen, marker, "pictures ");
    result.peakAfterMb = highWaterMb(pid);

    ::kill(pid, SIGTERM);
    // Drain what it says on the way out so it never blocks on a full pipe.
    while (::poll(&ready, 1, 10'000) > 0 && ::read(out[0], buffer, sizeof buffer) > 0) {
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return result;
}

using benchstats::median;

// What the game's pictures on screen held at its first frame, by renderer (0: software), as
// its launches said; 0 until it has been launched.
double gamePicturesMb[2] = {0, 0};

void runLaunches(benchmark::State& state, const std::vector<std::string>& args, const std::string& marker,
                 const fs::path& dataDir = {}) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        state.SkipWithError("needs a display: run under xvfb-run -a");
        return;
    }
    const bool software = state.range(0) != 0;
    std::vector<double> times, peaks, peaksAfter, pictures;
    for (auto _ : state) {
        // A first launch: no settings file yet.
        if (!dataDir.empty()) fs::remove_all(dataDir);
        const Launch l = launch(args, marker, software);
        if (!l.ok) {
            state.SkipWithError(l.error.c_str());
            break;
        }
        state.SetIterationTime(l.ms / 1000.0);
        times.push_back(l.ms);
        peaks.push_back(l.peakMb);
        peaksAfter.push_back(l.peakAfterMb);
        pictures.push_back(l.picturesMb);
    }
    if (!dataDir.empty()) fs::remove_all(dataDir);
    state.SetLabel(software ? "software renderer" : "default renderer");
    state.counters["first_frame_ms_median"] = median(times);
    state.counters["peak_MB_median"] = median(peaks);
    state.counters["peak_MB_max"] = peaks.empty() ? 0 : *std::max_element(peaks.begin(), peaks.end());
    state.counters["peak_after_MB_median"] = median(peaksAfter);
    if (!pictures.empty() && median(pictures) > 0) {
        gamePicturesMb[software ? 1 : 0] = median(pictures);
        state.counters["pictures_MB_median"] = median(pictures);
    }
}

// The game's data folder, made anew for each launch, and its command line: --verbose, so that
// the window prints its info lines, kGameMarker among them.
constexpr const char* kGameMarker = "first frame on screen";
fs::path gameDataFolder() { return fs::temp_directory_path() / ("archery-start-bench-" + std::to_string(::getpid())); }
std::vector<std::string> gameCommand(const fs::path& data) {
    return {ARCHERY_BINARY, "--verbose", "--data-dir", data.string()};
}

void BM_GameColdStart(benchmark::State& state) {
    const fs::path data = gameDataFolder();
    runLaunches(state, gameCommand(data), kGameMarker, data);
}

void BM_FloorColdStart(benchmark::State& state) {
    const fs::path font = eng::TextRenderer::findFont();
    if (font.empty()) {
        state.SkipWithError("no font found");
        return;
    }
    runLaunches(state, {FLOOR_BINARY, FLOOR_PICTURE, font.string()}, "presented");
}

void BM_FloorWithTheGamesPicturesColdStart(benchmark::State& state) {
    const fs::path font = eng::TextRenderer::findFont();
    double& picturesMb = gamePicturesMb[state.range(0) != 0 ? 1 : 0];
    if (picturesMb == 0) {
        // Run alone: one launch of the game says how much its first frame shows.
        const fs::path data = gameDataFolder();
        picturesMb = launch(gameCommand(data), kGameMarker, state.range(0) != 0).picturesMb;
        fs::remove_all(data);
    }
    if (font.empty() || picturesMb == 0) {
        state.SkipWithError(font.empty() ? "no font found" : "the game did not say what its pictures hold");
        return;
    }
    const auto bytes = static_cast<long long>(picturesMb * 1024 * 1024);
    runLaunches(state, {FLOOR_BINARY, FLOOR_PICTURE, font.string(), std::to_string(bytes)}, "presented");
    state.counters["pictures_MB"] = picturesMb;
}

BENCHMARK(BM_FloorColdStart)->Arg(0)->Arg(1)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameColdStart)->Arg(0)->Arg(1)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorWithTheGamesPicturesColdStart)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(benchCacheFolder(), ignored);
    return 0;
}
