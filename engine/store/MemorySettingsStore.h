// SPDX-License-Identifier: MIT
// Settings kept only in memory: for unit tests, and the fallback when no settings file can be
// used (values are then lost when the game closes).
#pragma once

#include "engine/store/SettingsStore.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class MemorySettingsStore final : public SettingsStore {
public:
    // Starts with `stored` (a file's values that cannot be saved back, for one): what stored()
    // gives, however the values change.
    explicit MemorySettingsStore(std::map<std::string, int> stored = {});

    int getInt(const std::string& key) const override;
    void setInt(const std::string& key, int value) override;
    bool hasKey(const std::string& key) const override;
    void flush() override {}
    std::string finishSaving() override { return {}; }
    std::vector<std::pair<std::string, int>> stored() const override;
    std::vector<std::pair<std::string, int>> all() const override;

private:
    std::map<std::string, int> values_; // ordered by key, as all() promises
    std::map<std::string, int> stored_;
};

} // namespace eng
