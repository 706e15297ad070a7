#include "app/OffscreenCanvas.h"

#include <string>

#include "app/RunError.h"
#include "app/MediaModule.h"
#include "engine/os/Modules.h"
#include "engine/render/MediaModule.h"

// Set when the process links the media module's objects in (tests, benchmarks).
extern "C" app::OffscreenCanvas* archery_make_canvas(int width, int height, const std::filesystem::path* assetRoot)
    __attribute__((weak));

namespace app {

std::unique_ptr<OffscreenCanvas> OffscreenCanvas::make(int width, int height, const std::filesystem::path& assetRoot) {
    std::string why;
    auto make = eng::moduleEntry(&archery_make_canvas, eng::kMediaModuleFile, "archery_make_canvas", why);
    if (!make)
        throw RunError("cannot make an offscreen picture of " + std::to_string(width) + "x" + std::to_string(height) +
                       ": " + why);
    return std::unique_ptr<OffscreenCanvas>(make(width, height, &assetRoot));
}

} // namespace app
