// SPDX-License-Identifier: MIT
// The desktop notifications of this executable: where their files go, and --post-reminder.
#pragma once

#include <filesystem>

#include "app/Options.h"
#include "sdk/DesktopNotifications.h"

namespace app {

// The session bus, the user's config home, the given data directory and this executable.
sdk::DesktopNotificationsConfig desktopNotificationsConfig(const std::filesystem::path& dataDirectory);

// --post-reminder: posts the reminder the game stored in the data directory (--data-dir, else
// the player's default) and starts the game when it is clicked; the exit status of
// sdk::postStoredReminder.
int postReminder(const Options& options);

} // namespace app
