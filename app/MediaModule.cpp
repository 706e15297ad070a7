// The media module's runner entries (MediaModule.h).
#include "app/MediaModule.h"

#include <SDL.h>

#include "app/SdlCanvas.h"
#include "engine/os/Modules.h"

// Only trace may be null, as it is handed on as a pointer; the other three are dereferenced here.
ARCHERY_MODULE_ENTRY int archery_run_window(const app::Options* options, const app::Script* script, std::ostream* trace,
                                            const app::SceneRegistration* registerScenes) {
    return app::runSdlWindow(*options, *script, trace, *registerScenes);
}

ARCHERY_MODULE_ENTRY app::OffscreenCanvas* archery_make_canvas(int width, int height,
                                                               const std::filesystem::path* assetRoot) {
    return new app::SdlCanvas(width, height, *assetRoot);
}

ARCHERY_MODULE_ENTRY int archery_show_already_running(std::string* error) {
    // With no display the caller gets 1 and error is left as it was.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
    int shown = 0;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Archery is already running",
                                 "Archery is already running: its window is open on this desktop.", nullptr) != 0) {
        *error = SDL_GetError();
        // The text is copied before the call below, since later SDL calls may replace it.
        shown = 2;
    }
    // Pairs with the successful SDL_InitSubSystem, whether or not the box was shown.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return shown;
}
