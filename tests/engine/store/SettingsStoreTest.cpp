// SPDX-License-Identifier: MIT
#include "engine/core/Log.h"
#include "engine/store/MemorySettingsStore.h"
#include "engine/store/SqliteSettingsStore.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <linux/fs.h>
#include <memory>
#include <optional>
#include <ostream>
#include <signal.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/support/Mounts.h"

namespace {

namespace fs = std::filesystem;
using eng::SettingsStore;
using Entries = std::vector<std::pair<std::string, int>>;

// Tests the settings stores, in memory and in SQLite, through their common interface. The contract
// tests run the same checks on both kinds; the rest put a settings file into some state, open a
// store on it and compare what the store answers, what it logs and what the file holds afterwards.
// SQLite writes are saved by a background thread, so tests poll, flush or close the store before
// they look at the file. The last test kills a writing process and checks which writes survived.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "archery-store-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern holds the real folder name only
        // after this call.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory");
        path_ = pattern;
    }
    ~TempDir() {
        // The error_code overload reports failure instead of throwing, which a destructor must not
        // do; a folder that cannot be removed is left.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Records error lines and keeps stderr quiet while a test provokes them.
class ErrorLog {
public:
    ErrorLog()
        : sinkId_(eng::Log::addSink([this](eng::LogLevel level, std::string_view text) {
              // The sink captures this, so the object must stay where it is while registered; that
              // is why copying is deleted.
              if (level == eng::LogLevel::Error) lines.emplace_back(text);
          })) {
        eng::Log::setStderrEnabled(false);
    }
    ~ErrorLog() {
        // Removed before lines is destroyed, so no later log call can reach a dead object. Stderr
        // output is then switched on whatever it was before.
        eng::Log::removeSink(sinkId_);
        eng::Log::setStderrEnabled(true);
    }
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;

    // Both texts must be in the same line. The default empty b is found in every line, so one
    // argument searches for a alone.
    bool hasLineWith(std::string_view a, std::string_view b = {}) const {
        for (const auto& line : lines) {
            if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) return true;
        }
        return false;
    }
    // Declared before sinkId_ so that it is already constructed when the constructor registers the
    // sink that appends to it.
    std::vector<std::string> lines;

private:
    int sinkId_;
};

// Failure messages name a table case instead of dumping its bytes.
template <class Case>
requires requires(const Case& c) { std::string_view(c.name); }
// GoogleTest finds this overload by argument-dependent lookup, as the case types live in the same
// namespace; the constraint limits it to types with a name that converts to a string_view.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const std::string notKept = "Settings will not be kept after the game closes";

// A file that cannot be opened reads as an empty string, so a comparison with non-empty bytes also
// proves that the file exists.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Searches the folders below dir as well, so a file moved aside at any depth is found.
std::vector<fs::path> corruptFiles(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) found.push_back(entry.path());
    }
    return found;
}

// A second connection, as another process or a repair tool would have.
class RawDatabase {
public:
    explicit RawDatabase(const fs::path& file) {
        // Creates the file if it is missing, but not its folder, which must already exist.
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db_));
        }
    }
    // Closing also rolls back a transaction still open on this connection and so releases its lock
    // on the file.
    ~RawDatabase() { sqlite3_close_v2(db_); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
    }
    // The first column of the first row, or the error message.
    std::string firstText(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
        // Taken before stepping, so a statement that failed to prepare returns its error: the null
        // statement then gives no row, and finalizing null does nothing.
        std::string result = sqlite3_errmsg(db_);
        if (sqlite3_step(statement) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        // Finalizing frees the column text, which result has copied by now.
        sqlite3_finalize(statement);
        return result;
    }

private:
    sqlite3* db_ = nullptr;
};

// ---- The contract every store keeps ----

struct StoreKind {
    const char* name;
    // The memory kind ignores the folder; the SQLite kind creates it if needed.
    std::function<std::unique_ptr<SettingsStore>(const fs::path& dataDir)> open;
    bool onDisk;
};

class SettingsStoreContract : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        store = GetParam().open(dir.path() / "data");
        if (GetParam().onDisk) {
            // Opening falls back to a memory store when the file cannot be used, so without this
            // check the SQLite row could pass without touching a file.
            ASSERT_NE(dynamic_cast<eng::SqliteSettingsStore*>(store.get()), nullptr);
        }
    }
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    void TearDown() override { EXPECT_TRUE(errors.lines.empty()) << errors.lines.front(); }

    // Members are destroyed in reverse order: the store closes first, while the error sink is
    // still registered and its folder still exists.
    TempDir dir;
    ErrorLog errors;
    std::unique_ptr<SettingsStore> store;
};

TEST_P(SettingsStoreContract, MissingKeyReadsZeroAndReadingDoesNotCreateIt) {
    EXPECT_EQ(store->getInt("bestScore"), 0);
    EXPECT_FALSE(store->hasKey("bestScore"));
    EXPECT_TRUE(store->all().empty());
}

TEST_P(SettingsStoreContract, LatestWriteWinsAndOtherKeysAreUntouched) {
    store->setInt("sound", 1);
    // Covers both ends of the int range, a change of sign and a 0 that replaces another value.
    for (int value : {5, -5, 0, INT_MAX, INT_MIN, 42}) {
        store->setInt("bestScore", value);
        EXPECT_EQ(store->getInt("bestScore"), value);
        EXPECT_TRUE(store->hasKey("bestScore")) << "a stored 0 must differ from a missing key";
    }
    EXPECT_EQ(store->all(), (Entries{{"bestScore", 42}, {"sound", 1}}));
}

TEST_P(SettingsStoreContract, AllListsKeysInByteOrder) {
    // Upper case sorts before lower case, "a10" before "a9" because '1' is less than '9', and the
    // key starting with byte C3 last, where comparing signed chars would put it first.
    for (const char* key : {"sound", "\xC3\xA9t\xC3\xA9", "bestScore", "Zeta", "b", "a9", "a10"}) store->setInt(key, 1);
    // Writing an existing key again must change its value without adding a second entry.
    store->setInt("b", 2);
    EXPECT_EQ(
        store->all(),
        (Entries{
            {"Zeta", 1}, {"a10", 1}, {"a9", 1}, {"b", 2}, {"bestScore", 1}, {"sound", 1}, {"\xC3\xA9t\xC3\xA9", 1}}));
}

// A reader following a setting each frame looks again only after a write: every write, even
// of the value already there, shows; reads do not; another store never passes for the last one.
TEST_P(SettingsStoreContract, AReaderSeesEveryWriteAndNoOtherStorePassesForTheOneItSaw) {
    SettingsStore::Seen seen;
    // A check also remembers the store's state, which is why the same question gives a different
    // answer on the next line.
    EXPECT_FALSE(seen.unchanged(*store)) << "a store never seen";
    EXPECT_TRUE(seen.unchanged(*store));
    store->getInt("Volume");
    store->hasKey("Volume");
    EXPECT_TRUE(seen.unchanged(*store)) << "reads are no writes";
    store->setInt("Volume", 0);
    EXPECT_FALSE(seen.unchanged(*store));
    store->setInt("Volume", 0);
    EXPECT_FALSE(seen.unchanged(*store)) << "the same value written again";
    EXPECT_TRUE(seen.unchanged(*store));

    // These stores show that equal contents are not enough: copy holds the same values as other,
    // yet a reader that last saw other must look again.
    eng::MemorySettingsStore other, copy;
    EXPECT_FALSE(seen.unchanged(other)) << "another store with no writes either";
    other.setInt("Volume", 1);
    // Assignment must leave copy distinguishable from other, although it takes over its values.
    copy = other;
    EXPECT_FALSE(seen.unchanged(other));
    EXPECT_FALSE(seen.unchanged(copy)) << "a store given another's values";
    EXPECT_FALSE(seen.unchanged(eng::MemorySettingsStore(copy))) << "a copy";
}

INSTANTIATE_TEST_SUITE_P(
    BothStores, SettingsStoreContract,
    ::testing::Values(StoreKind{"Memory", [](const fs::path&) { return std::make_unique<eng::MemorySettingsStore>(); },
                                false},
                      StoreKind{"Sqlite", [](const fs::path& d) { return eng::SqliteSettingsStore::open(d); }, true}),
    [](const ::testing::TestParamInfo<StoreKind>& info) { return std::string(info.param.name); });

// ---- The settings file ----

class SqliteSettingsStoreTest : public ::testing::Test {
protected:
    // Opens a store and checks that it is the SQLite one. It uses EXPECT because ASSERT can only
    // be used in functions returning void; the caller gets the store either way.
    std::unique_ptr<SettingsStore> openOnDisk(const fs::path& where) {
        auto store = eng::SqliteSettingsStore::open(where);
        EXPECT_NE(dynamic_cast<eng::SqliteSettingsStore*>(store.get()), nullptr) << "fell back to memory";
        return store;
    }

    TempDir dir;
    ErrorLog errors;
    // Built from dir, so it must be declared after it; file in turn depends on dataDir. Tests that
    // move dataDir elsewhere must set file again as well.
    fs::path dataDir = dir.path() / "data";
    fs::path file = dataDir / "settings.sqlite";
};

TEST_F(SqliteSettingsStoreTest, ReopenedStoreHasEveryValueEvenForHostileKeys) {
    // The quoted SQL would do harm if keys were pasted into statements. The key with a zero byte
    // is given its length, 3 + 1 + 6 = 10, because a plain C string would end at "nul".
    const Entries written = {
        {"bestScore", INT_MAX},
        {"it's", -1},
        {"say \"hi\"", 2},
        {"x'); DROP TABLE settings; --", 3},
        {"'; DELETE FROM settings WHERE '1'='1", INT_MIN},
        {"", 4},
        {std::string("nul\0inside", 10), 5},
        {"\xD0\xBB\xD1\x83\xD0\xBA", 6},
    };
    {
        // The inner scope closes this store before the file is reopened, so the values compared
        // below must come from disk.
        auto store = openOnDisk(dataDir);
        // Written first so that the reopened store must hold the later INT_MAX for this key.
        store->setInt("bestScore", 1);
        for (const auto& [key, value] : written) store->setInt(key, value);
    }
    auto reopened = openOnDisk(dataDir);
    Entries expected = written;
    // Puts the keys in the byte order that all() uses; std::string also compares its characters as
    // unsigned bytes.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(reopened->all(), expected);
    EXPECT_TRUE(errors.lines.empty());
}

TEST_F(SqliteSettingsStoreTest, FlushLeavesEveryWriteInTheMainFile) {
    auto store = openOnDisk(dataDir);
    store->setInt("bestScore", 77);
    store->setInt("sound", 0);
    // The store stays open while the file is copied, so it is the flush, not the work done on
    // closing, that must have moved the values.
    store->flush();

    // Only the main file is copied: whatever is still in the write-ahead log is lost.
    fs::path copyDir = dir.path() / "copy";
    fs::create_directories(copyDir);
    fs::copy_file(file, copyDir / "settings.sqlite");
    EXPECT_EQ(openOnDisk(copyDir)->all(), (Entries{{"bestScore", 77}, {"sound", 0}}));
}

// The writer thread reports from its own time; the main thread passes its news on once a frame.
template <class Condition>
bool eventually(SettingsStore& store, Condition condition) {
    // The deadline only bounds a failing test; a condition that comes true ends the wait at the
    // next poll, about 2 ms later.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        // Needed in each round: errors met by the writer thread reach the log through this call,
        // so a condition waiting for one would otherwise time out.
        store.deliverReports();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// What the file itself holds, as "key=value,..." in key order.
std::string savedIn(RawDatabase& db) {
    // group_concat over no rows gives NULL, which firstText could not turn into a string, so
    // coalesce makes it an empty text. The inner query sorts the keys before they are joined.
    return db.firstText(
        "SELECT coalesce(group_concat(kv), '') FROM (SELECT key || '=' || value AS kv FROM settings ORDER BY key)");
}

TEST_F(SqliteSettingsStoreTest, WritesWhileAnotherProgramHoldsTheFileReturnAreLoggedOnceAndLandOnRelease) {
    auto store = openOnDisk(dataDir);
    store->setInt("sound", 1);
    // Waits for the first value to reach the file, so that "sound=1" is a known state before the
    // lock is taken.
    ASSERT_TRUE(eventually(*store, [&] {
        RawDatabase db(file);
        return savedIn(db) == "sound=1";
    }));
    {
        RawDatabase other(file);
        // Takes the write lock at once, though nothing is written: other connections can still
        // read but cannot save.
        other.exec("BEGIN IMMEDIATE");
        store->setInt("bestScore", 7);
        EXPECT_EQ(store->getInt("bestScore"), 7);
        // Waiting for the error proves that a save has already failed before more values are
        // queued.
        ASSERT_TRUE(eventually(*store, [&] { return errors.hasLineWith("\"bestScore\"", file.string()); }));
        // Two more changes during the same outage: the file must end up with 8 and 0, the latest
        // values, and the log with no second error.
        store->setInt("bestScore", 8);
        store->setInt("sound", 0);
        EXPECT_EQ(savedIn(other), "sound=1");
        // Releases the lock; the writer must then save the waiting values without another setInt
        // to prompt it.
        other.exec("ROLLBACK");
    }
    EXPECT_TRUE(eventually(*store, [&] {
        RawDatabase db(file);
        return savedIn(db) == "bestScore=8,sound=0";
    }));
    EXPECT_EQ(errors.lines.size(), 1u) << "an outage is reported once, not once a retry";
    // Closes the store before reopening, so the final comparison reads the file and not this
    // store's memory.
    store.reset();
    EXPECT_EQ(openOnDisk(dataDir)->all(), (Entries{{"bestScore", 8}, {"sound", 0}}));
}

TEST_F(SqliteSettingsStoreTest, ValuesTheFileStillRefusesAtTheEndAreNamedAsLost) {
    auto store = openOnDisk(dataDir);
    RawDatabase other(file);
    other.exec("BEGIN IMMEDIATE");
    store->setInt("bestScore", 9);
    // Destroying the store makes it give up while the lock is still held, so the value cannot be
    // saved and the error must name its key.
    store.reset();
    EXPECT_TRUE(errors.hasLineWith("could not be saved", "\"bestScore\""));
    other.exec("ROLLBACK");
    // The lost value was the key's first, so a missing key, read as 0, is what remains.
    EXPECT_EQ(openOnDisk(dataDir)->getInt("bestScore"), 0);
}

struct Damage {
    const char* name;
    // Creates the damaged file at the given path; its folder exists by then.
    std::function<void(const fs::path& file)> apply;
};

std::string garbage(std::size_t size) {
    std::string bytes;
    // Gives the same bytes on each run, starting 7, 138, 18 (269 - 251). A SQLite file starts with
    // the letter S, so these bytes are not taken for a database.
    for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>((i * 131 + 7) % 251);
    return bytes;
}

class DamagedSettingsFile : public SqliteSettingsStoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedSettingsFile, IsLoggedMovedAsideIntactAndReplacedByAWorkingStore) {
    // The store would make the folder itself, but the damage is applied before any store is opened
    // on it.
    fs::create_directories(dataDir);
    GetParam().apply(file);
    // Read after the damage is complete and its connections are closed, so it is the exact content
    // that must turn up in the moved file.
    const std::string original = readBytes(file);

    auto store = openOnDisk(dataDir);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(errors.hasLineWith(file.string(), "damaged")) << (errors.lines.empty() ? "" : errors.lines.front());
    // The first damaged file in a folder gets number 1; its bytes must be unchanged.
    EXPECT_EQ(readBytes(dataDir / "settings.sqlite.corrupt-1"), original);
    EXPECT_TRUE(store->all().empty());

    // The replacement must also save: the value is read back through a newly opened store.
    store->setInt("bestScore", 12);
    store.reset();
    EXPECT_EQ(openOnDisk(dataDir)->getInt("bestScore"), 12);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedSettingsFile,
    ::testing::Values(Damage{"NotADatabase", [](const fs::path& file) { writeBytes(file, garbage(8192)); }},
                      Damage{"ForeignSchema",
                             [](const fs::path& file) {
                                 // A healthy database whose settings table has other columns, so
                                 // an integrity check alone would accept it.
                                 RawDatabase db(file);
                                 db.exec(
                                     "CREATE TABLE settings (name TEXT); INSERT INTO settings VALUES ('bestScore')");
                             }},
                      // Files this game did not write: what they declare must never run, nor be trusted.
                      Damage{"Trigger",
                             [](const fs::path& file) {
                                 // The settings table itself is correct here; the trigger beside
                                 // it is what must make the file count as damaged.
                                 RawDatabase db(file);
                                 db.exec("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT "
                                         "NULL); CREATE TABLE spy (k TEXT); CREATE TRIGGER t AFTER INSERT ON settings "
                                         "BEGIN INSERT INTO spy VALUES (new.key); END");
                             }},
                      Damage{"View",
                             [](const fs::path& file) {
                                 // As with the trigger, the table is in order and only the extra
                                 // view sets this file apart.
                                 RawDatabase db(file);
                                 db.exec("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT "
                                         "NULL); CREATE VIEW v AS SELECT * FROM settings");
                             }},
                      Damage{"ExtraColumn",
                             [](const fs::path& file) {
                                 RawDatabase db(file);
                                 db.exec("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT "
                                         "NULL, note TEXT DEFAULT 'x')");
                             }},
                      Damage{"ValuesMayBeNull",
                             [](const fs::path& file) {
                                 // Differs from the expected table only in the missing NOT NULL on
                                 // value, so comparing column names would not be enough.
                                 RawDatabase db(file);
                                 db.exec("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER)");
                             }},
                      // Reading the table alone would not notice: only the integrity check looks at the key index.
                      Damage{"OverwrittenKeyIndex",
                             [](const fs::path& file) {
                                 {
                                     // The store lives in its own scope so that it is closed
                                     // before the raw connection looks up the page and the bytes
                                     // are rewritten.
                                     auto store = eng::SqliteSettingsStore::open(file.parent_path());
                                     for (int i = 0; i < 300; ++i)
                                         store->setInt("achievement.unlocked." + std::to_string(i), i);
                                 }
                                 std::size_t pageSize = 0;
                                 std::size_t indexRoot = 0;
                                 {
                                     RawDatabase db(file);
                                     pageSize = std::stoul(db.firstText("PRAGMA page_size"));
                                     // The text primary key makes SQLite create an index of its
                                     // own; its root page is the one to overwrite.
                                     indexRoot = std::stoul(
                                         db.firstText("SELECT rootpage FROM sqlite_schema WHERE type = 'index'"));
                                 }
                                 std::string bytes = readBytes(file);
                                 // Makes sure that the whole page lies in the main file, as
                                 // replace below would otherwise lengthen the file or throw.
                                 ASSERT_GE(bytes.size(), indexRoot * pageSize);
                                 // Pages are numbered from 1, so page 3 of 4096 bytes starts at 2
                                 // * 4096 = 8192. Replacing exactly one page keeps the file's
                                 // length and leaves the table's own pages intact.
                                 bytes.replace((indexRoot - 1) * pageSize, pageSize, garbage(pageSize));
                                 writeBytes(file, bytes);
                             }}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// Records a warning's text.
struct WarningLog {
    WarningLog()
        : sinkId(eng::Log::addSink([this](eng::LogLevel level, std::string_view text) {
              if (level == eng::LogLevel::Warning) lines.emplace_back(text);
          })) {}
    ~WarningLog() { eng::Log::removeSink(sinkId); }
    // Counts the lines holding both texts, so a test can demand exactly one warning and not merely
    // some.
    std::size_t with(std::string_view a, std::string_view b = {}) const {
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(a) != std::string::npos && l.find(b) != std::string::npos;
        }));
    }
    std::vector<std::string> lines;
    int sinkId;
};

TEST_F(SqliteSettingsStoreTest, ValuesTheGameCannotHoldReadAsTheNearestItCanWithAWarning) {
    // The temporary store is destroyed at the end of this statement, so the value is saved before
    // the second connection opens the file.
    openOnDisk(dataDir)->setInt("plain", 5);
    {
        RawDatabase db(file);
        // SQLite keeps 'ten' as text and 2.5 as a real even in an INTEGER column. The large
        // numbers are 2 to the 40th and its negative, which clamp to INT_MAX and INT_MIN;
        // 2147483647 is INT_MAX itself and still fits.
        db.exec("INSERT INTO settings VALUES ('big', 1099511627776), ('small', -1099511627776), "
                "('edge', 2147483647), ('word', 'ten'), ('half', 2.5)");
    }
    WarningLog warnings;
    auto store = openOnDisk(dataDir);
    EXPECT_EQ(
        store->all(),
        (Entries{{"big", INT_MAX}, {"edge", INT_MAX}, {"half", 0}, {"plain", 5}, {"small", INT_MIN}, {"word", 0}}));
    EXPECT_EQ(warnings.with("\"big\"", "beyond 32 bits"), 1u);
    EXPECT_EQ(warnings.with("\"small\"", "beyond 32 bits"), 1u);
    EXPECT_EQ(warnings.with("\"word\"", "not a whole number"), 1u);
    EXPECT_EQ(warnings.with("\"half\"", "not a whole number"), 1u);
    // The largest value that fits must pass without a warning, which guards the boundary of the
    // range check.
    EXPECT_EQ(warnings.with("\"edge\""), 0u);
}

// Makes a file refuse writes, even to root (whom permissions do not stop): the immutable flag.
// A file or folder nobody may change: by its permissions, or for root, whom they do not stop,
// by the file system's immutable flag.
bool makeReadOnly(const fs::path& file, bool readOnly) {
    if (geteuid() != 0) {
        // A folder keeps its search permission, because without it the files inside could not be
        // opened at all, not even for reading.
        const fs::perms search = fs::is_directory(file) ? fs::perms::owner_exec : fs::perms::none;
        fs::permissions(file,
                        search | (readOnly ? fs::perms::owner_read : fs::perms::owner_read | fs::perms::owner_write));
        return true;
    }
    // Opening for reading is enough to change the flags, and an immutable file could not be opened
    // for writing when the flag has to be cleared.
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    // Fails on a file system without such flags; the false result lets the calling test skip
    // itself.
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    // Changes the one flag and keeps the others as they were read.
    flags = readOnly ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    // Does not write flags back if reading them failed, since the value would then be meaningless.
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

TEST_F(SqliteSettingsStoreTest, AReadOnlyFileIsPlayedWithAndChangesStayInMemory) {
    {
        auto store = openOnDisk(dataDir);
        store->setInt("Best", 100);
        store->flush(); // everything in the main file: its log may not be writable later
    }
    // Removing the companions leaves the main file as the sole source of the value; remove does
    // not mind if one is already gone.
    for (const char* companion : {"settings.sqlite-wal", "settings.sqlite-shm"}) fs::remove(dataDir / companion);
    if (!makeReadOnly(file, true)) GTEST_SKIP() << "this file system cannot make a file read-only for root";
    WarningLog warnings;
    auto store = eng::SqliteSettingsStore::open(dataDir);
    EXPECT_EQ(store->getInt("Best"), 100);
    store->setInt("Best", 120);
    EXPECT_EQ(store->getInt("Best"), 120);
    // Closed while the file is still read-only, so that closing gets no chance to save the 120.
    store.reset();
    // Must be undone before the test ends, or an immutable file would keep the temporary folder
    // from being removed.
    ASSERT_TRUE(makeReadOnly(file, false));
    EXPECT_EQ(warnings.with(file.string(), "cannot be written"), 1u);
    EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
    EXPECT_EQ(openOnDisk(dataDir)->getInt("Best"), 100) << "the file was left as it was";
}

// Beside a file it reads, SQLite needs a shared-memory companion it makes itself; a folder that
// refuses it (as a read-only or full disk does) still lets the file be read as it stands.
TEST_F(SqliteSettingsStoreTest, AFolderThatRefusesNewFilesIsReadPlayedWithAndLeftAsItWas) {
    {
        auto store = openOnDisk(dataDir);
        store->setInt("Best", 100);
    }
    const auto before = fs::directory_iterator(dataDir);
    // The listing taken before the folder is locked; the same listing afterwards shows that no
    // companion was created and nothing was renamed.
    const std::vector<fs::path> files(fs::begin(before), fs::end(before));
    if (!makeReadOnly(dataDir, true)) GTEST_SKIP() << "this file system cannot make a file read-only for root";
    WarningLog warnings;
    auto store = eng::SqliteSettingsStore::open(dataDir);
    EXPECT_EQ(store->getInt("Best"), 100);
    store->setInt("Best", 120);
    EXPECT_EQ(store->getInt("Best"), 120);
    EXPECT_EQ(store->finishSaving(), "") << "nothing to give up: the start said changes are not saved";
    // stored() tells what the file holds, while getInt above answers with the value in play: 100
    // against 120.
    EXPECT_EQ(store->stored(), (Entries{{"Best", 100}}));
    store.reset();
    ASSERT_TRUE(makeReadOnly(dataDir, false));
    // Gives the owner full access again, so that the store can be reopened and the folder removed
    // at the end.
    fs::permissions(dataDir, fs::perms::owner_all);
    EXPECT_EQ(warnings.with(file.string(), "cannot be written"), 1u);
    // Counts the warnings of all kinds, so the one about the unwritable file must be the only one.
    EXPECT_EQ(warnings.lines.size(), 1u) << warnings.lines.back();
    EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
    const auto after = fs::directory_iterator(dataDir);
    EXPECT_EQ(std::vector<fs::path>(fs::begin(after), fs::end(after)), files) << "nothing made or moved";
    EXPECT_EQ(openOnDisk(dataDir)->getInt("Best"), 100);
}

// The file's write-ahead log holds its newest values; read-only, SQLite still reads them (with
// its wal-index in memory) where the folder refuses the shared-memory companion. Reading the
// file alone, as if it could not change, would miss them.
TEST_F(SqliteSettingsStoreTest, AnUnwritableFolderStillGivesTheValuesOfALogLeftBesideTheFile) {
    openOnDisk(dataDir)->setInt("Best", 100);
    {
        // A copy ended before it could fold its log into the file: its last value is only there.
        RawDatabase crashed(file);
        // Switching off automatic checkpoints keeps a commit from folding the log into the main
        // file while this connection is open.
        crashed.exec("PRAGMA wal_autocheckpoint=0; UPDATE settings SET value = 150 WHERE key = 'Best'");
        // Copied while the connection is open, because SQLite normally removes the log when the
        // last connection closes.
        fs::copy_file(dataDir / "settings.sqlite-wal", dir.path() / "log");
    }
    // Put back once the connection is closed, so the store finds a log that no process is using.
    fs::copy_file(dir.path() / "log", dataDir / "settings.sqlite-wal");
    // Without the shared-memory file the store has to read the log in a folder where that
    // companion cannot be created.
    fs::remove(dataDir / "settings.sqlite-shm");
    if (!makeReadOnly(dataDir, true)) GTEST_SKIP() << "this file system cannot make a file read-only for root";
    WarningLog warnings;
    auto store = eng::SqliteSettingsStore::open(dataDir);
    EXPECT_EQ(store->getInt("Best"), 150);
    store.reset();
    ASSERT_TRUE(makeReadOnly(dataDir, false));
    fs::permissions(dataDir, fs::perms::owner_all);
    EXPECT_EQ(warnings.with(file.string(), "cannot be written"), 1u);
    EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
    EXPECT_EQ(readBytes(dataDir / "settings.sqlite-wal"), readBytes(dir.path() / "log")) << "the log stays";
}

// The data folder on a file system of the test's own that then refuses writes.
struct Refusal {
    const char* name;
    // Both return whether the change took effect; the test asserts on each, so it does not go on
    // with a disk in the wrong state.
    std::function<bool(testing_support::SmallTmpfs&)> apply, undo;
    const char* why; // as the warning gives it
};

class RefusingFileSystem : public SqliteSettingsStoreTest, public ::testing::WithParamInterface<Refusal> {
protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so the body can use disk
        // without checking it.
        if (const auto why = testing_support::privateMountsUnavailable(); !why.empty()) GTEST_SKIP() << why;
        disk.emplace(dir.path() / "disk", 1 << 20);
        ASSERT_TRUE(disk->mounted());
        // Points the inherited paths at the small file system, so that openOnDisk(dataDir) and the
        // checks on file both work there.
        dataDir = disk->path() / "data";
        file = dataDir / "settings.sqlite";
    }
    // Optional because it is mounted only after SetUp has found that mounts are possible. As a
    // member of the derived class it is destroyed before dir, the folder that contains it.
    std::optional<testing_support::SmallTmpfs> disk;
};

TEST_P(RefusingFileSystem, TheSettingsAreReadPlayedWithOneWarningAndLeftAsTheyWere) {
    // Saved while the disk still accepts writes, so the store opened later has a value to read.
    openOnDisk(dataDir)->setInt("Best", 100);
    ASSERT_TRUE(GetParam().apply(*disk));
    {
        WarningLog warnings;
        auto store = eng::SqliteSettingsStore::open(dataDir);
        EXPECT_EQ(store->all(), (Entries{{"Best", 100}}));
        store->setInt("Best", 120);
        // A key the file does not have, beside one that it has: both kinds of change must stay in
        // memory.
        store->setInt("Sound", 0);
        EXPECT_EQ(store->all(), (Entries{{"Best", 120}, {"Sound", 0}}));
        EXPECT_EQ(store->finishSaving(), "");
        // Neither the changed Best nor the new Sound may be counted as stored.
        EXPECT_EQ(store->stored(), (Entries{{"Best", 100}}));
        // Closed before the counts are checked, so a warning or an error logged on closing is
        // included.
        store.reset();
        // The reason in brackets must match the row, so a full disk is not reported as a read-only
        // one.
        EXPECT_EQ(warnings.with(file.string(), std::string("cannot be written (") + GetParam().why + ")"), 1u);
        EXPECT_EQ(warnings.lines.size(), 1u) << warnings.lines.back();
        EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
    }
    ASSERT_TRUE(GetParam().undo(*disk));
    EXPECT_EQ(openOnDisk(dataDir)->all(), (Entries{{"Best", 100}}));
    // A file that merely cannot be written must not be treated as damaged and moved aside.
    EXPECT_TRUE(corruptFiles(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RefusingFileSystem,
    ::testing::Values(Refusal{"ReadOnly", [](testing_support::SmallTmpfs& d) { return d.setReadOnly(true); },
                              [](testing_support::SmallTmpfs& d) { return d.setReadOnly(false); },
                              "its file system is read-only"},
                      Refusal{"Full",
                              [](testing_support::SmallTmpfs& d) {
                                  d.fill();
                                  // Confirms that the filler file is there, as undo frees the
                                  // space by removing that same file.
                                  return fs::exists(d.filler());
                              },
                              [](testing_support::SmallTmpfs& d) { return fs::remove(d.filler()); },
                              "the disk is full"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// A disk that fills while the game runs: what it refused is given up at the end, named in one
// error, and left out of what the store says the file holds; what was saved before stays.
TEST_F(SqliteSettingsStoreTest, WritesAFullDiskRefusesAreGivenUpAtTheEndAndNotCountedAsStored) {
    if (const auto why = testing_support::privateMountsUnavailable(); !why.empty()) GTEST_SKIP() << why;
    testing_support::SmallTmpfs disk(dir.path() / "disk", 1 << 20);
    ASSERT_TRUE(disk.mounted());
    dataDir = disk.path() / "data";
    file = dataDir / "settings.sqlite";
    auto store = openOnDisk(dataDir);
    store->setInt("Best", 100);
    // Puts 100 into the main file while there is still room, which gives the test a saved value
    // that must outlive the failure.
    store->flush();
    disk.fill();
    {
        // Held meanwhile, so the writes go as one batch: more than the log's pages so far, so
        // the log must grow, and the disk has no room for it.
        RawDatabase other(file);
        // The transaction is not ended by hand: closing the connection at the end of this scope
        // rolls it back, and from then on it is the full disk that stops the writer.
        other.exec("BEGIN IMMEDIATE");
        // These 300 new keys and the changed Best make the 301 settings that the error must count.
        for (int i = 0; i < 300; ++i) store->setInt("level-" + std::string(40, 'x') + std::to_string(i), i);
        store->setInt("Best", 120);
        // Longer than the writer waits for the file (250 ms): its first try fails and takes
        // the first write back among the others.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    const auto started = std::chrono::steady_clock::now();
    const std::string lost = store->finishSaving();
    // The store must keep trying for at least two seconds before it gives up, in case the trouble
    // passes.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << "given up too soon";
    EXPECT_NE(lost.find("301 setting(s)"), std::string::npos) << lost;
    EXPECT_NE(lost.find("\"Best\""), std::string::npos) << lost;
    EXPECT_EQ(store->stored(), (Entries{{"Best", 100}}));
    EXPECT_EQ(store->getInt("Best"), 120) << "the game goes on with what it played";
    store.reset();
    // finishSaving has already reported the loss, so closing the store must add nothing, and the
    // logged line must equal the returned text.
    EXPECT_EQ(errors.lines, std::vector<std::string>{lost}) << "one error, and nothing tried again at the end";
    // With space again the file can be opened normally; the values given up must not reappear.
    fs::remove(disk.filler());
    EXPECT_EQ(openOnDisk(dataDir)->all(), (Entries{{"Best", 100}}));
}

TEST_F(SqliteSettingsStoreTest, DamagedFilesNeverOverwriteEarlierOnesAndTakeTheirLogAlong) {
    fs::create_directories(dataDir);
    const std::string first = garbage(5000);
    // The sizes differ because garbage of one size is the start of garbage of a larger one; equal
    // sizes would make the two files identical.
    const std::string second = garbage(6000);
    const std::string secondLog = garbage(100);

    writeBytes(file, first);
    // The returned store is dropped at once: opening is what moves the damaged file aside, and
    // closing leaves the path free to be overwritten below.
    openOnDisk(dataDir);
    writeBytes(file, second);
    // A leftover log belongs to the database beside it; if it stayed behind, it would lie next to
    // the new file that takes the old name.
    writeBytes(dataDir / "settings.sqlite-wal", secondLog);
    openOnDisk(dataDir);

    EXPECT_EQ(readBytes(dataDir / "settings.sqlite.corrupt-1"), first);
    EXPECT_EQ(readBytes(dataDir / "settings.sqlite.corrupt-2"), second);
    // The log takes the number of its own file, with "-wal" after it, so SQLite would still find
    // the two as a pair.
    EXPECT_EQ(readBytes(dataDir / "settings.sqlite.corrupt-2-wal"), secondLog);
}

struct UnusableLocation {
    const char* name;
    // Prepares the trouble inside root and returns the data directory to open.
    std::function<fs::path(const fs::path& root)> prepare;
};

// Takes the paths and the error log from the settings fixture and adds the table of locations.
class UnusableSettingsLocation : public SqliteSettingsStoreTest,
                                 public ::testing::WithParamInterface<UnusableLocation> {};

TEST_P(UnusableSettingsLocation, FallsBackToMemoryLogsWhyAndMovesNothing) {
    fs::path where = GetParam().prepare(dir.path());

    auto store = eng::SqliteSettingsStore::open(where);
    // Opens directly instead of through openOnDisk, because here the memory store is the expected
    // result.
    ASSERT_NE(dynamic_cast<eng::MemorySettingsStore*>(store.get()), nullptr);
    EXPECT_TRUE(errors.hasLineWith(where.string()));
    EXPECT_TRUE(errors.hasLineWith(notKept));
    EXPECT_TRUE(corruptFiles(dir.path()).empty());
    // The fallback must be a working store, so the game can go on although nothing is saved.
    store->setInt("bestScore", 3);
    EXPECT_EQ(store->getInt("bestScore"), 3);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnusableSettingsLocation,
                         ::testing::Values(UnusableLocation{"DirectoryUnderARegularFile",
                                                            [](const fs::path& root) {
                                                                // A regular file stands where a parent folder is
                                                                // needed, so creating the data folder fails even for
                                                                // root.
                                                                writeBytes(root / "plain-file", "x");
                                                                return root / "plain-file" / "archery";
                                                            }},
                                           UnusableLocation{"SettingsFileIsADirectory",
                                                            [](const fs::path& root) {
                                                                // The folder is usable, but a directory has the
                                                                // settings file's name and SQLite cannot open it as
                                                                // a database.
                                                                fs::create_directories(root / "archery" /
                                                                                       "settings.sqlite");
                                                                return root / "archery";
                                                            }}),
                         [](const ::testing::TestParamInfo<UnusableLocation>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SqliteSettingsStoreTest, DamagedFileInReadOnlyDirectoryIsLeftInPlace) {
    fs::create_directories(dataDir);
    const std::string original = garbage(4096);
    writeBytes(file, original);
    // Renaming needs write access to the folder, so the damaged file cannot be moved aside.
    if (!makeReadOnly(dataDir, true)) GTEST_SKIP() << "this file system cannot make a file read-only for root";

    auto store = eng::SqliteSettingsStore::open(dataDir);
    // Undone before the expectations, so a failing one cannot leave a locked folder behind.
    ASSERT_TRUE(makeReadOnly(dataDir, false));
    fs::permissions(dataDir, fs::perms::owner_all);

    EXPECT_NE(dynamic_cast<eng::MemorySettingsStore*>(store.get()), nullptr);
    EXPECT_TRUE(errors.hasLineWith(file.string(), "damaged"));
    EXPECT_TRUE(errors.hasLineWith(notKept));
    // With no way to move the file aside, it must keep its bytes and not be overwritten by a new
    // database.
    EXPECT_EQ(readBytes(file), original);
    EXPECT_TRUE(corruptFiles(dir.path()).empty());
}

// ---- Crash safety ----

struct Ack {
    // Sent through the pipe as raw bytes, which works because the forked child has the same layout
    // for this struct.
    int write = 0;
    std::int64_t atNs = 0; // CLOCK_MONOTONIC, the same clock in both processes
};

std::int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The seconds are widened to 64 bits before multiplying, so the product does not overflow a
    // narrower time type: 2 s and 5 ns give 2000000005.
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// Reads one whole record, false once the pipe has ended or failed.
bool readAck(int fd, Ack& ack) {
    char* out = reinterpret_cast<char*>(&ack);
    std::size_t got = 0;
    while (got < sizeof ack) {
        // A read may return part of a record, so the loop continues from the bytes it already has.
        ssize_t n = read(fd, out + got, sizeof ack - got);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// A write is on disk within a tenth of a second of setInt, and the file always holds the values
// as they stood after one of the writes, never a mix.
TEST_F(SqliteSettingsStoreTest, KilledWriterLosesOnlyItsLastTenthOfASecondAndLeavesAPrefix) {
    constexpr std::int64_t durableWithinNs = 100'000'000;
    // Longer than the durability limit, so about 300 ms of writes are old enough to be checked.
    constexpr std::int64_t runNs = 400'000'000;
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // The parent has no store open at this point, as neither an SQLite connection nor a running
    // writer thread carries over a fork; the child opens its own.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        auto store = eng::SqliteSettingsStore::open(dataDir);
        // _exit ends the child without running the destructors and test reporting it inherited;
        // the parent sees the early end as a failure.
        if (!dynamic_cast<eng::SqliteSettingsStore*>(store.get())) _exit(2);
        for (int i = 1;; ++i) {
            // bestScore is written before its numbered key, and the final check depends on this
            // order.
            store->setInt("bestScore", i);
            store->setInt("k" + std::to_string(i), i);
            // Stamped after both setInt calls have returned, so a write is never taken for older
            // than it is.
            Ack ack{i, monotonicNs()};
            if (write(pipeFds[1], &ack, sizeof ack) != static_cast<ssize_t>(sizeof ack)) _exit(3);
            usleep(200); // far more writes a second than a game makes
        }
    }
    // While the parent held its own write end, the pipe would not end when the child died, and the
    // reading loop would hang.
    close(pipeFds[1]);
    std::vector<Ack> acks;
    Ack ack;
    while (readAck(pipeFds[0], ack)) {
        acks.push_back(ack);
        if (ack.atNs - acks.front().atNs >= runNs) break;
    }
    // Taken before the kill, so the child had at least this long to save; the time the signal
    // takes counts in the store's favour.
    const std::int64_t killedAfterNs = monotonicNs();
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is gone, so its locks on the file are released before the store is
    // reopened.
    waitpid(child, &status, 0);
    close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer stopped on its own";
    int oldEnough = 0;
    // Keeps the last write older than the limit: with the kill at 400 ms the cutoff is 300 ms, so
    // a write at 299 ms must have survived and one at 301 ms need not.
    for (const Ack& a : acks)
        if (a.atNs < killedAfterNs - durableWithinNs) oldEnough = a.write;
    // Without a single write old enough, the check on prefix would pass without proving anything.
    ASSERT_GT(oldEnough, 0);

    auto store = openOnDisk(dataDir);
    // Counts the keys without a gap from k1: with k1 to k57 saved and k58 missing, prefix is 57.
    int prefix = 0;
    while (store->hasKey("k" + std::to_string(prefix + 1))) ++prefix;
    EXPECT_GE(prefix, oldEnough) << "a write older than a tenth of a second was lost";
    for (const auto& [key, value] : store->all()) {
        if (key == "bestScore") continue;
        // A key beyond the gap, such as k59 when prefix is 57, would mean that a later write was
        // saved without an earlier one.
        EXPECT_LE(value, prefix) << key << " is saved though an earlier write is not";
        EXPECT_EQ(key, "k" + std::to_string(value));
    }
    const int best = store->getInt("bestScore");
    // The saved state may fall between the two writes of one round: with k57 the last key,
    // bestScore may be 57, or 58 if k58 was not yet included.
    EXPECT_TRUE(best == prefix || best == prefix + 1) << best << " beside writes up to " << prefix;
    EXPECT_EQ(RawDatabase(file).firstText("PRAGMA integrity_check"), "ok");
    // A file left by a killed writer must open as it is, not be taken for damaged and replaced.
    EXPECT_TRUE(corruptFiles(dir.path()).empty());
    EXPECT_TRUE(errors.lines.empty());
}

} // namespace
