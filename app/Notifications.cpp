#include "app/Notifications.h"

#include <system_error>

#include "engine/store/DataDirectory.h"

namespace app {

sdk::DesktopNotificationsConfig desktopNotificationsConfig(const std::filesystem::path& dataDirectory) {
    sdk::DesktopNotificationsConfig config;
    std::error_code ec;
    config.dataDirectory = std::filesystem::absolute(dataDirectory, ec);
    if (ec) config.dataDirectory = dataDirectory;
    // The timer's service starts this very file, wherever it was installed or built.
    config.executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    return config;
}

int postReminder(const Options& options) {
    const auto dir = options.dataDir ? std::filesystem::path(*options.dataDir) : eng::defaultDataDirectory("archery");
    return sdk::postStoredReminder(desktopNotificationsConfig(dir));
}

} // namespace app
