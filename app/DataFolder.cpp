// SPDX-License-Identifier: MIT
#include "app/DataFolder.h"

#include "app/RunError.h"
#include "engine/store/DataDirectory.h"

namespace app {

// Returns a given data directory as it stands, without creating or checking it here; the default
// is looked up only when none was given.
std::filesystem::path dataFolder(const Options& options) {
    if (options.dataDir) return *options.dataDir;
    if (auto folder = eng::defaultDataDirectory("archery")) return *folder;
    throw RunError("no folder for the settings: neither XDG_DATA_HOME nor HOME is set and the account has no home; "
                   "name one with --data-dir");
}

} // namespace app
