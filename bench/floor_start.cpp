// The floor for cold start and memory: a bare SDL2 program that opens a window with a
// renderer, loads one PNG and one font, draws one frame and presents it, then says so on
// stdout and waits to be closed. Usage: floor_start PNG FONT
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>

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
    SDL_Surface* words = TTF_RenderUTF8_Blended(font, "Score : 0", {255, 255, 255, 255});
    SDL_Texture* text = SDL_CreateTextureFromSurface(renderer, words);
    SDL_RenderClear(renderer);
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
    SDL_DestroyTexture(picture);
    TTF_CloseFont(font);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    return 0;
}
