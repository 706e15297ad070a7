// SPDX-License-Identifier: MIT
// A long scripted headless run beside an idle one of the same length: the game scene played
// from a script with a full shot every 60 frames (its presses, pulls and releases, 4 events a
// shot; after every tenth shot the revive offer refused and the game begun again, 2 clicks),
// and the same run with no script. A runner that handles each frame's events in
// constant time keeps the two apart only by what the shots themselves cost the game.
// Floor: the idle run (no script, the target gliding, nothing stored), run beside it in each
// iteration with the same length and the same trace, written and thrown away; the ratio is
// the scripted run's µs a frame over the idle run's. And a state line with
// 1,000 and 40,000 stored settings, beside the floor of writing those settings alone. And a
// scripted push message of 1k to 100k keys, through the run to the game's handler: its time a
// key stays flat as the keys grow (a message's data is kept in linear time), and the fit says so.
//
//   build/bench/bench_scripted --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <unistd.h>

#include "Stats.h"

#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "app/Script.h"
#include "app/Trace.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"

namespace {

namespace fs = std::filesystem;

// A fresh data folder for each run, removed after it.
struct DataFolder {
    fs::path path;
    DataFolder() {
        static int count = 0;
        path = fs::temp_directory_path() /
               ("archery-bench-scripted-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        fs::create_directories(path);
    }
    ~DataFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// A full shot every 60 frames; after every tenth, the revive offer refused and the game begun
// again (each click skipped, with a warning, when its control is not up), so the shots go on
// hitting a game in play instead of a finished one.
std::string shotEvery60Frames(std::uint64_t frames) {
    std::ostringstream s;
    int shots = 0;
    for (std::uint64_t f = 10; f + 10 <= frames; f += 60) {
        s << f << " mouse down world -6.7 -1.5\n";
        s << f + 2 << " mouse move world -7.1 -1.5\n";
        s << f + 4 << " mouse move world -7.5 -1.55\n";
        s << f + 10 << " mouse up world -7.5 -1.55\n";
        if (++shots % 10 == 0 && f + 50 < frames) {
            s << f + 40 << " click NoThanks\n";
            s << f + 50 << " click RetryButton\n";
        }
    }
    return s.str();
}

// Discards what is written to it: both runs write their whole trace, as with --trace.
struct NullBuffer : std::streambuf {
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// µs a frame of a headless run of `frames` frames playing `script`, its trace written and thrown away.
double usPerFrame(const app::Script& script, std::uint64_t frames) {
    DataFolder data;
    app::Options options;
    options.mode = app::Options::Mode::Headless;
    options.frames = frames;
    options.dataDir = data.path.string();
    NullBuffer discard;
    std::ostream trace(&discard);
    app::HeadlessRunner runner(options, script, &trace);
    const auto start = std::chrono::steady_clock::now();
    runner.run();
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    return us / static_cast<double>(runner.framesRun());
}

// Range 0: frames. Each iteration runs the idle run (the floor: no script, the same length and
// trace) and then the scripted one; the counters are the medians of the iterations' figures.
void BM_HeadlessRun(benchmark::State& state) {
    eng::Log::setStderrEnabled(false);
    const auto frames = static_cast<std::uint64_t>(state.range(0));
    std::istringstream text(shotEvery60Frames(frames));
    const app::Script script = app::parseScript(text, "bench.txt");
    std::istringstream none;
    const app::Script idle = app::parseScript(none, "idle.txt");
    std::vector<double> scripted, floor;
    for (auto _ : state) {
        floor.push_back(usPerFrame(idle, frames));
        scripted.push_back(usPerFrame(script, frames));
    }
    const double us = benchstats::median(scripted), floorUs = benchstats::median(floor);
    state.counters["us_per_frame"] = us;
    state.counters["floor_us"] = floorUs;
    state.counters["ratio"] = floorUs > 0 ? us / floorUs : 0;
    state.counters["events"] = static_cast<double>(script.events.size());
}

BENCHMARK(BM_HeadlessRun)->Arg(100'000)->ArgName("frames")->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessRun)->Arg(1'000'000)->ArgName("frames")->Iterations(1)->Unit(benchmark::kMillisecond);

// A state line with many stored settings (a store a player or a crafted file has filled),
// beside its floor: the same settings put into a JSON object already made, then written.
void BM_StateLine(benchmark::State& state) {
    eng::Log::setStderrEnabled(false);
    eng::Engine engine;
    for (int i = 0; i < state.range(0); ++i) engine.store().setInt("setting." + std::to_string(i), i);
    std::size_t bytes = 0;
    for (auto _ : state) bytes = app::captureState(engine, {}).dump().size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StateLine)->Arg(1'000)->Arg(40'000)->Unit(benchmark::kMillisecond);

void BM_StateLineFloor(benchmark::State& state) {
    app::Json settings = app::Json::object();
    for (int i = 0; i < state.range(0); ++i)
        settings.get_ref<app::Json::object_t&>().emplace_back("setting." + std::to_string(i), i);
    std::size_t bytes = 0;
    for (auto _ : state) bytes = settings.dump().size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StateLineFloor)->Arg(1'000)->Arg(40'000)->Unit(benchmark::kMillisecond);

// One push message with range(0) data keys, from the script's line to the game's handler.
void BM_ScriptedPushData(benchmark::State& state) {
    eng::Log::setStderrEnabled(false);
    const auto keys = state.range(0);
    std::string line = "2 push message studio";
    for (std::int64_t i = 0; i < keys; ++i) line += " k" + std::to_string(i) + "=v";
    std::istringstream text(line + "\n");
    const app::Script script = app::parseScript(text, "bench.txt");
    double usPerKey = 0;
    for (auto _ : state) {
        DataFolder data;
        app::Options options;
        options.mode = app::Options::Mode::Headless;
        options.frames = 3;
        options.dataDir = data.path.string();
        app::HeadlessRunner runner(options, script, nullptr);
        const auto start = std::chrono::steady_clock::now();
        runner.run();
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        usPerKey = us / static_cast<double>(keys);
    }
    state.SetComplexityN(keys);
    state.counters["us_per_key"] = usPerKey;
}
BENCHMARK(BM_ScriptedPushData)
    ->RangeMultiplier(10)
    ->Range(1'000, 100'000)
    ->Complexity()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
