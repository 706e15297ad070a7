// SPDX-License-Identifier: MIT
#include "app/SdlCanvas.h"

#include <SDL.h>

#include <string>

#include "app/RunError.h"
#include "engine/render/Screenshot.h"

namespace app {

// Draws frames in memory, with no window: the constructor stacks a surface, an SDL renderer and
// the game's renderer, each on the one before, and the destructor takes them down in reverse.
void saveFrame(SDL_Renderer* renderer, const std::filesystem::path& file) {
    if (!eng::saveScreenshot(renderer, file)) throw RunError("cannot write the screenshot '" + file.string() + "'");
}

SdlCanvas::SdlCanvas(int width, int height, const std::filesystem::path& assetRoot) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) sdlRenderer_ = SDL_CreateSoftwareRenderer(surface_);
    // Still null if either call failed, so one check covers both.
    if (!sdlRenderer_) {
        // Copied first, as later SDL calls may overwrite SDL's error text.
        const std::string why = SDL_GetError();
        // The destructor does not run when the constructor throws.
        if (surface_) SDL_FreeSurface(surface_);
        throw RunError("cannot make an offscreen picture of " + std::to_string(width) + "x" + std::to_string(height) +
                       ": " + why);
    }
    renderer_ = std::make_unique<eng::SdlRenderer>(sdlRenderer_, assetRoot);
    renderer_->drawsInto(surface_);
}

SdlCanvas::~SdlCanvas() {
    // Members die only after this body, so without the reset the game's renderer would outlive the
    // SDL renderer it was given.
    renderer_.reset();
    SDL_DestroyRenderer(sdlRenderer_);
    SDL_FreeSurface(surface_);
}

} // namespace app
