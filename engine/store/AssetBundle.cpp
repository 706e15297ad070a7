// SPDX-License-Identifier: MIT
#include "engine/store/AssetBundle.h"

#include <atomic>
#include <exception>
#include <fstream>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/NetModule.h"
#include "engine/os/Modules.h"
#include "engine/store/AssetBundleReading.h"

// Set when the process links the net module's objects in (tests, benchmarks).
extern "C" decltype(archery_unpack_bundle) archery_unpack_bundle __attribute__((weak));

namespace eng {

using bundle::failed;
using bundle::kReadChunk;
using bundle::mib;

std::string AssetBundle::spriteName(std::string_view asset) { return std::string(kSpritePrefix) + std::string(asset); }

// Checks the size, then has the net module unpack the data. It logs nothing itself: the reason
// goes into `why` and notes stay in the bundle, so a worker can run it and `reported` can log
// later.
std::unique_ptr<AssetBundle> AssetBundle::read(std::string_view data, std::string& why, PictureLibrary& library) {
    if (data.empty()) return failed(&why, "the bundle is empty");
    if (data.size() > kMaxArchiveBytes)
        return failed(&why, "the bundle is " + std::to_string(data.size()) + " bytes (at most " +
                                mib(kMaxArchiveBytes) + ")");

    std::string missing;
    // The weak symbol's address is null unless the module's objects are linked in, which is why it
    // is passed along with the module's file name.
    auto unpackIn = moduleEntry(&archery_unpack_bundle, kNetModuleFile, "archery_unpack_bundle", missing);
    if (!unpackIn) return failed(&why, "bundles cannot be read: " + missing);
    void* bundle = nullptr;
    ModuleError reason;
    // The call reports through a status code, an untyped pointer and a text buffer; takeFromModule
    // turns the pointer back into an owned bundle.
    switch (unpackIn(data.data(), data.size(), &library, &bundle, reason.data(), reason.size())) {
    case ARCHERY_MODULE_OK: return takeFromModule<AssetBundle>(bundle);
    case ARCHERY_MODULE_FAILED: return failed(&why, reason.text());
    // A status that is neither success nor a plain failure does not come back through `why`, so
    // callers must be ready for an exception; BundleLoad::start catches it on the worker.
    default: rethrowModuleFault(reason, "archery_unpack_bundle");
    }
}

std::unique_ptr<AssetBundle> AssetBundle::readFile(const std::filesystem::path& path, std::string& why,
                                                   PictureLibrary& library) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return failed(&why, "cannot read " + path.string() + " (" + ec.message() + ")");
    // Refuses an oversized file before any of it is read into memory.
    if (size > kMaxArchiveBytes)
        return failed(&why,
                      path.string() + " is " + std::to_string(size) + " bytes (at most " + mib(kMaxArchiveBytes) + ")");
    std::ifstream in(path, std::ios::binary);
    if (!in) return failed(&why, "cannot open " + path.string());
    // Read to the end whatever the size said, in case the file grew since: never past the cap.
    std::string data;
    std::string chunk(kReadChunk, '\0');
    while (in) {
        // The last read usually comes up short and sets the fail state, yet gcount still tells
        // what arrived. A file of two and a half chunks takes three reads, and the third appends
        // its half before the loop ends.
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        data.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
        if (data.size() > kMaxArchiveBytes)
            return failed(&why, path.string() + " is more than " + mib(kMaxArchiveBytes));
    }
    // Reaching the end also sets the fail state, so bad() is what tells a real read error apart.
    // An empty file passes here and is refused by `read`.
    if (in.bad()) return failed(&why, "cannot read " + path.string());
    return read(data, why, library);
}

// The one place where a read's outcome is logged, on the caller's thread. `error` may be null, and
// is left untouched on success.
std::unique_ptr<AssetBundle> AssetBundle::reported(std::unique_ptr<AssetBundle> bundle, const std::string& why,
                                                   std::string* error) {
    if (!bundle) {
        Log::warning("Icon bundle not loaded: " + why);
        if (error) *error = why;
        return nullptr;
    }
    for (const auto& [level, text] : bundle->notes_) Log::write(level, text);
    bundle->notes_.clear();
    return bundle;
}

std::unique_ptr<AssetBundle> AssetBundle::fromBytes(std::string_view data, std::string* error,
                                                    PictureLibrary& library) {
    std::string why;
    auto bundle = read(data, why, library);
    return reported(std::move(bundle), why, error);
}

std::unique_ptr<AssetBundle> AssetBundle::fromFile(const std::filesystem::path& path, std::string* error,
                                                   PictureLibrary& library) {
    std::string why;
    auto bundle = readFile(path, why, library);
    return reported(std::move(bundle), why, error);
}

// Shared by the copies of a BundleLoad and the conditions made by finished(). Until `done` is
// true, `bundle` and `why` belong to the worker; afterwards take() may use them.
struct BundleLoad::State {
    std::unique_ptr<AssetBundle> bundle;
    std::string why;
    std::atomic<bool> done{false};
    bool waited = false; // whether the frame waits for the worker (a run without a window)
    std::thread worker;  // joined when the last copy goes

    // Blocks until the read ends. The worker writes into this object, and destroying a thread that
    // is still joinable would end the process.
    ~State() {
        if (worker.joinable()) worker.join();
    }
};

BundleLoad BundleLoad::start(Engine& engine, std::function<std::unique_ptr<AssetBundle>(std::string&)> read) {
    BundleLoad load;
    load.state_ = std::make_shared<State>();
    // The worker gets a plain pointer: were it a shared owner, it could be the last one and would
    // have to join itself.
    State* state = load.state_.get();
    // Set before the thread starts, so no lock is needed to read it later.
    state->waited = engine.screen().waitsForWorkers;
    state->worker = std::thread([state, read = std::move(read)] {
        // An exception leaving a thread's function ends the process, so it becomes a reason like
        // any other failure.
        try {
            state->bundle = read(state->why);
        } catch (const std::exception& e) {
            state->why = std::string("reading it failed (") + e.what() + ")";
        }
        // Stored last: whoever sees true also sees the finished `bundle` and `why`. The notify
        // wakes a frame blocked in finished().
        state->done = true;
        state->done.notify_all();
    });
    return load;
}

// The bytes move into the worker's function and live as long as it needs them; `library` is held
// by reference and must outlive the read.
BundleLoad BundleLoad::fromBytes(Engine& engine, std::string data, PictureLibrary& library) {
    return start(
        engine, [data = std::move(data), &library](std::string& why) { return AssetBundle::read(data, why, library); });
}

BundleLoad BundleLoad::fromFile(Engine& engine, std::filesystem::path path, PictureLibrary& library) {
    return start(engine, [path = std::move(path), &library](std::string& why) {
        return AssetBundle::readFile(path, why, library);
    });
}

bool BundleLoad::done() const { return state_ && state_->done; }

WaitUntil BundleLoad::finished() const {
    // The condition holds its own share of the state, so it still works after the BundleLoad is
    // gone. With no load started it stays false.
    return {[state = state_] {
        if (!state) return false;
        // Returns at once if the worker is done, else sleeps until it is, so a run without a
        // window gets its answer on the first check.
        if (state->waited) state->done.wait(false);
        return state->done.load();
    }};
}

std::unique_ptr<AssetBundle> BundleLoad::take(std::string* error) {
    if (!done()) {
        if (error) *error = state_ ? "the bundle is still being read" : "no bundle is being read";
        return nullptr;
    }
    // `done` is set just before the thread ends, so this wait is short. A second take finds the
    // thread joined already.
    if (state_->worker.joinable()) state_->worker.join();
    auto bundle = AssetBundle::reported(std::move(state_->bundle), state_->why, error);
    // The bundle has been moved out, so another take finds null and reports this text as its
    // reason.
    state_->why = "the bundle was taken already";
    return bundle;
}

bool AssetBundle::contains(std::string_view asset) const { return entries_.find(asset) != entries_.end(); }

std::vector<std::string> AssetBundle::assets() const {
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const auto& [asset, entry] : entries_) names.push_back(asset);
    return names;
}

SpriteRef AssetBundle::loadSprite(std::string_view asset) {
    const auto it = entries_.find(asset);
    if (it == entries_.end()) return nullptr;
    Entry& entry = it->second;
    const std::string name = spriteName(asset);
    // Registered again each time: another bundle may have put its own picture under the name.
    library_.add(name, entry.picture);
    // Built on the first request and kept, so later calls return the same sprite.
    if (!entry.sprite) {
        auto sprite = std::make_shared<Sprite>();
        sprite->name = name;
        // One unit wide, with the aspect as height: an aspect of 0.5 gives a sprite 1 by 0.5.
        sprite->width = 1;
        sprite->height = entry.aspect;
        entry.sprite = std::move(sprite);
    }
    return entry.sprite;
}

} // namespace eng
