// Settings kept in an SQLite file in the player's data directory; each write is committed and
// synced before setInt returns, so a record survives a crash or power cut.
#pragma once

#include "engine/store/MemorySettingsStore.h"
#include "engine/store/SettingsStore.h"

#include <filesystem>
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

    int getInt(const std::string& key) const override;
    // A failed write is logged and the value is still kept for this session.
    void setInt(const std::string& key, int value) override;
    bool hasKey(const std::string& key) const override;
    void flush() override;
    std::vector<std::pair<std::string, int>> all() const override;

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
    SqliteSettingsStore(std::filesystem::path file, Database db, Statement upsert, MemorySettingsStore cache);

    std::filesystem::path file_;
    // Reads never touch the file: the whole table is loaded at open and every write lands here too.
    MemorySettingsStore cache_;
    Database db_;
    Statement upsert_; // declared after db_ so it is finalized before the connection closes
};

} // namespace eng
