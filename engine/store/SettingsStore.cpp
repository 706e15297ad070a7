// SPDX-License-Identifier: MIT
#include "engine/store/SettingsStore.h"

#include <atomic>

namespace eng {

// Counts up atomically from 1, so a new Seen's 0 matches no store.
std::uint64_t SettingsStore::nextIdentity() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

} // namespace eng
