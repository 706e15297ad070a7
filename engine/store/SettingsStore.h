// The player's persistent integers by key (sound switch, records, revive flag, ...).
// A missing key reads as 0. A read sees every write at once; a write may reach the disk a few
// milliseconds after setInt returns, and every write has when the store is destroyed.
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
    // Waits until everything written so far is in durable storage.
    virtual void flush() = 0;
    // Called on the main thread once a frame: a store working in the background logs from here.
    virtual void deliverReports() {}
    // Every key with its value, sorted by key (the headless trace prints them).
    virtual std::vector<std::pair<std::string, int>> all() const = 0;
};

} // namespace eng
