// SPDX-License-Identifier: MIT
// The drawing bench of the renderer tests: an engine drawn by SdlRenderer into a software
// renderer on a plain surface (no display needed), solid-colour test SVGs in a temporary
// asset folder, and pixel reads in world, screen and SDL coordinates.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SpriteDisplay.h"

namespace rendertest {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

constexpr Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kMagenta{255, 0, 255};
constexpr Rgb kBackground{51, 51, 51};
constexpr eng::Color kBackgroundColor{0.2f, 0.2f, 0.2f, 1};

// Colours within a small tolerance (filtering and blending round a little).
inline bool near(Rgb a, Rgb b, int tolerance = 12) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

namespace {
// Rows of the test tables print as their names in failure messages.
template <class Row>
auto operator<<(std::ostream& os, const Row& row) -> decltype(os << row.name) {
    return os << row.name;
}
} // namespace

// Log lines that mention text anywhere.
inline std::size_t linesMentioning(const eng::LogCapture& log, std::string_view text) {
    return static_cast<std::size_t>(std::count_if(log.lines.begin(), log.lines.end(),
                                                  [&](const std::string& l) { return l.find(text) != l.npos; }));
}

// The folder with sprites/<name>.svg for: red, blue, white (solid squares), halves (left red,
// right blue), stacked (top red, bottom blue) and broken (not an SVG).
std::filesystem::path testAssets();

// A sprite of the test pictures with its world size and pivot.
eng::SpriteRef testSprite(const std::string& picture, float width, float height, eng::Vec2 pivot = {0.5f, 0.5f});

class RenderWorld {
public:
    // Output of width x height pixels; the engine's screen is the same unless given
    // (a smaller screen is a HiDPI window: more output pixels than screen points).
    explicit RenderWorld(int width = 1280, int height = 720, int screenWidth = 0, int screenHeight = 0,
                         std::filesystem::path assets = testAssets());
    ~RenderWorld();
    RenderWorld(const RenderWorld&) = delete;
    RenderWorld& operator=(const RenderWorld&) = delete;

    // The main camera.
    eng::Camera& camera(float orthographicSize = 5, eng::Vec3 position = {});
    // A root object (or a child of parent) showing a test picture.
    eng::SpriteDisplay& sprite(const std::string& picture, eng::Vec3 position, float width, float height,
                               eng::Vec2 pivot = {0.5f, 0.5f}, int order = 0, eng::SceneObject* parent = nullptr);

    // Runs one frame, which draws.
    void frame();

    // The pixel at column x, row y from the top (SDL's coordinates).
    Rgb at(int x, int y) const;
    // The pixel under a screen point (output pixels, origin bottom-left).
    Rgb atScreen(float x, float y) const;
    // The pixel under a world point, by the main camera's view fitted to the output height.
    Rgb atWorld(eng::Vec3 p) const;
    // The output pixel of a world point (origin bottom-left).
    eng::Vec2 worldToOutput(eng::Vec3 p) const;
    // Output pixels per world unit.
    float pixelsPerUnit() const;

    int width() const { return width_; }
    int height() const { return height_; }

    eng::Engine engine;
    std::unique_ptr<eng::SdlRenderer> renderer;
    SDL_Renderer* sdl = nullptr;

private:
    SDL_Surface* surface_ = nullptr;
    int width_, height_;
};

} // namespace rendertest
