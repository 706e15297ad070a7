// SPDX-License-Identifier: MIT
#include "app/Notifications.h"

#include <iostream>
#include <system_error>

#include "app/DataFolder.h"
#include "app/Parse.h"
#include "app/RunError.h"

namespace app {

// Builds the notification settings from the data folder and the running executable, and posts the
// stored reminder with them.
sdk::DesktopNotificationsConfig desktopNotificationsConfig(const std::filesystem::path& dataDirectory) {
    sdk::DesktopNotificationsConfig config;
    std::error_code ec;
    // Made absolute so that the path does not depend on a later process's working directory.
    config.dataDirectory = std::filesystem::absolute(dataDirectory, ec);
    if (ec) config.dataDirectory = dataDirectory;
    // The timer's service starts this very file, wherever it was installed or built.
    config.executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    return config;
}

int postReminder(const Options& options) {
    try {
        // A RunError, such as no data folder being found, becomes exit status 2.
        return sdk::postStoredReminder(desktopNotificationsConfig(dataFolder(options)));
    } catch (const RunError& e) {
        std::cerr << "archery: " << escapeControls(e.what()) << "\n";
        return 2;
    }
}

} // namespace app
