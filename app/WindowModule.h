// SPDX-License-Identifier: MIT
// The runner's entries of the media module (engine/render/PictureModule.h): the window with its
// events, pads, sound and drawing, the offscreen canvas of headless drawing, and the message
// box of a second start. The executable loads the module for these only when a run asks for
// a window or a picture, so a plain headless run loads no SDL.
#pragma once

#include <cstddef>
#include <ostream>

#include "app/GameRun.h"
#include "app/Options.h"
#include "app/Script.h"
#include "engine/os/ModuleAbi.h"

namespace app {

// Inside the module: WindowRunner::run with SDL.
int runSdlWindow(const Options& options, const Script& script, std::ostream* trace,
                 const SceneRegistration& registerScenes);

// What a window run is given, handed to the module behind an opaque pointer (both sides build it
// from this header; the handshake sees to that). trace may be null.
struct WindowRun {
    const Options& options;
    const Script& script;
    std::ostream* trace;
    const SceneRegistration& registerScenes;
};

} // namespace app

// The window run's own result codes: what WindowRunner::run throws, told apart so the game
// throws it again on its side.
enum {
    ARCHERY_WINDOW_NOT_OPENED = ARCHERY_MODULE_OWN_CODES, // app::WindowError
    ARCHERY_WINDOW_RUN_FAILED,                            // app::RunError
    ARCHERY_WINDOW_SCRIPT_FAILED,                         // app::ScriptError
    ARCHERY_WINDOW_DATA_FOLDER_TAKEN,                     // eng::DataFolderLock::Taken
};

// runSdlWindow on `run` (an app::WindowRun): ARCHERY_MODULE_OK with *exitCode, one of the codes
// above, or ARCHERY_MODULE_FAULT, each with the reason.
ARCHERY_MODULE_ENTRY int archery_run_window(const void* run, int* exitCode, char* error, size_t errorSize);
// An SDL offscreen canvas (OffscreenCanvas::make) drawing sprites from assetRoot[0,
// assetRootSize): ARCHERY_MODULE_OK with *canvas (an app::OffscreenCanvas owned by the caller),
// ARCHERY_MODULE_FAILED (SDL cannot make it) or ARCHERY_MODULE_FAULT, with the reason.
ARCHERY_MODULE_ENTRY int archery_make_canvas(int width, int height, const char* assetRoot, size_t assetRootSize,
                                             void** canvas, char* error, size_t errorSize);
// The message box telling a player who started the game twice that it is already running:
// ARCHERY_MODULE_OK shown, ARCHERY_MODULE_UNAVAILABLE no display to show it on, or another code
// with the reason it was not shown.
ARCHERY_MODULE_ENTRY int archery_show_already_running(char* error, size_t errorSize);
