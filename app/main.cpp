// SPDX-License-Identifier: MIT
// The archery executable: reads the command line and runs what it asks.
#include <iostream>
#include <string>
#include <vector>

#include "app/Notifications.h"
#include "app/Options.h"
#include "app/Parse.h"
#include "app/Run.h"
#include "engine/os/ProcessMemory.h"

int main(int argc, char** argv) {
    eng::shareOneHeap();
    app::Options options;
    try {
        options = app::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const app::UsageError& e) {
        std::cerr << "archery: " << app::escapeControls(e.what()) << " (see --help)\n";
        return 2;
    }
    // The reminder's timer starts the game only to post the reminder.
    if (options.mode == app::Options::Mode::PostReminder) return app::postReminder(options);
    return app::run(options, std::cout, std::cerr);
}
