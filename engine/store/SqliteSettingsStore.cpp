#include "engine/store/SqliteSettingsStore.h"

#include "engine/core/Log.h"

#include <array>
#include <sqlite3.h>
#include <string_view>
#include <system_error>

namespace eng {

namespace fs = std::filesystem;

namespace {

constexpr const char* fileName = "settings.sqlite";

// Long enough to ride out another connection's checkpoint, short enough not to stall a frame
// noticeably when another copy of the game holds the file.
constexpr int busyTimeoutMs = 250;

// SQLite keeps these beside the database; a damaged file's companions must move with it, or
// the fresh database would try to replay or roll back their contents.
constexpr std::array<std::string_view, 4> fileSuffixes = {"", "-wal", "-shm", "-journal"};

enum class OpenOutcome { Ok, Damaged, Unavailable };

struct OpenResult {
    OpenOutcome outcome = OpenOutcome::Ok;
    std::string problem;
    SqliteSettingsStore::Database db;
    SqliteSettingsStore::Statement upsert;
    MemorySettingsStore values;
};

// Raised while opening only; open() turns it into a log line and a fallback.
struct OpenError {
    OpenOutcome outcome;
    std::string problem;
};

// Once the file is open, these codes mean its content cannot be trusted. SQLITE_ERROR comes
// from a schema that does not match ours. Anything else (busy, I/O, permissions) is a
// problem with the surroundings, and the file is left alone.
[[noreturn]] void failWith(sqlite3* db, int rc) {
    int primary = rc & 0xff;
    bool damaged = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_ERROR;
    throw OpenError{damaged ? OpenOutcome::Damaged : OpenOutcome::Unavailable, sqlite3_errmsg(db)};
}

SqliteSettingsStore::Statement prepare(sqlite3* db, std::string_view sql, unsigned flags = 0) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), flags, &raw, nullptr);
    SqliteSettingsStore::Statement statement(raw);
    if (rc != SQLITE_OK) failWith(db, rc);
    return statement;
}

// Runs a statement that yields one text row (the PRAGMAs used here) and returns that text.
std::string singleText(sqlite3* db, std::string_view sql) {
    auto statement = prepare(db, sql);
    int rc = sqlite3_step(statement.get());
    if (rc != SQLITE_ROW) failWith(db, rc);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
    return text ? text : "";
}

void run(sqlite3* db, std::string_view sql) {
    auto statement = prepare(db, sql);
    int rc = sqlite3_step(statement.get());
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) failWith(db, rc);
}

OpenResult openFile(const fs::path& file) {
    OpenResult result;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    result.db.reset(raw);
    if (rc != SQLITE_OK) {
        result.outcome = OpenOutcome::Unavailable;
        result.problem = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        result.db.reset();
        return result;
    }
    sqlite3* db = raw;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    // Closing the last connection would checkpoint and delete a damaged file's -wal, which must
    // instead be kept beside it. Turned back on once the file is known to be sound.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    try {
        // The file is checked, and its schema read, before anything writes to an existing file,
        // so a damaged one is moved aside exactly as it was found.
        if (std::string verdict = singleText(db, "PRAGMA quick_check"); verdict != "ok") {
            throw OpenError{OpenOutcome::Damaged, "integrity check failed: " + verdict};
        }
        run(db, "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)");

        auto select = prepare(db, "SELECT key, value FROM settings");
        while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
            int length = sqlite3_column_bytes(select.get(), 0);
            result.values.setInt(std::string(key ? key : "", static_cast<std::size_t>(length)),
                                 sqlite3_column_int(select.get(), 1));
        }
        if (rc != SQLITE_DONE) failWith(db, rc);

        result.upsert = prepare(db,
                                "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                                "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                                SQLITE_PREPARE_PERSISTENT);

        if (std::string mode = singleText(db, "PRAGMA journal_mode=WAL"); mode != "wal") {
            Log::warning("Settings file " + file.string() + " cannot use write-ahead logging (journal mode is " + mode +
                         "); saving still works but is slower");
        }
        run(db, "PRAGMA synchronous=FULL");
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    } catch (const OpenError& error) {
        result.outcome = error.outcome;
        result.problem = error.problem;
        result.upsert.reset();
        result.db.reset();
    }
    return result;
}

fs::path withSuffix(const fs::path& file, std::string_view suffix) {
    fs::path result = file;
    result += suffix;
    return result;
}

bool anyExists(const fs::path& base) {
    for (auto suffix : fileSuffixes) {
        std::error_code ec;
        if (fs::exists(withSuffix(base, suffix), ec)) return true;
    }
    return false;
}

// Moves file and its companions to the first file.corrupt-<N> not yet taken. The player's
// data is never deleted: someone may still recover a record from it.
bool moveAside(const fs::path& file, fs::path& aside, std::error_code& ec) {
    for (int n = 1;; ++n) {
        aside = withSuffix(file, ".corrupt-" + std::to_string(n));
        if (!anyExists(aside)) break;
    }
    for (auto suffix : fileSuffixes) {
        fs::path from = withSuffix(file, suffix);
        bool present = fs::exists(from, ec);
        if (ec) return false;
        if (!present) continue;
        fs::rename(from, withSuffix(aside, suffix), ec);
        if (ec) return false;
    }
    return true;
}

std::unique_ptr<SettingsStore> inMemoryOnly() {
    Log::error("Settings will not be kept after the game closes");
    return std::make_unique<MemorySettingsStore>();
}

} // namespace

void SqliteSettingsStore::DatabaseCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

void SqliteSettingsStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

SqliteSettingsStore::SqliteSettingsStore(fs::path file, Database db, Statement upsert, MemorySettingsStore cache)
    : file_(std::move(file)), cache_(std::move(cache)), db_(std::move(db)), upsert_(std::move(upsert)) {}

std::unique_ptr<SettingsStore> SqliteSettingsStore::open(const fs::path& dataDir) {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        Log::error("Could not create the settings directory " + dataDir.string() + ": " + ec.message());
        return inMemoryOnly();
    }
    fs::path file = dataDir / fileName;
    OpenResult result = openFile(file);

    if (result.outcome == OpenOutcome::Damaged) {
        fs::path aside;
        if (!moveAside(file, aside, ec)) {
            Log::error("Settings file " + file.string() + " is damaged (" + result.problem +
                       ") and could not be moved aside: " + ec.message());
            return inMemoryOnly();
        }
        Log::error("Settings file " + file.string() + " is damaged (" + result.problem + "); moved it to " +
                   aside.string() + " and starting with fresh settings");
        result = openFile(file);
    }
    if (result.outcome != OpenOutcome::Ok) {
        Log::error("Could not open settings file " + file.string() + ": " + result.problem);
        return inMemoryOnly();
    }
    return std::unique_ptr<SettingsStore>(new SqliteSettingsStore(std::move(file), std::move(result.db),
                                                                  std::move(result.upsert), std::move(result.values)));
}

int SqliteSettingsStore::getInt(const std::string& key) const { return cache_.getInt(key); }

bool SqliteSettingsStore::hasKey(const std::string& key) const { return cache_.hasKey(key); }

std::vector<std::pair<std::string, int>> SqliteSettingsStore::all() const { return cache_.all(); }

void SqliteSettingsStore::setInt(const std::string& key, int value) {
    cache_.setInt(key, value);
    sqlite3_stmt* upsert = upsert_.get();
    // Autocommit: the single statement is its own transaction, synced to disk before step returns.
    int rc = sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert, 2, value);
    if (rc == SQLITE_OK) rc = sqlite3_step(upsert);
    if (rc != SQLITE_DONE) {
        Log::error("Could not save setting \"" + key + "\" to " + file_.string() + ": " + sqlite3_errmsg(db_.get()));
    }
    sqlite3_reset(upsert);
    sqlite3_clear_bindings(upsert);
}

void SqliteSettingsStore::flush() {
    int rc = sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Log::warning("Could not checkpoint settings file " + file_.string() + ": " + sqlite3_errmsg(db_.get()));
    }
}

} // namespace eng
