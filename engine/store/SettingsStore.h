// The player's persistent integers by key (sound switch, records, revive flag, ...).
// A missing key reads as 0. Every write is durable once setInt returns.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual int getInt(const std::string& key) const = 0;
    virtual void setInt(const std::string& key, int value) = 0;
    virtual bool hasKey(const std::string& key) const = 0;
    // Pushes everything written so far to durable storage (writes already are; kept for callers
    // that ask for it explicitly).
    virtual void flush() = 0;
    // Every key with its value, sorted by key (the headless trace prints them).
    virtual std::vector<std::pair<std::string, int>> all() const = 0;
};

} // namespace eng
