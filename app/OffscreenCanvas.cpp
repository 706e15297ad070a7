// SPDX-License-Identifier: MIT
#include "app/OffscreenCanvas.h"

#include <stdexcept>
#include <string>

#include "app/RunError.h"
#include "app/WindowModule.h"
#include "engine/os/Modules.h"
#include "engine/render/PictureModule.h"

// Set when the process links the media module's objects in (tests, benchmarks).
extern "C" decltype(archery_make_canvas) archery_make_canvas __attribute__((weak));

namespace app {

// Gets the canvas from the media module's C entry point and turns its outcome into an owned canvas
// or an exception. The entry answers with a status code, an out pointer and an error buffer.
std::unique_ptr<OffscreenCanvas> OffscreenCanvas::make(int width, int height, const std::filesystem::path& assetRoot) {
    std::string why;
    auto make = eng::moduleEntry(&archery_make_canvas, eng::kMediaModuleFile, "archery_make_canvas", why);
    if (!make)
        throw RunError("cannot make an offscreen picture of " + std::to_string(width) + "x" + std::to_string(height) +
                       ": " + why);
    const std::string& root = assetRoot.native();
    void* made = nullptr;
    eng::ModuleError error;
    switch (make(width, height, root.data(), root.size(), &made, error.data(), error.size())) {
    case ARCHERY_MODULE_OK:
        // Success with a null pointer is still treated as a failure, so null is not passed on as a
        // canvas.
        if (made) return eng::takeFromModule<OffscreenCanvas>(made);
        throw RunError("cannot make an offscreen picture: " + std::string(eng::kMediaModuleFile) + " made none");
    case ARCHERY_MODULE_FAILED: throw RunError(error.text());
    // Unlike the refusals above, any other status is thrown as a plain runtime_error, which a
    // handler for RunError does not catch.
    default: throw std::runtime_error(error.textOr("the offscreen picture failed in the media module"));
    }
}

} // namespace app
