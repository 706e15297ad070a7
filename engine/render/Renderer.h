// SPDX-License-Identifier: MIT
// Draws the current frame: the world through the main camera, then the UI canvases.
// Backends: none (headless, the engine skips drawing) and SDL2.
#pragma once

namespace eng {

class Engine;

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void draw(Engine& engine) = 0;
};

} // namespace eng
