// SPDX-License-Identifier: MIT
// What the benchmarks share: SDL started without a display, a software canvas the game's
// renderer draws into, and the player's mouse at a world point.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/os/AssetRoot.h"
#include "engine/render/Camera.h"
#include "engine/render/SdlRenderer.h"

namespace benchsupport {

struct SdlLibraries {
    SdlLibraries() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_Init(SDL_INIT_VIDEO);
        IMG_Init(IMG_INIT_PNG);
        TTF_Init();
    }
    ~SdlLibraries() {
        TTF_Quit();
        IMG_Quit();
        SDL_Quit();
    }
    SdlLibraries(const SdlLibraries&) = delete;
    SdlLibraries& operator=(const SdlLibraries&) = delete;
};

// A 1280x720 software canvas, the game's renderer drawing into it; a renderer of its own per
// canvas, so each new one rasterises its pictures afresh. SDL must be started (SdlLibraries).
struct SoftwareCanvas {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<eng::SdlRenderer> renderer;

    SoftwareCanvas() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        renderer = std::make_unique<eng::SdlRenderer>(sdl, eng::findAssetRoot());
    }
    ~SoftwareCanvas() {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    SoftwareCanvas(const SoftwareCanvas&) = delete;
    SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;
};

inline void queueMouse(eng::Engine& e, eng::InputEvent::Kind kind, eng::Vec3 world) {
    eng::InputEvent ev;
    ev.kind = kind;
    const eng::Vec3 s = e.mainCamera()->worldToScreen(world);
    ev.position = {s.x, s.y};
    e.queueInput(ev);
}

} // namespace benchsupport
