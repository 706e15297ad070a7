// SPDX-License-Identifier: MIT
// What the screens cost: a scene load from the start page into the game (building it, its
// creation and first-enabled steps, and the first frame drawn on the software renderer), and
// a frame of the game with the revive popup's promotion video playing through FFmpeg.
// Floors: the headless load beside the drawn one (arg 0 and 1), the popup frame without its video.
//
//   build/bench/bench_screens --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "Stats.h"
#include "game/Context.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/os/AssetRoot.h"
#include "engine/render/SdlRenderer.h"
#include "engine/video/FfmpegVideoBackend.h"
#include "game/promotion/StreamVideo.h"
#include "scenes/Scenes.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

using benchstats::median;

double percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

// The start page, then the game: the frame that carries out the load, timed. Range 0: no
// drawing; 1: drawn on the software renderer (its new pictures rasterised in that frame).
void BM_SceneLoadStartPageToGame(benchmark::State& state) {
    eng::Log::setStderrEnabled(false);
    const bool drawn = state.range(0) != 0;
    std::unique_ptr<benchsupport::SdlLibraries> sdl;
    std::unique_ptr<benchsupport::SoftwareCanvas> canvas;
    if (drawn) {
        sdl = std::make_unique<benchsupport::SdlLibraries>();
        canvas = std::make_unique<benchsupport::SoftwareCanvas>();
    }
    std::vector<double> loads;
    for (auto _ : state) {
        eng::Engine engine;
        if (canvas) engine.setRenderer(canvas->renderer.get());
        scenes::registerScenes(engine);
        engine.loadScene(game::kStartPageScene);
        engine.runFrame(kFrame);
        engine.runFrame(kFrame);
        engine.loadScene(game::kGameScene);
        const auto start = Clock::now();
        engine.runFrame(kFrame);
        const double ms = msSince(start);
        state.SetIterationTime(ms / 1000.0);
        loads.push_back(ms);
        engine.setRenderer(nullptr);
    }
    state.counters["median_ms"] = median(loads);
    state.counters["max_ms"] = *std::max_element(loads.begin(), loads.end());
    state.SetLabel(drawn ? "first frame drawn (software)" : "headless");
}

// The game scene with the revive offer open, drawn at 1280x720 on the software renderer;
// frames timed. Range 1: its video playing (the built-in clip through FFmpeg, decoded on its
// worker); 0: the same popup with no pictures (the null video backend), the video's floor.
void BM_FrameWithPopupVideo(benchmark::State& state) {
    eng::Log::setStderrEnabled(false);
    const bool playing = state.range(0) != 0;
    benchsupport::SdlLibraries sdlLibraries;
    benchsupport::SoftwareCanvas canvas;
    std::vector<double> frames;
    for (auto _ : state) {
        eng::Engine engine;
        if (playing) engine.setVideo(std::make_unique<eng::FfmpegVideoBackend>(eng::findAssetRoot()));
        engine.setRenderer(canvas.renderer.get());
        scenes::registerScenes(engine);
        engine.loadScene(game::kGameScene);
        engine.runFrame(kFrame);
        auto* popup = game::context(engine).streamVideo.get();
        if (!popup) {
            state.SkipWithError("no popup in the game scene");
            break;
        }
        popup->showCrossPromotionVideoPopupUI();
        // Until the clip is prepared and playing, then ten seconds of play.
        for (int i = 0; i < 120; ++i) engine.runFrame(kFrame);
        for (int i = 0; i < 600; ++i) {
            const auto start = Clock::now();
            engine.runFrame(kFrame);
            frames.push_back(msSince(start));
        }
        state.SetIterationTime(median(frames) / 1000.0);
        engine.setRenderer(nullptr);
    }
    if (frames.empty()) return;
    state.counters["median_ms"] = median(frames);
    state.counters["p99_ms"] = percentile(frames, 0.99);
    state.counters["max_ms"] = *std::max_element(frames.begin(), frames.end());
    state.SetLabel(playing ? "video playing" : "popup without pictures");
}

BENCHMARK(BM_SceneLoadStartPageToGame)->Arg(0)->Arg(1)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWithPopupVideo)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
