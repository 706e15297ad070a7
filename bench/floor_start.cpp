// SPDX-License-Identifier: MIT
// The floor for cold start and memory: a bare SDL2 program that opens a window with a
// renderer, loads one PNG and one font, draws one frame and presents it, then says so on
// stdout and waits to be closed. Usage: floor_start PNG FONT [PICTURE_BYTES]
// With PICTURE_BYTES it also holds and draws that many bytes of pictures, as many as a game's
// first frame shows: one the window's size under everything (if there are bytes enough), then
// 256-pixel-wide ones. Each is filled a band of rows at a time, so no second full-size copy of
// one ever exists beside it.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Picture {
    SDL_Texture* texture;
    SDL_Rect at;
};

// Pictures of `bytes` in all for an output of width x height, filled with a gradient.
std::vector<Picture> makePictures(SDL_Renderer* renderer, long long bytes, int width, int height) {
    constexpr int kSide = 256, kBand = 16;
    std::vector<Picture> made;
    while (bytes > 0) {
        const bool whole = made.empty() && bytes >= 4LL * width * height;
        const int w = whole ? width : kSide;
        const int h =
            whole ? height : static_cast<int>(std::min<long long>(kSide, (bytes + 4 * kSide - 1) / (4 * kSide)));
        SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!t) break;
        std::vector<Uint32> band(static_cast<std::size_t>(w) * kBand);
        for (int y = 0; y < h; y += kBand) {
            const int rows = std::min(kBand, h - y);
            for (int r = 0; r < rows; ++r)
                for (int x = 0; x < w; ++x)
                    band[static_cast<std::size_t>(r * w + x)] =
                        0xFF000000u | static_cast<Uint32>((y + r) * 255 / h) << 16 | static_cast<Uint32>(x * 255 / w);
            const SDL_Rect part{0, y, w, rows};
            SDL_UpdateTexture(t, &part, band.data(), w * 4);
        }
        SDL_SetTextureBlendMode(t, whole ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        const int i = static_cast<int>(made.size());
        made.push_back(
            {t, whole ? SDL_Rect{0, 0, w, h}
                      : SDL_Rect{(i * 97) % std::max(1, width - w), (i * 61) % std::max(1, height - h), w, h}});
        bytes -= 4LL * w * h;
    }
    return made;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    IMG_Init(IMG_INIT_PNG);
    TTF_Init();
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
    SDL_Texture* picture = renderer ? IMG_LoadTexture(renderer, argv[1]) : nullptr;
    TTF_Font* font = TTF_OpenFont(argv[2], 36);
    if (!picture || !font) return 1;
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    const std::vector<Picture> pictures = makePictures(renderer, argc > 3 ? std::atoll(argv[3]) : 0, width, height);
    SDL_Surface* words = TTF_RenderUTF8_Blended(font, "Score : 0", {255, 255, 255, 255});
    SDL_Texture* text = SDL_CreateTextureFromSurface(renderer, words);
    SDL_RenderClear(renderer);
    for (const Picture& p : pictures) SDL_RenderCopy(renderer, p.texture, nullptr, &p.at);
    SDL_RenderCopy(renderer, picture, nullptr, nullptr);
    const SDL_Rect at{20, 20, words->w, words->h};
    SDL_RenderCopy(renderer, text, nullptr, &at);
    SDL_RenderPresent(renderer);
    // With the memory it took to get here, as the game reports its own (VmHWM).
    double peakKb = 0;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmHWM: %lf", &peakKb) == 1) break;
        std::fclose(status);
    }
    std::printf("presented (peak memory %.1f MB)\n", peakKb / 1024.0);
    std::fflush(stdout);
    // Stay up like a game would until told to go, so the peak memory is that of a running program.
    SDL_Event e;
    while (SDL_WaitEvent(&e) && e.type != SDL_QUIT) {
    }
    SDL_FreeSurface(words);
    SDL_DestroyTexture(text);
    for (const Picture& p : pictures) SDL_DestroyTexture(p.texture);
    SDL_DestroyTexture(picture);
    TTF_CloseFont(font);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    return 0;
}
