// SPDX-License-Identifier: MIT
// The folder a run keeps the player's files in: the settings store, the recorded app events,
// the reminders' state.
#pragma once

#include <filesystem>

#include "app/Options.h"

namespace app {

// Where a run keeps the player's files: --data-dir, else the user's data folder. Throws
// RunError when the user has none (no XDG_DATA_HOME, HOME or home in the account).
std::filesystem::path dataFolder(const Options& options);

} // namespace app
