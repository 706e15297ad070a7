// What the benchmarks share: SDL started without a display (for software drawing), and the
// player's mouse at a world point.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"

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

inline void queueMouse(eng::Engine& e, eng::InputEvent::Kind kind, eng::Vec3 world) {
    eng::InputEvent ev;
    ev.kind = kind;
    const eng::Vec3 s = e.mainCamera()->worldToScreen(world);
    ev.position = {s.x, s.y};
    e.queueInput(ev);
}

} // namespace benchsupport
