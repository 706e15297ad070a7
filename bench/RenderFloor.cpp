/*
 * Draws a fixed, repeatable scene with SDL's software renderer onto a surface in memory. The
 * constructor makes the textures once, so frame() spends no time on reading files, rasterising the
 * SVG or rendering text. It stops at a missing surface, renderer or font and leaves ok false;
 * check ok before calling frame(), which uses the pointers untested. The destructor tests each
 * pointer, so it also cleans up after a constructor that stopped early.
 */
#include "RenderFloor.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>
#include <string>

namespace benchfloor {

Floor::Floor(int width, int height, const std::filesystem::path& svg, const std::filesystem::path& font) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) return;
    // Rasterises the SVG anew at each size asked for, so the sprite is not a scaled-down
    // background. Null on any failure.
    auto svgTexture = [&](int w, int h) -> SDL_Texture* {
        SDL_RWops* rw = SDL_RWFromFile(svg.c_str(), "rb");
        if (!rw) return nullptr;
        SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
        SDL_RWclose(rw);
        if (!s) return nullptr;
        SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
        SDL_FreeSurface(s);
        return t;
    };
    background = svgTexture(width, height);
    sprite = svgTexture(96, 96);
    TTF_Font* f = TTF_OpenFont(font.c_str(), height / 20);
    if (!f) return;
    for (int i = 0; i < 10; ++i) {
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, ("Score : " + std::to_string(i * 10)).c_str(), {255, 255, 255, 255});
        if (s) {
            texts[i] = SDL_CreateTextureFromSurface(renderer, s);
            SDL_FreeSurface(s);
        }
    }
    TTF_CloseFont(f);
    ok = background && sprite && texts[9];
}

Floor::~Floor() {
    for (SDL_Texture* t : texts)
        if (t) SDL_DestroyTexture(t);
    if (sprite) SDL_DestroyTexture(sprite);
    if (background) SDL_DestroyTexture(background);
    // The textures belong to the renderer and the renderer draws into the surface, hence this
    // order.
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
}

void Floor::frame(float t) {
    SDL_SetRenderDrawColor(renderer, 135, 206, 235, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, background, nullptr, nullptr);
    for (int i = 0; i < 30; ++i) {
        // Wraps the positions into the surface, which must be larger than 96 both ways: at width
        // 1280, sprite 29 has x = 2813 % 1184 = 445.
        const SDL_FRect dst{static_cast<float>((i * 97) % (surface->w - 96)),
                            static_cast<float>((i * 53) % (surface->h - 96)), 96, 96};
        SDL_RenderCopyExF(renderer, sprite, nullptr, &dst, t * 30 + i * 12, nullptr, SDL_FLIP_NONE);
    }
    for (int i = 0; i < 10; ++i) {
        int w = 0, h = 0;
        SDL_QueryTexture(texts[i], nullptr, nullptr, &w, &h);
        const SDL_Rect dst{20, 20 + i * (h + 4), w, h};
        SDL_RenderCopy(renderer, texts[i], nullptr, &dst);
    }
    for (int q = 0; q < 2; ++q) {
        const float y = 200.0f + q * 40.0f;
        const SDL_Color c{240, 235, 220, 255};
        SDL_Vertex v[4] = {
            {{100, y}, c, {0, 0}}, {{700, y + 10}, c, {0, 0}}, {{700, y + 13}, c, {0, 0}}, {{100, y + 3}, c, {0, 0}}};
        // Two triangles sharing the diagonal from corner 0 to corner 2.
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer, nullptr, v, 4, idx, 6);
    }
    SDL_RenderPresent(renderer);
}

} // namespace benchfloor
