// SPDX-License-Identifier: MIT
// What video costs: decoding a picture of the built-in clip on the worker (demux, decode,
// RGBA conversion), and the main thread's share for each new picture on the software
// renderer: the frame with a playing video beside the same frame showing a still texture of
// the same size, and the texture upload on its own. Aim: the main thread's share under 1 ms.
// Floor: BM_MainThreadStillFrame, the same frame with a still texture.
//
//   build/bench/bench_video --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/os/AssetRoot.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiRect.h"
#include "engine/video/FfmpegDecoder.h"
#include "engine/video/FfmpegVideoBackend.h"
#include "engine/video/VideoPlayer.h"

namespace {

constexpr int kFrames = 600; // 20 s of a 30 frames a second clip, looping
constexpr float kClipFrame = 1.0f / 30;

std::filesystem::path clipFile() { return eng::findAssetRoot() / "video" / "promo.mp4"; }

struct Percentiles {
    double median, p99;
};

Percentiles summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))]; };
    return {at(0.5), at(0.99)};
}

void report(benchmark::State& state, const std::vector<double>& ms) {
    const Percentiles p = summarise(ms);
    state.counters["median_ms"] = p.median;
    state.counters["p99_ms"] = p.p99;
}

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The worker's cost of one picture, the clip looping.
void BM_DecodePicture(benchmark::State& state) {
    std::string why;
    auto decoder = eng::FfmpegDecoder::openFile(clipFile(), {}, why);
    if (!decoder) {
        state.SkipWithError(("the clip cannot be opened: " + why).c_str());
        return;
    }
    eng::FfmpegDecoder::Picture picture;
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (decoder->next(picture, true) != eng::FfmpegDecoder::Next::Picture) {
            state.SkipWithError(decoder->error().c_str());
            break;
        }
        times.push_back(msSince(t0));
    }
    if (!times.empty()) report(state, times);
    state.counters["width"] = picture.width;
    state.counters["height"] = picture.height;
}
BENCHMARK(BM_DecodePicture)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

struct Sdl {
    Sdl() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_Init(SDL_INIT_VIDEO);
    }
    ~Sdl() { SDL_Quit(); }
};

// A w x h software surface drawn by the engine, with one raw image over the whole screen.
struct Stage {
    SDL_Surface* surface;
    SDL_Renderer* sdl;
    std::unique_ptr<eng::SdlRenderer> renderer;
    eng::Engine engine;
    eng::RawImage* image = nullptr;

    Stage(int w, int h) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        renderer = std::make_unique<eng::SdlRenderer>(sdl, std::filesystem::path());
        engine.setRenderer(renderer.get());
        engine.screen().width = w;
        engine.screen().height = h;
        eng::SceneObject& canvas = engine.createObject("Canvas");
        canvas.addComponent<eng::Canvas>().referenceResolution = {static_cast<float>(w), static_cast<float>(h)};
        for (eng::SceneObject* o : {&canvas, &engine.createObject("Video", &canvas)}) {
            auto& r = o->addComponent<eng::UiRect>();
            r.anchorMin = {0, 0};
            r.anchorMax = {1, 1};
            r.sizeDelta = {0, 0};
        }
        image = &canvas.children().front()->addComponent<eng::RawImage>();
    }
    ~Stage() {
        engine.setRenderer(nullptr);
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
};

// One main-thread frame per new picture: the worker is given time (not counted) to have the
// next picture ready, as it has between frames of a game.
void BM_MainThreadVideoFrame(benchmark::State& state) {
    Sdl sdlLibraries;
    eng::Log::setStderrEnabled(false);
    Stage stage(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    stage.engine.setVideo(std::make_unique<eng::FfmpegVideoBackend>(eng::findAssetRoot()));
    auto& player = stage.engine.createObject("Player").addComponent<eng::VideoPlayer>();
    player.clip = std::make_shared<eng::VideoClip>(eng::VideoClip{"promo.mp4"});
    player.isLooping = true;
    stage.image->texture = player.texture();
    player.Play();
    for (int i = 0; i < 2000 && !player.isPrepared(); ++i) {
        stage.engine.runFrame(kClipFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!player.isPrepared()) {
        state.SkipWithError("the clip did not prepare");
        return;
    }
    std::vector<double> times;
    std::uint64_t lastSerial = 0;
    int newPictures = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
        const auto t0 = std::chrono::steady_clock::now();
        stage.engine.runFrame(kClipFrame);
        times.push_back(msSince(t0));
        const eng::VideoFrame* f = stage.engine.video().frame(player.texture());
        if (f && f->serial != lastSerial) ++newPictures;
        lastSerial = f ? f->serial : 0;
    }
    report(state, times);
    state.counters["new_picture_share"] = static_cast<double>(newPictures) / static_cast<double>(times.size());
}
BENCHMARK(BM_MainThreadVideoFrame)
    ->Args({480, 270})
    ->Args({1280, 720})
    ->Iterations(kFrames)
    ->Unit(benchmark::kMicrosecond);

// The same frame showing a still texture of the clip's size: what drawing costs without video.
void BM_MainThreadStillFrame(benchmark::State& state) {
    Sdl sdlLibraries;
    eng::Log::setStderrEnabled(false);
    Stage stage(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    SDL_Texture* still = SDL_CreateTexture(stage.sdl, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STATIC, 480, 270);
    SDL_SetTextureBlendMode(still, SDL_BLENDMODE_NONE);
    stage.renderer->setRawTexture("still", still);
    stage.image->texture = "still";
    std::vector<double> times;
    for (auto _ : state) {
        // The same pause as the video frames have, so both start from the same idle machine.
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
        const auto t0 = std::chrono::steady_clock::now();
        stage.engine.runFrame(kClipFrame);
        times.push_back(msSince(t0));
    }
    report(state, times);
    stage.renderer->setRawTexture("still", nullptr);
    SDL_DestroyTexture(still);
}
BENCHMARK(BM_MainThreadStillFrame)
    ->Args({480, 270})
    ->Args({1280, 720})
    ->Iterations(kFrames)
    ->Unit(benchmark::kMicrosecond);

// The upload alone: one 480x270 picture into a streaming texture of the software renderer.
void BM_UploadPicture(benchmark::State& state) {
    Sdl sdlLibraries;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    SDL_Texture* texture = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STREAMING, 480, 270);
    std::vector<std::uint8_t> pixels(480 * 270 * 4, 0x80);
    std::vector<double> times;
    for (auto _ : state) {
        pixels[times.size() % pixels.size()] ^= 1;
        const auto t0 = std::chrono::steady_clock::now();
        SDL_UpdateTexture(texture, nullptr, pixels.data(), 480 * 4);
        times.push_back(msSince(t0));
    }
    report(state, times);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_UploadPicture)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
