// SPDX-License-Identifier: MIT
#include "app/WindowRunner.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "app/WindowModule.h"
#include "engine/os/Modules.h"
#include "engine/render/PictureModule.h"
#include "engine/store/DataFolderLock.h"

// Set when the process links the media module's objects in (tests, benchmarks).
extern "C" decltype(archery_run_window) archery_run_window __attribute__((weak));

namespace app {

WindowRunner::WindowRunner(const Options& options, Script script, std::ostream* trace, SceneRegistration registerScenes)
    : options_(options), script_(std::move(script)), trace_(trace), registerScenes_(std::move(registerScenes)) {}

// The window, its sound and its drawing are SDL's, in the media module; what the run threw
// there is thrown again here, as the same kind.
int WindowRunner::run() {
    std::string why;
    auto runWindow = eng::moduleEntry(&archery_run_window, eng::kMediaModuleFile, "archery_run_window", why);
    if (!runWindow) throw WindowError("no window could be opened: " + why);
    const WindowRun given{options_, script_, trace_, registerScenes_};
    int exitCode = 0;
    eng::ModuleError error;
    switch (runWindow(&given, &exitCode, error.data(), error.size())) {
    case ARCHERY_MODULE_OK: return exitCode;
    case ARCHERY_WINDOW_NOT_OPENED: throw WindowError(error.text());
    case ARCHERY_WINDOW_RUN_FAILED: throw RunError(error.text());
    case ARCHERY_WINDOW_SCRIPT_FAILED: throw ScriptError(error.text());
    case ARCHERY_WINDOW_DATA_FOLDER_TAKEN: throw eng::DataFolderLock::Taken(error.text());
    default: throw std::runtime_error(error.textOr("the window run failed in the media module"));
    }
}

} // namespace app
