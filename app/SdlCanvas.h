// SPDX-License-Identifier: MIT
// The offscreen canvas with SDL (media module): an RGBA surface of the screen size, a software
// SDL renderer on it, and the game's renderer drawing through that. The window saves its
// screenshots the same way.
#pragma once

#include <filesystem>
#include <memory>

#include "app/OffscreenCanvas.h"
#include "engine/render/SdlRenderer.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace app {

// Writes what the renderer has drawn this frame as a PNG; throws RunError when it cannot.
void saveFrame(SDL_Renderer* renderer, const std::filesystem::path& file);

class SdlCanvas final : public OffscreenCanvas {
public:
    // Throws RunError when SDL cannot make the surface or its renderer.
    SdlCanvas(int width, int height, const std::filesystem::path& assetRoot);
    ~SdlCanvas() override;

    eng::Renderer& renderer() override { return *renderer_; }
    void save(const std::filesystem::path& file) override { saveFrame(sdlRenderer_, file); }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<eng::SdlRenderer> renderer_;
};

} // namespace app
