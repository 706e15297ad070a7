// SPDX-License-Identifier: MIT
#include "tests/engine/render/RenderFixture.h"

#include <unistd.h>

#include <cmath>
#include <fstream>

#include "engine/core/Log.h"

namespace rendertest {

namespace {

// Sets up drawing tests without a window: SVG text goes into a temporary folder, an engine draws
// it through SdlRenderer onto a memory surface, and pixels are read straight from that surface. A
// test adds a camera and sprites, calls frame, and only then reads. World reads pass from atWorld
// through worldToOutput and atScreen to at, and the flip from a bottom-left to a top-left origin
// happens in atScreen alone.
std::string square(const std::string& body) {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)" + body + "</svg>";
}

std::string rect(int x, int y, int w, int h, const char* fill) {
    return "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(w) +
           "\" height=\"" + std::to_string(h) + "\" fill=\"" + fill + "\"/>";
}

// Writes the pictures once per test run and removes them at exit.
struct Assets {
    std::filesystem::path root;
    // The process id keeps test processes that run side by side from sharing a folder, which the
    // first to exit would delete under the others.
    Assets() : root(std::filesystem::temp_directory_path() / ("archery-render-test-" + std::to_string(getpid()))) {
        const auto dir = root / "sprites";
        std::filesystem::create_directories(dir);
        const auto write = [&](const char* name, const std::string& text) {
            std::ofstream(dir / (std::string(name) + ".svg")) << text;
        };
        write("red", square(rect(0, 0, 16, 16, "#ff0000")));
        write("blue", square(rect(0, 0, 16, 16, "#0000ff")));
        write("white", square(rect(0, 0, 16, 16, "#ffffff")));
        write("halves", square(rect(0, 0, 8, 16, "#ff0000") + rect(8, 0, 8, 16, "#0000ff")));
        write("stacked", square(rect(0, 0, 16, 8, "#ff0000") + rect(0, 8, 16, 8, "#0000ff")));
        write("broken", "this is not a picture");
    }
    ~Assets() {
        // With an error_code, remove_all reports a failed deletion there instead of throwing a
        // filesystem error out of a destructor.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

} // namespace

std::filesystem::path testAssets() {
    static const Assets assets;
    return assets.root;
}

eng::SpriteRef testSprite(const std::string& picture, float width, float height, eng::Vec2 pivot) {
    return std::make_shared<eng::Sprite>(eng::Sprite{picture, width, height, pivot});
}

RenderWorld::RenderWorld(int width, int height, int screenWidth, int screenHeight, std::filesystem::path assets)
    : width_(width), height_(height) {
    eng::Log::setStderrEnabled(false);
    // Width and height fall back separately: a screen given as 640 x 0 on a 1280 x 720 output
    // becomes 640 x 720.
    engine.screen().width = screenWidth > 0 ? screenWidth : width;
    engine.screen().height = screenHeight > 0 ? screenHeight : height;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) sdl = SDL_CreateSoftwareRenderer(surface_);
    // This also catches a failed surface, since sdl then stays null. ADD_FAILURE does not stop the
    // test, so the object lives on with a null renderer.
    if (!sdl) {
        ADD_FAILURE() << "no software renderer: " << SDL_GetError();
        return;
    }
    renderer = std::make_unique<eng::SdlRenderer>(sdl, std::move(assets));
    renderer->drawsInto(surface_);
    engine.setRenderer(renderer.get());
}

RenderWorld::~RenderWorld() {
    // The engine member outlives this body, so it lets go of the renderer first. Then each thing
    // goes before what it draws on: SdlRenderer, SDL's renderer, the surface.
    engine.setRenderer(nullptr);
    renderer.reset();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface_) SDL_FreeSurface(surface_);
}

eng::Camera& RenderWorld::camera(float orthographicSize, eng::Vec3 position) {
    eng::SceneObject& o = engine.createObject("Main Camera");
    o.setTag("MainCamera");
    // Only x and y of the argument count; z is fixed at -10.
    o.setPosition({position.x, position.y, -10});
    auto& c = o.addComponent<eng::Camera>();
    c.orthographicSize = orthographicSize;
    c.background = kBackgroundColor;
    return c;
}

eng::SpriteDisplay& RenderWorld::sprite(const std::string& picture, eng::Vec3 position, float width, float height,
                                        eng::Vec2 pivot, int order, eng::SceneObject* parent) {
    eng::SceneObject& o = engine.createObject(picture, parent);
    o.setPosition(position);
    auto& d = o.addComponent<eng::SpriteDisplay>();
    d.sprite = testSprite(picture, width, height, pivot);
    d.sortingOrder = order;
    return d;
}

void RenderWorld::frame() {
    engine.runFrame(1.0f / 60.0f);
    // SDL may queue drawing commands, and at reads the surface's memory directly, so the queue
    // must be carried out first.
    if (sdl) SDL_RenderFlush(sdl);
}

Rgb RenderWorld::at(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) {
        ADD_FAILURE() << "pixel (" << x << "," << y << ") is outside the output";
        return {-1, -1, -1};
    }
    // The pitch is in bytes and may exceed four times the width, so rows are stepped on a byte
    // pointer.
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch;
    const Uint32 pixel = reinterpret_cast<const Uint32*>(row)[x];
    Uint8 r, g, b;
    SDL_GetRGB(pixel, surface_->format, &r, &g, &b);
    return {r, g, b};
}

Rgb RenderWorld::atScreen(float x, float y) const {
    // On a 720 high output, y 0.5 gives row 719 and y 720 gives row 0, while y 0 gives row 720,
    // which at rejects.
    return at(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(static_cast<float>(height_) - y)));
}

float RenderWorld::pixelsPerUnit() const {
    const eng::Camera* c = engine.mainCamera();
    return c ? static_cast<float>(height_) / (2 * c->orthographicSize) : 0;
}

eng::Vec2 RenderWorld::worldToOutput(eng::Vec3 p) const {
    const eng::Camera* c = engine.mainCamera();
    const eng::Vec3 eye = c ? c->object().position() : eng::Vec3{};
    const float ppu = pixelsPerUnit();
    // With a 1280 x 720 output and a size 5 camera at the origin, a unit is 72 pixels and (1, 1)
    // maps to (712, 432). Without a camera the scale is 0, so each point maps to the centre.
    return {width_ * 0.5f + (p.x - eye.x) * ppu, height_ * 0.5f + (p.y - eye.y) * ppu};
}

Rgb RenderWorld::atWorld(eng::Vec3 p) const {
    const eng::Vec2 s = worldToOutput(p);
    return atScreen(s.x, s.y);
}

} // namespace rendertest
