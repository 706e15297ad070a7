// SPDX-License-Identifier: MIT
// What drawing the game costs on the software renderer at 1280x720, 1920x1080 and 3840x2160,
// beside SDL replaying the game's own calls for the same frames (RenderReplay.h). Each frame is
// timed on its own: median and 99th percentile; the game's frames also give the same of their
// drawing alone (draw_*: the game's logic left out), which is what the floor does. The game, the
// recording and the replay each run in a process of their own, so each one's peak memory is its
// own (peak_mb, floor_peak_mb); the ratios are the game's drawing to the floor's.
// Floor: BM_FloorFrameSoftware, at each size.
//
//   build/bench/bench_render --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "game/Context.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "RenderReplay.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/os/AssetRoot.h"
#include "engine/render/Camera.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/TurnedPictures.h"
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

// What one process measured: frame times, the drawing's alone, and its peak memory.
struct Run {
    std::vector<double> frames, drawing;
    double textRenders = 0;
    double peakMb = 0;
    bool ok = false;
};

// Runs `fn` in a process of its own and takes back what it measured, with that process's peak
// memory (its resident high-water mark).
template <class Fn>
Run inChild(Fn fn) {
    char name[] = "/tmp/bench_render_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return {};
    close(fd);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const Run r = fn();
        std::FILE* out = std::fopen(name, "wb");
        bool ok = out && r.ok;
        for (const std::vector<double>* v : {&r.frames, &r.drawing}) {
            const std::size_t n = v->size();
            ok = ok && std::fwrite(&n, sizeof n, 1, out) == 1 && std::fwrite(v->data(), sizeof(double), n, out) == n;
        }
        ok = ok && std::fwrite(&r.textRenders, sizeof r.textRenders, 1, out) == 1;
        if (out) std::fclose(out);
        _exit(ok ? 0 : 1);
    }
    Run r;
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        std::FILE* in = std::fopen(name, "rb");
        r.ok = in != nullptr;
        for (std::vector<double>* v : {&r.frames, &r.drawing}) {
            std::size_t n = 0;
            r.ok = r.ok && std::fread(&n, sizeof n, 1, in) == 1;
            if (r.ok) v->resize(n);
            r.ok = r.ok && std::fread(v->data(), sizeof(double), n, in) == n;
        }
        r.ok = r.ok && std::fread(&r.textRenders, sizeof r.textRenders, 1, in) == 1;
        if (in) std::fclose(in);
        r.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes
    }
    std::filesystem::remove(name);
    return r;
}

// The game scene at the given size drawn each frame, with the player shooting every 90 frames
// and taking the revive offer (its popup and rewarded video) whenever the lives run out. With
// `recording`, its SDL calls are noted there for the replay.
Run playGame(int w, int h, const std::filesystem::path& recording = {}) {
    SdlLibraries sdl;
    Run run;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdlRenderer = SDL_CreateSoftwareRenderer(surface);
    eng::Log::setStderrEnabled(false);
    if (!recording.empty() && !replay::beginRecording(recording)) return run;
    std::vector<double>& times = run.frames;
    std::vector<double>& drawing = run.drawing;
    {
        eng::SdlRenderer renderer(sdlRenderer, eng::findAssetRoot());
        renderer.drawsInto(surface); // as the game's own offscreen picture does
        if (!recording.empty()) renderer.onDirectShade([](const SDL_Color& c) { replay::shade(c); });
        TimedRenderer timed(renderer);
        eng::Engine engine;
        engine.screen().width = w;
        engine.screen().height = h;
        engine.setRenderer(&timed);
        scenes::registerScenes(engine);
        engine.loadScene(game::kGameScene);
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
            replay::endFrame();
        }
        run.textRenders = static_cast<double>(renderer.textRenders());
    }
    run.ok = recording.empty() || replay::finishRecording();
    SDL_DestroyRenderer(sdlRenderer);
    SDL_FreeSurface(surface);
    return run;
}

// The floor at a size: the game's calls recorded in one process, replayed by SDL in another.
// Made once per size and program run.
const Run& floorAt(int w, int h) {
    static std::map<std::pair<int, int>, Run> floors;
    if (const auto it = floors.find({w, h}); it != floors.end()) return it->second;
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("bench_render_calls_" + std::to_string(getpid()));
    Run floor;
    if (inChild([&] { return playGame(w, h, file); }).ok) {
        floor = inChild([&] {
            SdlLibraries sdl;
            Run r;
            r.frames = replay::replay(file, w, h);
            r.ok = static_cast<int>(r.frames.size()) == kFrames;
            return r;
        });
    }
    std::filesystem::remove(file);
    return floors[{w, h}] = floor;
}

void BM_GameFrameSoftware(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Run game;
    for (auto _ : state) game = inChild([&] { return playGame(w, h); });
    if (!game.ok) {
        state.SkipWithError("the game's run failed");
        return;
    }
    report(state, summarise(game.frames));
    const Percentiles drawn = summarise(game.drawing);
    state.counters["draw_median_ms"] = drawn.median;
    state.counters["draw_p99_ms"] = drawn.p99;
    state.counters["text_renders"] = game.textRenders;
    state.counters["peak_mb"] = game.peakMb;
    const Run& floor = floorAt(w, h);
    if (!floor.ok) return;
    const Percentiles bare = summarise(floor.frames);
    state.counters["floor_median_ms"] = bare.median;
    state.counters["floor_p99_ms"] = bare.p99;
    state.counters["floor_peak_mb"] = floor.peakMb;
    state.counters["median_ratio"] = drawn.median / bare.median;
    state.counters["p99_ratio"] = drawn.p99 / bare.p99;
    state.counters["peak_ratio"] = game.peakMb / floor.peakMb;
}

void BM_FloorFrameSoftware(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const Run* floor = nullptr;
    for (auto _ : state) floor = &floorAt(w, h);
    if (!floor || !floor->ok) {
        state.SkipWithError("the recording or its replay failed");
        return;
    }
    report(state, summarise(floor->frames));
    state.counters["peak_mb"] = floor->peakMb;
}

// What a kept turned copy costs and saves on the software renderer (TurnedPictures): SDL's own
// turn of a picture onto the output, the draw that makes the copy (SDL's turn into a texture
// of its own, then the copy drawn), and a draw from the copy, each to the end of SDL's drawing,
// in µs; an arrow's picture (long and thin) and a bow's (tall), at the output's scale. The copy
// repays itself once it is drawn on make / (turn - copy) frames (`repays_after_frames`), and
// `make_over_turn` must stay under 2: a copy's making never costs a frame more than twice the
// turn it saves.
void BM_TurnedCopyCosts(benchmark::State& state) {
    SdlLibraries sdl;
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const bool arrow = state.range(2) == 0;
    const int scale = h / 720;
    const int pw = (arrow ? 96 : 36) * scale, ph = (arrow ? 12 : 150) * scale;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    std::vector<Uint32> pixels(static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph));
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
            pixels[static_cast<std::size_t>(y * pw + x)] =
                static_cast<Uint32>(40 + (x + y) % 216) << 24 | static_cast<Uint32>(x % 256) << 16 | 0x8040u;
    SDL_Texture* picture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, pw, ph);
    SDL_UpdateTexture(picture, nullptr, pixels.data(), pw * 4);
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
    const SDL_FRect dst{static_cast<float>(w) * 0.4f + 0.3f, static_cast<float>(h) * 0.4f + 0.6f,
                        static_cast<float>(pw), static_cast<float>(ph)};
    const SDL_FPoint center{static_cast<float>(pw) * 0.5f, static_cast<float>(ph) * 0.5f};
    std::vector<double> turn, make, copy;
    const auto timed = [&](auto&& draw) {
        SDL_RenderFlush(r);
        const auto t0 = std::chrono::steady_clock::now();
        draw();
        SDL_RenderFlush(r);
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    };
    for (auto _ : state) {
        eng::TurnedPictures turned(r);
        turned.setOutputSize(w, h);
        for (int i = 0; i < 200; ++i) {
            const double degrees = eng::TurnedPictures::stepped(7.0 + i * 1.7, dst.w, dst.h, center);
            const auto sdlTurn = [&] { SDL_RenderCopyExF(r, picture, nullptr, &dst, degrees, &center, SDL_FLIP_NONE); };
            const auto kept = [&] { return turned.draw(picture, dst, degrees, center, SDL_FLIP_NONE); };
            turn.push_back(timed(sdlTurn));
            for (int f = 1; f < eng::TurnedPictures::kFramesToRepay; ++f) {
                if (!kept()) sdlTurn();
                turned.endFrame();
            }
            make.push_back(timed(kept));
            turned.endFrame();
            copy.push_back(timed(kept));
            turned.endFrame();
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double t = median(turn), m = median(make), c = median(copy);
    state.counters["turn_us"] = t;
    state.counters["make_us"] = m;
    state.counters["copy_us"] = c;
    state.counters["repays_after_frames"] = m / (t - c);
    state.counters["make_over_turn"] = m / t;
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_TurnedCopyCosts)
    ->ArgNames({"w", "h", "bow"})
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 1})
    ->Args({3840, 2160, 0})
    ->Args({3840, 2160, 1})
    ->Iterations(1);

// The floor first: each game run then prints its ratios to it.
BENCHMARK(BM_FloorFrameSoftware)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameFrameSoftware)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
