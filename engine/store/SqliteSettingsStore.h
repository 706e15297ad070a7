// SPDX-License-Identifier: MIT
// Settings kept in an SQLite file in the player's data directory. Reads come from memory and a
// write returns at once: a writer thread of its own commits and syncs it (write-ahead log,
// synchronous FULL) right away, so a record is on disk within a few milliseconds of setInt and
// survives a crash or power cut; everything written is on disk when the store is destroyed.
#pragma once

#include "engine/core/Log.h"
#include "engine/store/MemorySettingsStore.h"
#include "engine/store/SettingsStore.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class SqliteSettingsStore final : public SettingsStore {
public:
    // Opens or creates dataDir/settings.sqlite. Never fails: a damaged file is moved aside to
    // settings.sqlite.corrupt-<N> and replaced; if no file can be used, the returned store keeps
    // settings in memory only. Every problem is logged.
    static std::unique_ptr<SettingsStore> open(const std::filesystem::path& dataDir);

    ~SqliteSettingsStore() override;

    int getInt(const std::string& key) const override;
    // Never waits for the disk. A write the file refuses (another program holding it, a full or
    // failing disk) is kept for this session and tried again, with growing pauses, until it
    // lands; a refusal that lasts over 2 s is logged, once.
    void setInt(const std::string& key, int value) override;
    bool hasKey(const std::string& key) const override;
    // Waits until every write so far has been tried once more and the log folded into the main
    // file: for the end of a run, not for the middle of play.
    void flush() override;
    // The same for the end of a run, but a write the file refuses for 2 s is given up.
    std::string finishSaving() override;
    std::vector<std::pair<std::string, int>> stored() const override;
    std::vector<std::pair<std::string, int>> all() const override;
    // Passes the writer's news (a failed save, a recovery) to the log, on the calling thread.
    void deliverReports() override;

    // Owning SQLite handles; public only so the opening code can build them before the store.
    struct DatabaseCloser {
        void operator()(sqlite3* db) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

private:
    class Writer;
    struct Report {
        LogLevel level;
        std::string text;
    };
    SqliteSettingsStore(std::filesystem::path file, Database db, Statement upsert, std::map<std::string, int> values);

    // Reads never touch the file: the whole table is loaded at open and every write lands here too.
    MemorySettingsStore cache_;
    std::unique_ptr<Writer> writer_; // the only user of the connection once the store is made
};

} // namespace eng
