// The runner's entries of the media module (engine/render/MediaModule.h): the window with its
// events, pads, sound and drawing, the offscreen canvas of headless drawing, and the message
// box of a second start. The executable loads the module for these only when a run asks for
// a window or a picture, so a plain headless run loads no SDL.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "app/GameRun.h"
#include "app/Options.h"
#include "app/Script.h"

namespace app {
class OffscreenCanvas;

// Inside the module: WindowRunner::run with SDL.
int runSdlWindow(const Options& options, const Script& script, std::ostream* trace, const SceneRegistration& registerScenes);
} // namespace app

extern "C" {
// runSdlWindow; throws as WindowRunner::run does.
int archery_run_window(const app::Options* options, const app::Script* script, std::ostream* trace,
                       const app::SceneRegistration* registerScenes);
// An SDL offscreen canvas (OffscreenCanvas::make), owned by the caller; throws RunError.
app::OffscreenCanvas* archery_make_canvas(int width, int height, const std::filesystem::path* assetRoot);
// The message box telling a player who started the game twice that it is already running:
// 0 shown, 1 no display to show it on, 2 not shown with *error saying why.
int archery_show_already_running(std::string* error);
}
