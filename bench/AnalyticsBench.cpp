// SPDX-License-Identifier: MIT
// The analytics layer's cost to the main thread with the desktop file: one call (the line made
// and queued; the worker writes it), and the start-up's share: the file's worker started, the
// layer's object made, its initialisation and the activation a frame later. The goal is well
// under 0.5 ms a frame at start-up.
// Floor: none run beside it; the aim is the 0.5 ms a frame above.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/services/FacebookEvent.h"
#include "sdk/AnalyticsCollection.h"
#include "sdk/AppEvents.h"

namespace {

std::filesystem::path benchFolder() {
    return std::filesystem::temp_directory_path() / ("archery-bench-analytics-" + std::to_string(::getpid()));
}

void BM_DesktopCall(benchmark::State& state) {
    eng::Log::setStderrEnabled(false);
    eng::Engine engine;
    sdk::AnalyticsCollection::SetAnalyticsCollectionEnabled(engine, true);
    sdk::AppEvents::use(engine, sdk::makeDesktopAppEvents(benchFolder()));
    for (auto _ : state)
        sdk::AppEvents::LogAppEvent(engine, "TestingAppEvent", 10.0f,
                                    {{"TestEvent", "Log Event"}, {"Time", "12/24/2026 7:45:12 AM"}});
    // After the loop, untimed: the worker writes what is queued and stops.
    sdk::AppEvents::use(engine, nullptr);
    std::filesystem::remove_all(benchFolder());
}
BENCHMARK(BM_DesktopCall);

// The first two frames of a window run as far as analytics goes, from the worker's start.
void BM_StartUpFrames(benchmark::State& state) {
    eng::Log::setStderrEnabled(false);
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<eng::Engine>();
        sdk::AnalyticsCollection::SetAnalyticsCollectionEnabled(*engine, true);
        state.ResumeTiming();
        sdk::AppEvents::use(*engine, sdk::makeDesktopAppEvents(benchFolder()));
        engine->createObject("FacebookEvent").addComponent<game::FacebookEvent>();
        engine->runFrame(1.0f / 60.0f);
        engine->runFrame(1.0f / 60.0f);
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(benchFolder());
}
BENCHMARK(BM_StartUpFrames)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
