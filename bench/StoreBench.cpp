// SPDX-License-Identifier: MIT
// The main thread's share of saving a setting: the game's store on a real file (the writer
// thread commits and syncs behind it) beside the synced autocommit each write used to make on
// the calling thread, and the in-memory store as the floor.
// Floor: MemorySettingsStore::setInt (a map insert, nothing saved).
//
//   build/bench/bench_store --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/store/MemorySettingsStore.h"
#include "engine/store/SqliteSettingsStore.h"

namespace {

namespace fs = std::filesystem;

// A data folder on the build's own disk (a tmpfs would make every sync free).
struct DataFolder {
    fs::path path;
    DataFolder() {
        std::string pattern = (fs::current_path() / "bench-store-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~DataFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// A game writes a handful of keys, over and over (score, lives, switches).
const std::string keys[] = {"Best", "Score", "Volume", "Revive", "Lives"};

void BM_StoreWrite(benchmark::State& state) {
    DataFolder folder;
    auto store = eng::SqliteSettingsStore::open(folder.path);
    int i = 0;
    for (auto _ : state) {
        store->setInt(keys[i % 5], i);
        ++i;
    }
    // The last values reach the disk as the store goes, after the timed loop.
}
BENCHMARK(BM_StoreWrite);

// What a write cost before: one synced transaction on the caller's thread.
void BM_SyncedAutocommitWrite(benchmark::State& state) {
    DataFolder folder;
    sqlite3* db = nullptr;
    sqlite3_open((folder.path / "settings.sqlite").c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE settings (key TEXT PRIMARY KEY NOT "
                 "NULL, value INTEGER NOT NULL)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = "
                       "excluded.value",
                       -1, &upsert, nullptr);
    int i = 0;
    for (auto _ : state) {
        const std::string& key = keys[i % 5];
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, i);
        sqlite3_step(upsert);
        sqlite3_reset(upsert);
        ++i;
    }
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}
BENCHMARK(BM_SyncedAutocommitWrite);

void BM_MemoryWriteFloor(benchmark::State& state) {
    eng::MemorySettingsStore store;
    int i = 0;
    for (auto _ : state) {
        store.setInt(keys[i % 5], i);
        ++i;
    }
}
BENCHMARK(BM_MemoryWriteFloor);

} // namespace

BENCHMARK_MAIN();
