// SPDX-License-Identifier: MIT
// The media module's runner entries (WindowModule.h).
#include "app/WindowModule.h"

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string_view>

#include "app/SdlCanvas.h"
#include "app/WindowRunner.h"
#include "engine/store/DataFolderLock.h"

namespace {

// The failures of a run that the game tells apart, each by its own code.
int windowFailure(const std::exception& e) {
    // The pointer form of dynamic_cast gives null on a mismatch instead of throwing, so the tests
    // simply fall through. WindowRunner::run turns each code back into the same exception type, so
    // a new code needs a case there too.
    if (dynamic_cast<const app::WindowError*>(&e)) return ARCHERY_WINDOW_NOT_OPENED;
    if (dynamic_cast<const eng::DataFolderLock::Taken*>(&e)) return ARCHERY_WINDOW_DATA_FOLDER_TAKEN;
    if (dynamic_cast<const app::ScriptError*>(&e)) return ARCHERY_WINDOW_SCRIPT_FAILED;
    if (dynamic_cast<const app::RunError*>(&e)) return ARCHERY_WINDOW_RUN_FAILED;
    // WindowRunner::run has no case for this code: its default throws a plain std::runtime_error.
    return ARCHERY_MODULE_FAULT;
}

int canvasFailure(const std::exception& e) {
    return dynamic_cast<const app::RunError*>(&e) ? ARCHERY_MODULE_FAILED : ARCHERY_MODULE_FAULT;
}

} // namespace

ARCHERY_MODULE_ENTRY int archery_run_window(const void* run, int* exitCode, char* error, size_t errorSize) {
    return eng::guardModuleEntry(
        error, errorSize,
        [&] {
            // The cast is unchecked, so run must point to an app::WindowRun. Its members are
            // references, and what they refer to must outlive the call.
            const auto& given = *static_cast<const app::WindowRun*>(run);
            *exitCode = app::runSdlWindow(given.options, given.script, given.trace, given.registerScenes);
            return ARCHERY_MODULE_OK;
        },
        windowFailure);
}

ARCHERY_MODULE_ENTRY int archery_make_canvas(int width, int height, const char* assetRoot, size_t assetRootSize,
                                             void** canvas, char* error, size_t errorSize) {
    return eng::guardModuleEntry(
        error, errorSize,
        [&] {
            // Pointer and length together mark the end of the path, so assetRoot needs no
            // terminating zero.
            const std::filesystem::path root(std::string_view(assetRoot, assetRootSize));
            *canvas = eng::handOut<app::OffscreenCanvas>(std::make_unique<app::SdlCanvas>(width, height, root));
            return ARCHERY_MODULE_OK;
        },
        canvasFailure);
}

ARCHERY_MODULE_ENTRY int archery_show_already_running(char* error, size_t errorSize) {
    return eng::guardModuleEntry(error, errorSize, [&]() -> int {
        // A failed start returns before SDL_QuitSubSystem, as there is nothing to undo.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return ARCHERY_MODULE_UNAVAILABLE;
        int shown = ARCHERY_MODULE_OK;
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Archery is already running",
                                     "Archery is already running: its window is open on this desktop.", nullptr) != 0) {
            // Copied out before SDL_QuitSubSystem, since a later SDL call may replace SDL's error
            // text.
            eng::writeModuleError(SDL_GetError(), error, errorSize);
            shown = ARCHERY_MODULE_FAILED;
        }
        // Reached whether or not the box was shown, to balance the successful SDL_InitSubSystem.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return shown;
    });
}
