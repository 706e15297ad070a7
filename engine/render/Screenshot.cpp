// SPDX-License-Identifier: MIT
#include "engine/render/Screenshot.h"

#include <SDL_image.h>

#include <string>

#include "engine/core/Log.h"

namespace eng {

bool saveScreenshot(SDL_Renderer* renderer, const std::filesystem::path& png) {
    int w = 0, h = 0;
    if (!renderer || SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        Log::warning("Screenshot " + png.string() + " not saved: no output to read");
        return false;
    }
    // No alpha channel: a window back buffer's alpha is meaningless, and the picture is opaque.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    if (!surface) {
        Log::warning("Screenshot " + png.string() + " not saved: " + SDL_GetError());
        return false;
    }
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, surface->pixels, surface->pitch) == 0;
    std::string error = ok ? "" : SDL_GetError();
    if (ok) {
        // Closed by hand and checked: a full disk often shows only when the last bytes go out.
        SDL_RWops* file = SDL_RWFromFile(png.c_str(), "wb");
        ok = file && IMG_SavePNG_RW(surface, file, 0) == 0;
        if (!ok) error = file ? IMG_GetError() : SDL_GetError();
        if (file && SDL_RWclose(file) != 0 && ok) {
            ok = false;
            error = SDL_GetError();
        }
    }
    SDL_FreeSurface(surface);
    if (!ok) Log::warning("Screenshot " + png.string() + " not saved: " + error);
    return ok;
}

} // namespace eng
