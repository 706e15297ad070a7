// The floor the game's drawing is measured against: a bare SDL2 program doing the same kind
// of work on a software surface, with no engine, scene or cache logic of ours.
#pragma once

#include <SDL.h>

#include <filesystem>

namespace benchfloor {

struct Floor {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* background = nullptr;
    SDL_Texture* sprite = nullptr;
    SDL_Texture* texts[10] = {};
    bool ok = false;

    // Loads one SVG as the background and sprite, and ten strings with one TTF font.
    Floor(int width, int height, const std::filesystem::path& svg, const std::filesystem::path& font);
    ~Floor();
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    // Clear, a full-screen background, 30 rotated sprites, 10 texts, 2 quads.
    void frame(float t);
};

} // namespace benchfloor
