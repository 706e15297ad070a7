// What drawing the game costs on the software renderer, beside a bare SDL2 program doing the
// same kind of work (clear, a full-screen background, 30 rotated sprites, 10 texts, 2 quads),
// at 1280x720 and 1920x1080. Each frame is timed on its own: median and 99th percentile; the
// game's frames also give the same of their drawing alone (draw_*: the game's logic left out).
// Floor: BM_FloorFrameSoftware (RenderFloor.cpp), at each size.
//
//   build/bench/bench_render --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "game/Context.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "RenderFloor.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/os/AssetRoot.h"
#include "engine/render/Camera.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/Button.h"
#include "game/shooting/BowController.h"
#include "scenes/Scenes.h"

namespace {

using benchsupport::queueMouse;
using benchsupport::SdlLibraries;

// A minute of play at 60 frames a second.
constexpr int kFrames = 3600;

struct Percentiles {
    double median, p99, first, maxAfterFirst;
};

Percentiles summarise(std::vector<double> ms) {
    const double first = ms.front();
    const double maxAfterFirst = *std::max_element(ms.begin() + 1, ms.end());
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))]; };
    return {at(0.5), at(0.99), first, maxAfterFirst};
}

void report(benchmark::State& state, const Percentiles& p) {
    state.counters["median_ms"] = p.median;
    state.counters["p99_ms"] = p.p99;
    state.counters["first_ms"] = p.first;
    state.counters["max_after_first_ms"] = p.maxAfterFirst;
}

// Hands the frame to the game's renderer, noting when its drawing began: the drawing's own
// cost is that to the end of the present (SDL's software renderer draws what was queued there).
struct TimedRenderer : eng::Renderer {
    explicit TimedRenderer(eng::Renderer& r) : inner(r) {}
    void draw(eng::Engine& engine) override {
        began = std::chrono::steady_clock::now();
        inner.draw(engine);
    }
    eng::Renderer& inner;
    std::chrono::steady_clock::time_point began;
};

// The game scene at the given size drawn each frame, with the player shooting every 90 frames
// and taking the revive offer (its popup and rewarded video) whenever the lives run out.
void BM_GameFrameSoftware(benchmark::State& state) {
    SdlLibraries sdl;
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdlRenderer = SDL_CreateSoftwareRenderer(surface);
    eng::Log::setStderrEnabled(false);
    std::vector<double> times, drawing;
    std::size_t textRenders = 0;
    {
        eng::SdlRenderer renderer(sdlRenderer, eng::findAssetRoot());
        renderer.drawsInto(surface); // as the game's own offscreen picture does
        TimedRenderer timed(renderer);
        eng::Engine engine;
        engine.screen().width = w;
        engine.screen().height = h;
        engine.setRenderer(&timed);
        scenes::registerScenes(engine);
        engine.loadScene(game::kGameScene);
        for (auto _ : state) {
            times.clear();
            drawing.clear();
            for (int f = 0; f < kFrames; ++f) {
                auto* bow = game::context(engine).bowController.get();
                if (bow && bow->currentArrow && f % 90 == 10) {
                    const eng::Vec3 rope = bow->ropeTransform->position();
                    queueMouse(engine, eng::InputEvent::Kind::MouseDown, rope);
                    queueMouse(engine, eng::InputEvent::Kind::MouseMove, rope + eng::Vec3{-0.8f, -0.1f, 0});
                }
                if (f % 90 == 14 && bow)
                    queueMouse(engine, eng::InputEvent::Kind::MouseUp,
                               bow->object().position() + eng::Vec3{-1.0f, -0.1f, 0});
                // Out of lives with arrows left: the player takes the revive (a rewarded video).
                if (auto* accept = engine.find("WatchNow"); accept && f % 90 == 50)
                    accept->getComponent<eng::Button>()->click();
                const auto t0 = std::chrono::steady_clock::now();
                engine.runFrame(1.0f / 60);
                SDL_RenderPresent(sdlRenderer);
                const auto t1 = std::chrono::steady_clock::now();
                times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
                drawing.push_back(std::chrono::duration<double, std::milli>(t1 - timed.began).count());
            }
        }
        textRenders = renderer.textRenders();
    }
    SDL_DestroyRenderer(sdlRenderer);
    SDL_FreeSurface(surface);
    report(state, summarise(times));
    const Percentiles drawn = summarise(drawing);
    state.counters["draw_median_ms"] = drawn.median;
    state.counters["draw_p99_ms"] = drawn.p99;
    state.counters["text_renders"] = static_cast<double>(textRenders);
}
BENCHMARK(BM_GameFrameSoftware)->Args({1280, 720})->Args({1920, 1080})->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FloorFrameSoftware(benchmark::State& state) {
    SdlLibraries sdl;
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    benchfloor::Floor floor(w, h, eng::findAssetRoot() / "sprites" / "background.svg", eng::TextRenderer::findFont());
    if (!floor.ok) {
        state.SkipWithError("the floor program could not load its picture or font");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        times.clear();
        for (int f = 0; f < kFrames; ++f) {
            const auto t0 = std::chrono::steady_clock::now();
            floor.frame(static_cast<float>(f) / 60.0f);
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    report(state, summarise(times));
}
BENCHMARK(BM_FloorFrameSoftware)->Args({1280, 720})->Args({1920, 1080})->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
