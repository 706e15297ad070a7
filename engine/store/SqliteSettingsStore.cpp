// SPDX-License-Identifier: MIT
#include "engine/store/SqliteSettingsStore.h"

#include "engine/core/Log.h"
#include "engine/store/CacheFile.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <pthread.h>
#include <signal.h>
#include <sqlite3.h>
#include <string_view>
#include <sys/statvfs.h>
#include <system_error>
#include <thread>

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

// ReadOnly: sound, read, but the file refuses writes (a read-only file or file system).
enum class OpenOutcome { Ok, Damaged, Unavailable, ReadOnly };

struct OpenResult {
    OpenOutcome outcome = OpenOutcome::Ok;
    std::string problem;
    SqliteSettingsStore::Database db;
    SqliteSettingsStore::Statement upsert;
    std::map<std::string, int> values;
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

// Only what this store makes may be in the file: its one table of text keys and integer values,
// and that table's key index. A trigger (which would run on every save), a view, another table
// or other columns mean a file this game did not write, and it is not trusted.
void checkSchema(sqlite3* db) {
    auto rows = prepare(db, "SELECT type, name FROM sqlite_schema");
    bool table = false;
    int rc;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 0));
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 1));
        const std::string_view t = type ? type : "", n = name ? name : "";
        if (t == "table" && n == "settings")
            table = true;
        else if (!(t == "index" && n == "sqlite_autoindex_settings_1"))
            throw OpenError{OpenOutcome::Damaged,
                            "it holds a " + std::string(t) + " '" + std::string(n) + "' that the game does not make"};
    }
    if (rc != SQLITE_DONE) failWith(db, rc);
    if (!table) return;
    // cid, name, type, notnull, default, pk
    auto columns = prepare(db, "PRAGMA table_info(settings)");
    std::string shape;
    while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 1));
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 2));
        shape += std::string(name ? name : "") + " " + (type ? type : "") + " " +
                 std::to_string(sqlite3_column_int(columns.get(), 3)) + " " +
                 std::to_string(sqlite3_column_int(columns.get(), 5)) + ";";
    }
    if (rc != SQLITE_DONE) failWith(db, rc);
    if (shape != "key TEXT 1 1;value INTEGER 1 0;")
        throw OpenError{OpenOutcome::Damaged, "its settings table is not the game's"};
}

// A stored value as the game reads it: 32 bits, the nearest such value for a larger one, and 0
// for anything that is no whole number (a crafted file's text); either is logged.
int readValue(sqlite3_stmt* select, const std::string& key, const fs::path& file) {
    if (sqlite3_column_type(select, 1) != SQLITE_INTEGER) {
        Log::warning("Setting \"" + key + "\" in " + file.string() + " is not a whole number; it reads as 0");
        return 0;
    }
    const sqlite3_int64 wide = sqlite3_column_int64(select, 1);
    const auto value = static_cast<int>(std::clamp<sqlite3_int64>(wide, INT_MIN, INT_MAX));
    if (value != wide)
        Log::warning("Setting \"" + key + "\" in " + file.string() + " is " + std::to_string(wide) +
                     ", beyond 32 bits; it reads as " + std::to_string(value));
    return value;
}

// An SQLite URI naming file: every byte but the plainest percent-encoded, so a '?', '#' or '%'
// in the folder's name stays part of the path.
std::string uriOf(const fs::path& file) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : file.string()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '.' || c == '-' || c == '_' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xf];
        }
    }
    return uri;
}

// How a file is opened: for reading and writing (made when missing), or only read, through a
// URI with these parameters ("mode=ro", "immutable=1").
struct Access {
    const char* readOnlyParameters = nullptr;
};

OpenResult openFile(const fs::path& file, Access access = {}) {
    OpenResult result;
    sqlite3* raw = nullptr;
    const std::string name = access.readOnlyParameters ? uriOf(file) + "?" + access.readOnlyParameters : file.string();
    const int flags =
        access.readOnlyParameters ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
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
        // Nothing the file itself declares (triggers, views, functions in its schema) runs.
        run(db, "PRAGMA trusted_schema=OFF");
        if (std::string verdict = singleText(db, "PRAGMA quick_check"); verdict != "ok") {
            throw OpenError{OpenOutcome::Damaged, "integrity check failed: " + verdict};
        }
        checkSchema(db);
        const bool readOnly = sqlite3_db_readonly(db, "main") == 1;
        // A file made now is made without a sync at each step (eight of them, with the switch
        // to write-ahead logging): it is put on the disk once, whole, before any value is
        // written. A crash before that leaves a file that held nothing yet: made again next
        // time (moved aside first if it is torn).
        const bool making =
            !readOnly && singleText(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'settings'") == "0";
        if (making) run(db, "PRAGMA synchronous=OFF");
        if (!readOnly)
            run(db, "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)");

        if (!readOnly || singleText(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'settings'") == "1") {
            auto select = prepare(db, "SELECT key, value FROM settings");
            while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
                const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
                int length = sqlite3_column_bytes(select.get(), 0);
                std::string name(key ? key : "", static_cast<std::size_t>(length));
                const int value = readValue(select.get(), name, file);
                result.values.insert_or_assign(name, value);
            }
            if (rc != SQLITE_DONE) failWith(db, rc);
        }
        if (readOnly) {
            result.outcome = OpenOutcome::ReadOnly;
            result.db.reset();
            return result;
        }

        result.upsert = prepare(db,
                                "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                                "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                                SQLITE_PREPARE_PERSISTENT);

        if (std::string mode = singleText(db, "PRAGMA journal_mode=WAL"); mode != "wal") {
            Log::warning("Settings file " + file.string() + " cannot use write-ahead logging (journal mode is " + mode +
                         "); saving still works but is slower");
        }
        if (making && !syncFileAndFolder(file))
            throw OpenError{OpenOutcome::Unavailable, "the new file could not be put on the disk"};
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

// Why a file that opened only for reading refused writing, as far as its file system tells.
std::string whyReadOnly(const fs::path& file, const std::string& problem) {
    struct statvfs fileSystem {};
    if (statvfs(file.parent_path().c_str(), &fileSystem) == 0) {
        if (fileSystem.f_flag & ST_RDONLY) return "its file system is read-only";
        if (fileSystem.f_bavail == 0) return "the disk is full";
    }
    return problem;
}

// A file that cannot be opened for writing (a read-only file system, a full disk, a folder that
// refuses the companions SQLite makes beside the file) may still be read. A read-only
// connection sees what the file's log holds too, but needs the shared-memory companion; where
// none can be made, the file is read as it stands, and `note` says that a log beside it is not.
OpenResult openReadOnly(const fs::path& file, std::string& note) {
    std::error_code ec;
    OpenResult result;
    result.outcome = OpenOutcome::Unavailable;
    if (!fs::is_regular_file(file, ec)) return result;
    result = openFile(file, {"mode=ro"});
    if (result.outcome != OpenOutcome::Unavailable) return result;
    result = openFile(file, {"immutable=1"});
    // Read without locks, a failed check may be another program's write caught halfway: such a
    // file is not moved aside.
    if (result.outcome == OpenOutcome::Damaged) result.outcome = OpenOutcome::Unavailable;
    const fs::path log = withSuffix(file, "-wal");
    if (result.outcome == OpenOutcome::ReadOnly && fs::file_size(log, ec) > 0 && !ec)
        note = "; newer values its log " + log.string() + " may hold are not read";
    return result;
}

std::unique_ptr<SettingsStore> inMemoryOnly() {
    Log::error("Settings will not be kept after the game closes");
    return std::make_unique<MemorySettingsStore>();
}

} // namespace

void SqliteSettingsStore::DatabaseCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

void SqliteSettingsStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

// Owns the connection and commits what the main thread writes, newest value of each key, one
// transaction a round: the file always holds the values as they stood after some write. What
// it has to say is kept for the main thread, which passes it to the log.
class SqliteSettingsStore::Writer {
public:
    Writer(fs::path file, Database db, Statement upsert, std::map<std::string, int> stored)
        : file_(std::move(file)), db_(std::move(db)), upsert_(std::move(upsert)),
          begin_(prepare(db_.get(), "BEGIN IMMEDIATE")), commit_(prepare(db_.get(), "COMMIT")),
          stored_(std::move(stored)), thread_([this] { run(); }) {}

    ~Writer() { stop(); }

    // Saves what is left (trying for a while if the file refuses it) and ends the thread.
    void stop() {
        if (!thread_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void write(const std::string& key, int value) {
        {
            std::lock_guard lock(mutex_);
            pending_.insert_or_assign(key, value);
        }
        wake_.notify_one();
    }

    void flush() {
        std::unique_lock lock(mutex_);
        const std::uint64_t ticket = ++flushesAsked_;
        wake_.notify_one();
        served_.wait(lock, [&] { return flushesServed_ >= ticket; });
    }

    // Like flush, but a write the file goes on refusing is given up after a while, and the
    // error saying so returned.
    std::string finishSaving() {
        std::unique_lock lock(mutex_);
        const std::uint64_t ticket = ++endsAsked_;
        wake_.notify_one();
        served_.wait(lock, [&] { return endsServed_ >= ticket; });
        return std::exchange(lost_, {});
    }

    std::map<std::string, int> stored() {
        std::lock_guard lock(mutex_);
        return stored_;
    }

    std::vector<Report> takeReports() {
        std::lock_guard lock(mutex_);
        return std::exchange(reports_, {});
    }

private:
    // A failed round is tried again sooner at first, then at most once a second.
    static constexpr auto firstRetry = std::chrono::milliseconds(50);
    static constexpr auto longestRetry = std::chrono::seconds(1);
    // At the end, how long the unsaved values are tried before they are given up.
    static constexpr auto lastTries = std::chrono::seconds(2);
    // How long failing rounds are retried before the failure is reported.
    static constexpr auto quietRetries = std::chrono::seconds(2);

    void run() {
        // Stop signals belong to the main thread, which ends the run cleanly.
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);

        std::unique_lock lock(mutex_);
        auto retryDelay = std::chrono::steady_clock::duration(firstRetry);
        // When the values left are given up: never, until the last rounds start.
        constexpr auto never = std::chrono::steady_clock::time_point::max();
        auto givingUpAt = never;
        for (;;) {
            const auto due = [&] { return stopping_ || flushesAsked_ > flushesServed_ || endsAsked_ > endsServed_; };
            if (failures_ > 0)
                wake_.wait_for(lock, retryDelay, due);
            else
                wake_.wait(lock, [&] { return due() || !pending_.empty(); });
            const bool stopping = stopping_;
            // The last rounds of a run: tried until saved or given up.
            const bool ending = stopping || endsAsked_ > endsServed_;
            if (ending && givingUpAt == never) givingUpAt = std::chrono::steady_clock::now() + lastTries;
            const std::uint64_t ticket = flushesAsked_;
            const std::uint64_t endTicket = endsAsked_;
            auto batch = std::exchange(pending_, {});
            lock.unlock();

            std::string problem;
            const bool saved = batch.empty() || save(batch, problem);
            const bool foldLog = saved && (ending || ticket > flushesServed_);
            std::string foldProblem = foldLog ? checkpoint() : std::string();

            lock.lock();
            if (!foldProblem.empty())
                reports_.push_back(
                    {LogLevel::Warning, "Could not checkpoint settings file " + file_.string() + ": " + foldProblem});
            if (saved) {
                for (const auto& [key, value] : batch) stored_.insert_or_assign(key, value);
                if (reported_)
                    reports_.push_back({LogLevel::Info, "Settings saved to " + file_.string() + " again after " +
                                                            std::to_string(failures_) + " failed tries"});
                failures_ = 0;
                reported_ = false;
                retryDelay = firstRetry;
            } else {
                // Values written meanwhile are newer than the batch's and win.
                for (auto& [key, value] : batch) pending_.try_emplace(key, value);
                const auto now = std::chrono::steady_clock::now();
                if (failures_++ == 0) failingSince_ = now;
                // A file busy for a moment (a checkpoint, a backup tool) is waited out quietly.
                // In the last rounds only their outcome is told: saved, or given up.
                if (!reported_ && !ending && now - failingSince_ >= quietRetries) {
                    reported_ = true;
                    reports_.push_back({LogLevel::Error, "Could not save settings " + someKeys(pending_) + " to " +
                                                             file_.string() + ": " + problem +
                                                             "; they are kept and tried again"});
                }
                retryDelay = std::min<std::chrono::steady_clock::duration>(retryDelay * 2, longestRetry);
            }
            flushesServed_ = std::max(flushesServed_, ticket);
            served_.notify_all();
            if (ending) {
                if (pending_.empty() || std::chrono::steady_clock::now() >= givingUpAt) {
                    if (!pending_.empty()) {
                        lost_ = std::to_string(pending_.size()) + " setting(s) " + someKeys(pending_) +
                                " could not be saved to " + file_.string() + ": " + problem;
                        reports_.push_back({LogLevel::Error, lost_});
                        pending_.clear();
                        failures_ = 0;
                        reported_ = false;
                        retryDelay = firstRetry;
                    }
                    givingUpAt = never;
                    endsServed_ = endTicket;
                    served_.notify_all();
                    if (stopping) break;
                    continue;
                }
                lock.unlock();
                std::this_thread::sleep_for(firstRetry);
                lock.lock();
            }
        }
    }

    // The keys a message names, a few of them.
    static std::string someKeys(const std::map<std::string, int>& values) {
        std::string names;
        int shown = 0;
        for (const auto& entry : values) {
            if (shown++ == 3) return names + ", ...";
            names += (names.empty() ? "\"" : ", \"") + entry.first + "\"";
        }
        return names;
    }

    // One transaction for the whole batch; on failure nothing of it is in the file.
    bool save(const std::map<std::string, int>& batch, std::string& problem) {
        sqlite3* db = db_.get();
        int rc = step(begin_.get());
        for (auto it = batch.begin(); rc == SQLITE_DONE && it != batch.end(); ++it) {
            sqlite3_stmt* upsert = upsert_.get();
            const auto& [key, value] = *it;
            rc = sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert, 2, value);
            if (rc == SQLITE_OK) rc = step(upsert);
            sqlite3_clear_bindings(upsert);
        }
        if (rc == SQLITE_DONE) rc = step(commit_.get());
        if (rc == SQLITE_DONE) return true;
        problem = sqlite3_errmsg(db);
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }

    static int step(sqlite3_stmt* statement) {
        int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        return rc;
    }

    std::string checkpoint() {
        int rc = sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
        return rc == SQLITE_OK ? std::string() : sqlite3_errmsg(db_.get());
    }

    const fs::path file_;
    Database db_;
    Statement upsert_; // the statements are declared after db_, so they are finalized before it closes
    Statement begin_;
    Statement commit_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable served_;
    std::map<std::string, int> pending_;
    std::map<std::string, int> stored_; // what the file holds: as read, and every batch saved since
    std::uint64_t flushesAsked_ = 0;
    std::uint64_t flushesServed_ = 0;
    std::uint64_t endsAsked_ = 0;
    std::uint64_t endsServed_ = 0;
    std::string lost_; // the error for the values the last finishSaving gave up
    int failures_ = 0; // rounds failed in a row
    std::chrono::steady_clock::time_point failingSince_;
    bool reported_ = false; // the failure in progress has been logged
    bool stopping_ = false;
    std::vector<Report> reports_;
    std::thread thread_; // last: it starts once everything it uses is made
};

SqliteSettingsStore::SqliteSettingsStore(fs::path file, Database db, Statement upsert,
                                         std::map<std::string, int> values)
    : cache_(values),
      writer_(std::make_unique<Writer>(std::move(file), std::move(db), std::move(upsert), std::move(values))) {}

SqliteSettingsStore::~SqliteSettingsStore() {
    writer_->stop();
    deliverReports();
}

std::unique_ptr<SettingsStore> SqliteSettingsStore::open(const fs::path& dataDir) {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        Log::error("Could not create the settings directory " + dataDir.string() + ": " + ec.message());
        return inMemoryOnly();
    }
    fs::path file = dataDir / fileName;
    OpenResult result = openFile(file);
    std::string why, note;
    if (result.outcome == OpenOutcome::Unavailable) {
        OpenResult readOnly = openReadOnly(file, note);
        if (readOnly.outcome != OpenOutcome::Unavailable) {
            why = " (" + whyReadOnly(file, result.problem) + ")";
            result = std::move(readOnly);
        }
    }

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
    if (result.outcome == OpenOutcome::ReadOnly) {
        Log::warning("Settings file " + file.string() + " cannot be written" + why +
                     ": the game plays with its values, and changes are not saved" + note);
        return std::make_unique<MemorySettingsStore>(std::move(result.values));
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
    noteWrite();
    writer_->write(key, value);
}

void SqliteSettingsStore::flush() {
    writer_->flush();
    deliverReports();
}

std::string SqliteSettingsStore::finishSaving() {
    std::string lost = writer_->finishSaving();
    deliverReports();
    return lost;
}

std::vector<std::pair<std::string, int>> SqliteSettingsStore::stored() const {
    const auto values = writer_->stored();
    return {values.begin(), values.end()};
}

void SqliteSettingsStore::deliverReports() {
    for (const auto& report : writer_->takeReports()) Log::write(report.level, report.text);
}

} // namespace eng
