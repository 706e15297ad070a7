// SPDX-License-Identifier: MIT
#include "app/FirstFrameStartup.h"

#include <SDL.h>

#include <cstdio>
#include <string>
#include <utility>

#include "engine/audio/LazyAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/os/ProcessMemory.h"
#include "engine/render/FontChoice.h"
#include "engine/render/PictureCache.h"
#include "engine/render/SdlRenderer.h"

namespace app {

FirstFrameStartup::FirstFrameStartup(eng::Engine& engine, const eng::SdlRenderer& drawing, eng::LazyAudioBackend& sound,
                                     std::filesystem::path assets, eng::PictureCache& pictures, eng::FontChoice& font)
    : engine_(engine), drawing_(drawing), sound_(sound), assets_(std::move(assets)), pictures_(pictures), font_(font) {}

void FirstFrameStartup::framePresented() {
    // Start-up ends here for a player; launch tools and benchmarks wait for this line.
    if (!presented_) {
        // With the memory it took to get here (what comes after is no part of it), and how
        // much of it the pictures on screen hold.
        char peak[96];
        std::snprintf(peak, sizeof peak, " (peak memory %.1f MB, pictures %.2f MB)", eng::peakResidentMegabytes(),
                      static_cast<double>(drawing_.pictureBytes()) / (1024.0 * 1024.0));
        eng::Log::info(std::string("first frame on screen") + peak);
        engine_.screen().firstFrameShown = true;
        // Sound is no part of the first frame: its libraries and device come now.
        sound_.startLoading(assets_);
        // Gamepads too (looking for them walks the system's devices): pads already plugged in
        // arrive as events, as later ones do.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            eng::Log::info(std::string("no gamepads: ") + SDL_GetError());
        // And whether the font kept from the last start is still fontconfig's choice.
        font_.recheck();
    }
    presented_ = true;
}

void FirstFrameStartup::frameDone() {
    sound_.attachLoaded();
    // Pictures made for the cache are written one a frame, none before the first is shown.
    if (presented_) {
        pictures_.writeOne();
        font_.keepAnswer();
    }
}

} // namespace app
