// A picture in memory that the game draws into with no display: an RGBA surface of the screen
// size, a software SDL renderer on it, and the game's renderer drawing through that. Headless
// screenshots and --render runs use it; the window saves its screenshots the same way.
#pragma once

#include <filesystem>
#include <memory>

#include "engine/render/SdlRenderer.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace app {

// Writes what the renderer has drawn this frame as a PNG; throws RunError when it cannot.
void saveFrame(SDL_Renderer* renderer, const std::filesystem::path& file);

class OffscreenCanvas {
public:
    // Throws RunError when SDL cannot make the surface or its renderer.
    OffscreenCanvas(int width, int height, const std::filesystem::path& assetRoot);
    ~OffscreenCanvas();
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    eng::Renderer& renderer() { return *renderer_; }
    void save(const std::filesystem::path& file) { saveFrame(sdlRenderer_, file); }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<eng::SdlRenderer> renderer_;
};

} // namespace app
