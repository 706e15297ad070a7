// SPDX-License-Identifier: MIT
#include "engine/store/MemorySettingsStore.h"

#include <utility>

namespace eng {

// Two maps start equal, and writes then change only values_; values_ must stay declared first,
// since it copies the argument before stored_ moves from it.
MemorySettingsStore::MemorySettingsStore(std::map<std::string, int> stored)
    : values_(stored), stored_(std::move(stored)) {}

int MemorySettingsStore::getInt(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

void MemorySettingsStore::setInt(const std::string& key, int value) {
    values_.insert_or_assign(key, value);
    // Counts even a write of the same value, so Seen::unchanged next returns false for this store.
    noteWrite();
}

bool MemorySettingsStore::hasKey(const std::string& key) const { return values_.contains(key); }

std::vector<std::pair<std::string, int>> MemorySettingsStore::all() const { return {values_.begin(), values_.end()}; }

std::vector<std::pair<std::string, int>> MemorySettingsStore::stored() const {
    return {stored_.begin(), stored_.end()};
}

} // namespace eng
