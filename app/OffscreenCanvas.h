// SPDX-License-Identifier: MIT
// A picture in memory that the game draws into with no display, for headless screenshots and
// --render runs. SDL draws it, in the media module (app/SdlCanvas.h), loaded by make().
#pragma once

#include <filesystem>
#include <memory>

#include "engine/render/Renderer.h"

namespace app {

class OffscreenCanvas {
public:
    // A canvas of width x height pixels drawing sprites from assetRoot. Throws RunError when
    // it cannot be made (no media module, or SDL cannot make the picture).
    static std::unique_ptr<OffscreenCanvas> make(int width, int height, const std::filesystem::path& assetRoot);

    OffscreenCanvas() = default;
    virtual ~OffscreenCanvas() = default;
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    virtual eng::Renderer& renderer() = 0;
    // Writes what was drawn this frame as a PNG; throws RunError when it cannot.
    virtual void save(const std::filesystem::path& file) = 0;
};

} // namespace app
