// SPDX-License-Identifier: MIT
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
    SettingsStore() = default;
    // A copy is a store of its own; a store given other values has had a write.
    SettingsStore(const SettingsStore&) {}
    SettingsStore& operator=(const SettingsStore&) {
        noteWrite();
        return *this;
    }
    virtual ~SettingsStore() = default;
    virtual int getInt(const std::string& key) const = 0;
    virtual void setInt(const std::string& key, int value) = 0;
    virtual bool hasKey(const std::string& key) const = 0;
    // Waits until everything written so far is in durable storage.
    virtual void flush() = 0;
    // The end of a run: waits until every write so far is saved, or given up once the storage
    // has refused it for a while. Returns the error logged for what was given up (empty: all
    // was saved). Later writes are saved as before.
    virtual std::string finishSaving() = 0;
    // What the storage holds as far as this store knows, sorted by key: all() without the
    // writes not saved yet or given up. A store that saves nothing holds what it began with.
    virtual std::vector<std::pair<std::string, int>> stored() const = 0;
    // Called on the main thread once a frame: a store working in the background logs from here.
    virtual void deliverReports() {}
    // Every key with its value, sorted by key (the headless trace prints them).
    virtual std::vector<std::pair<std::string, int>> all() const = 0;

    // What a reader that follows a setting every frame last saw of a store: while the same
    // store has had no write, what it read then still holds, and it need not look again.
    class Seen {
    public:
        // True when `store` is the one seen last and has had no write since (false at first).
        bool unchanged(const SettingsStore& store) {
            const bool same = store_ == store.identity_ && writes_ == store.writes_;
            store_ = store.identity_;
            writes_ = store.writes_;
            return same;
        }

    private:
        std::uint64_t store_ = 0, writes_ = 0;
    };

protected:
    // Implementations call it on every write.
    void noteWrite() { ++writes_; }

private:
    static std::uint64_t nextIdentity();
    std::uint64_t identity_ = nextIdentity(); // never 0, never shared by two stores
    std::uint64_t writes_ = 0;
};

} // namespace eng
