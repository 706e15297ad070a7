// SPDX-License-Identifier: MIT
#include "app/Run.h"

#include <cstdlib>
#include <fstream>
#include <string_view>
#include <utility>

#include "app/GameRun.h"
#include "app/HeadlessRunner.h"
#include "app/Notifications.h"
#include "app/Parse.h"
#include "app/Script.h"
#include "app/WindowModule.h"
#include "app/WindowRunner.h"
#include "engine/core/Log.h"
#include "engine/os/Modules.h"
#include "engine/render/PictureModule.h"
#include "engine/store/DataFolderLock.h"

// Set when the process links the media module's objects in (tests, benchmarks).
extern "C" decltype(archery_show_already_running) archery_show_already_running __attribute__((weak));

namespace app {

namespace {

// A player who started the game twice sees why the second window never came (in a message box
// from the media module, when there is a display to show it on). ARCHERY_NO_MESSAGE_BOX=1 leaves
// the box out, for tests and scripts that have no one to close it: the line on stderr remains.
void showAlreadyRunning(std::ostream& err) {
    if (const char* noBox = std::getenv("ARCHERY_NO_MESSAGE_BOX"); noBox && std::string_view(noBox) == "1") return;
    std::string why;
    auto show =
        eng::moduleEntry(&archery_show_already_running, eng::kMediaModuleFile, "archery_show_already_running", why);
    if (show) {
        eng::ModuleError error;
        const int shown = show(error.data(), error.size());
        if (shown == ARCHERY_MODULE_OK || shown == ARCHERY_MODULE_UNAVAILABLE) return;
        why = error.textOr("the media module did not say why");
    }
    err << "archery: no message box could be shown: " << why << "\n";
}

// Log lines belong in the trace; the terminal stays quiet while one is written.
class QuietStderr {
public:
    explicit QuietStderr(bool quiet) : quiet_(quiet) {
        if (quiet_) eng::Log::setStderrEnabled(false);
    }
    ~QuietStderr() {
        if (quiet_) eng::Log::setStderrEnabled(true);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    bool quiet_;
};

} // namespace

int run(const Options& options, std::ostream& out, std::ostream& err) {
    switch (options.mode) {
    case Options::Mode::Help: out << usageText(); return 0;
    case Options::Mode::Version: out << "archery " << ARCHERY_VERSION << "\n"; return 0;
    case Options::Mode::PostReminder: return postReminder(options);
    case Options::Mode::Window:
    case Options::Mode::Headless: break;
    }
    try {
        Script script = options.scriptPath ? loadScript(*options.scriptPath) : Script{};
        std::ofstream file;
        std::ostream* trace = nullptr;
        if (options.tracePath && *options.tracePath == "-") {
            trace = &out;
        } else if (options.tracePath) {
            file.open(*options.tracePath, std::ios::out | std::ios::trunc);
            if (!file) throw RunError("cannot write the trace file '" + *options.tracePath + "'");
            trace = &file;
        }
        int code = 0;
        {
            QuietStderr quiet(trace != nullptr);
            if (options.mode == Options::Mode::Window) {
                // A player's terminal gets what needs attention; --verbose (and the trace) gets it all.
                if (!options.verbose) eng::Log::setStderrLevel(eng::LogLevel::Warning);
                code = WindowRunner(options, std::move(script), trace).run();
            } else {
                code = HeadlessRunner(options, std::move(script), trace).run();
            }
        }
        // A trace that did not reach its file in full is a failed run, whatever the game did.
        if (file.is_open()) {
            file.close();
            if (!file) throw RunError("could not write the whole trace to '" + *options.tracePath + "'");
        } else if (trace) {
            trace->flush();
            if (!*trace) throw RunError("could not write the whole trace to standard output");
        }
        return code;
    } catch (const eng::DataFolderLock::Taken& e) {
        err << "archery: " << escapeControls(e.what()) << "\n";
        if (options.mode != Options::Mode::Window) return 2;
        showAlreadyRunning(err);
        return 1;
    } catch (const ScriptError& e) {
        err << "archery: " << escapeControls(e.what()) << "\n";
    } catch (const RunError& e) {
        err << "archery: " << escapeControls(e.what()) << "\n";
    } catch (const WindowError& e) {
        err << "archery: " << escapeControls(e.what()) << " (--headless plays without a window)\n";
        return 1;
    } catch (const std::exception& e) {
        // Not the caller's mistake: a fault of the game itself.
        err << "archery: the run failed: " << escapeControls(e.what()) << "\n";
        return 1;
    }
    return 2;
}

} // namespace app
