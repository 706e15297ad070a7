#include "app/WindowRunner.h"

#include <string>
#include <utility>

#include "app/MediaModule.h"
#include "engine/os/Modules.h"
#include "engine/render/MediaModule.h"

// Set when the process links the media module's objects in (tests, benchmarks).
extern "C" int archery_run_window(const app::Options* options, const app::Script* script, std::ostream* trace,
                                  const app::SceneRegistration* registerScenes) __attribute__((weak));

namespace app {

WindowRunner::WindowRunner(const Options& options, Script script, std::ostream* trace,
                           SceneRegistration registerScenes)
    : options_(options), script_(std::move(script)), trace_(trace), registerScenes_(std::move(registerScenes)) {}

// The window, its sound and its drawing are SDL's, in the media module.
int WindowRunner::run() {
    std::string why;
    auto runWindow = eng::moduleEntry(&archery_run_window, eng::kMediaModuleFile, "archery_run_window", why);
    if (!runWindow) throw WindowError("no window could be opened: " + why);
    return runWindow(&options_, &script_, trace_, &registerScenes_);
}

} // namespace app
