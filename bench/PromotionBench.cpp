// SPDX-License-Identifier: MIT
// What the promotion of the studio's other games costs, measured against our own https server
// on 127.0.0.1 (promo::PromoServer serving a temporary folder; nothing else is reached):
//   - the main thread's frames while a 20 MiB icon bundle downloads through libcurl, beside
//     the same frames with no download running (the window never waits for the network);
//   - the memory high-water mark of a process during that download, beside the bundle's size;
//   - the more-games grid of 24 games built from the cached catalogue and icon bundle when the
//     panel opens on the start page, the first time and rebuilt (headless, and drawn on the
//     software renderer, where the icons are rasterised in that frame).
// Floors: the same frames with nothing downloading (the floor_ counters), the bundle's own size for the memory.
//
//   build/bench/bench_promotion --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "Stats.h"
#include "game/Context.h"

#include <sys/wait.h>
#include <unistd.h>

#include <zip.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/Net.h"
#include "engine/os/AssetRoot.h"
#include "engine/render/SdlRenderer.h"
#include "engine/store/SettingsStore.h"
#include "game/promotion/CrossPromotionAds.h"
#include "game/promotion/More_Games.h"
#include "scenes/Scenes.h"
#include "tests/support/HostileBundles.h"
#include "tools/promo-server/PromoServer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;
constexpr auto kFramePeriod = std::chrono::microseconds(16667);
constexpr std::size_t kBundleBytes = std::size_t{20} << 20;
constexpr std::size_t kEntryBytes = std::size_t{4} << 20; // the bundle's largest entry
constexpr int kGridGames = 24;
// No download here may take longer than this; one that does fails the benchmark.
constexpr auto kDownloadLimit = std::chrono::seconds(30);

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

using benchstats::median;

double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

constexpr double kMiB = 1024.0 * 1024.0;

// A folder of the benchmark's own under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    explicit TempFolder(const std::string& kind) {
        static int counter = 0;
        path_ = fs::temp_directory_path() /
                ("archery-bench-" + kind + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A zip of the named entries, written with libzip; `store` keeps them unpacked (the padding is
// random and would not shrink anyway). Empty on failure.
bool writeZip(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries, bool store) {
    int err = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!zip) return false;
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        if (!source) {
            zip_discard(zip);
            return false;
        }
        const zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
        if (store) zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    return zip_close(zip) == 0; // reads the buffers, which outlive it here
}

// The 20 MiB bundle: one small real icon and random padding entries of at most 4 MiB each, as
// the bundle reader takes them, stored unpacked so the archive is the full size on the wire.
bool writeLargeBundle(const fs::path& file) {
    std::vector<std::pair<std::string, std::string>> entries;
    entries.emplace_back("bullseyeblitz.svg", readFile(fs::path(PROMOTION_ICONS) / "bullseyeblitz.svg"));
    std::mt19937_64 random(20);
    std::size_t total = entries.back().second.size();
    for (int i = 0; total < kBundleBytes; ++i) {
        std::string padding(std::min(kEntryBytes, kBundleBytes - total), '\0');
        for (std::size_t at = 0; at + 8 <= padding.size(); at += 8) {
            const std::uint64_t r = random();
            std::memcpy(padding.data() + at, &r, 8);
        }
        total += padding.size();
        entries.emplace_back("padding" + std::to_string(i) + ".png", std::move(padding));
    }
    return writeZip(file, entries, true);
}

// The local server with the large bundle in its folder and its authority written out.
struct BundleServer {
    TempFolder folder{"promo-server"};
    fs::path caFile = folder.path() / "ca.pem";
    std::unique_ptr<promo::PromoServer> server;
    std::size_t bundleBytes = 0;

    bool start() {
        const fs::path bundle = folder.path() / "crosspromotionbundle.zip";
        if (!writeLargeBundle(bundle)) return false;
        writeFile(folder.path() / "small.txt", "warm-up\n");
        bundleBytes = fs::file_size(bundle);
        server = std::make_unique<promo::PromoServer>(promo::PromoServer::Options{folder.path(), 0, false});
        server->writeAuthority(caFile);
        return true;
    }
    std::string bundleUrl() const { return server->url("/crosspromotionbundle.zip"); }
};

// A component downloading one address as the catalogue manager does its bundle: a timed
// sequence started with it, waiting for the transfer and keeping what arrived.
class BundleDownload : public eng::ComponentOf<BundleDownload> {
public:
    BundleDownload(std::string address, std::size_t cap, bool keepBody)
        : url(std::move(address)), maxBytes(cap), keep(keepBody) {}

    std::string url;
    std::size_t maxBytes;
    // Whether the body outlives the sequence (held here until the component goes); when not, it
    // is freed in the frame that hands it over, as the catalogue manager's sequences do.
    bool keep;
    eng::WebRequest kept;
    bool finished = false;
    bool failed = false;
    std::size_t bytes = 0;
    std::string error;

    void onCreate() override { startSequence(fetch()); }

private:
    eng::Sequence fetch() {
        eng::WebRequest www = eng::WebRequest::get(engine(), url, maxBytes);
        co_await www.finished();
        if (keep) kept = www;
        failed = www.isNetworkError() || www.isHttpError();
        bytes = www.bytes().size();
        error = www.error();
        finished = true;
    }
};

// An engine downloading through libcurl, trusting the local server's authority.
void useCurl(eng::Engine& engine, const fs::path& caFile) {
    engine.settings()["net.ca_file"] = caFile.string();
    engine.setNet(eng::makeCurlNetBackend(engine.settings()));
}

BundleDownload& startDownload(eng::Engine& engine, const std::string& url, bool keepBody = false) {
    eng::SceneObject& object = engine.createObject("BundleDownload");
    return object.addComponent<BundleDownload>(url, std::size_t{32} << 20, keepBody);
}

// One frame as the window runs it: the frame's work, timed, then a sleep to the next 1/60 s.
double pacedFrame(eng::Engine& engine, Clock::time_point& next) {
    const auto start = Clock::now();
    engine.runFrame(kFrame);
    const double ms = msSince(start);
    next += kFramePeriod;
    std::this_thread::sleep_until(next);
    return ms;
}

// Frames at 60 Hz while the 20 MiB bundle downloads from the local server, each timed from the
// one that starts the transfer to the one that hands it over; then as many frames of the same
// engine with nothing downloading, the floor. Range 0: the body freed when the waiting sequence
// ends, in the hand-over frame (as the game's sequences do); 1: kept past it.
void BM_FramesDuringBundleDownload(benchmark::State& state) {
    eng::Log::setStderrEnabled(false);
    const bool keepBody = state.range(0) != 0;
    BundleServer server;
    if (!server.start()) {
        state.SkipWithError("the bundle could not be written");
        return;
    }
    std::vector<double> during, floor, downloads, handovers;
    std::size_t frameCount = 0;
    for (auto _ : state) {
        eng::Engine engine;
        useCurl(engine, server.caFile);
        // The engine's first frames (its first steps) are not the download's.
        for (int i = 0; i < 3; ++i) engine.runFrame(kFrame);
        const auto began = Clock::now();
        auto next = began;
        BundleDownload& download = startDownload(engine, server.bundleUrl(), keepBody);
        std::size_t frames = 0;
        while (!download.finished && Clock::now() - began < kDownloadLimit) {
            during.push_back(pacedFrame(engine, next));
            ++frames;
        }
        downloads.push_back(msSince(began));
        if (frames > 0) handovers.push_back(during.back());
        if (!download.finished || download.failed || download.bytes != server.bundleBytes) {
            state.SkipWithError(("the bundle did not arrive whole: " + download.error).c_str());
            return;
        }
        for (std::size_t i = 0; i < frames; ++i) floor.push_back(pacedFrame(engine, next));
        frameCount += frames;
        state.SetIterationTime(median(during) / 1000.0);
    }
    state.counters["median_ms"] = median(during);
    state.counters["max_ms"] = maxOf(during);
    // The frame whose sequences step hands the 20 MiB over and ends the waiting sequence.
    state.counters["handover_median_ms"] = median(handovers);
    state.counters["floor_median_ms"] = median(floor);
    state.counters["floor_max_ms"] = maxOf(floor);
    state.counters["frames"] = static_cast<double>(frameCount) / static_cast<double>(state.iterations());
    state.counters["download_ms"] = median(downloads);
    state.counters["bundle_MiB"] = static_cast<double>(server.bundleBytes) / kMiB;
    state.SetLabel(keepBody ? "body kept past the hand-over" : "body freed at the hand-over");
}

// The memory high-water mark of this process so far (KiB), or -1.
long highWaterKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// The flag that makes this program the peak-memory benchmark's child instead.
constexpr const char* kDownloadChild = "--promotion-download-child";

// The peak-memory child, a fresh process: downloads a small file first (so the TLS and libcurl
// set-up are in the baseline), notes VmHWM, downloads the bundle at 60 Hz frames and notes
// VmHWM again; prints "before after bytes" (KiB, KiB, bytes).
int downloadChild(const std::string& bundleUrl, const std::string& smallUrl, const std::string& caFile) {
    eng::Log::setStderrEnabled(false);
    eng::Engine engine;
    useCurl(engine, caFile);
    const auto fetch = [&](const std::string& address) -> std::size_t {
        const auto began = Clock::now();
        auto next = began;
        BundleDownload& d = startDownload(engine, address);
        while (!d.finished && Clock::now() - began < kDownloadLimit) pacedFrame(engine, next);
        return d.finished && !d.failed ? d.bytes : 0;
    };
    if (fetch(smallUrl) == 0) return 1;
    const long before = highWaterKiB();
    const std::size_t bytes = fetch(bundleUrl);
    const long after = highWaterKiB();
    std::printf("%ld %ld %zu\n", before, after, bytes);
    return bytes > 0 ? 0 : 1;
}

// The memory high-water mark of a process that downloads the 20 MiB bundle, its growth over
// the download beside the bundle's size. The process is this program run afresh (so nothing
// this one freed is reused), its answer read from its standard output.
void BM_PeakMemoryDuringBundleDownload(benchmark::State& state) {
    eng::Log::setStderrEnabled(false);
    BundleServer server;
    if (!server.start()) {
        state.SkipWithError("the bundle could not be written");
        return;
    }
    const std::string bundleUrl = server.bundleUrl(), smallUrl = server.server->url("/small.txt"),
                      ca = server.caFile.string();
    std::vector<double> growth;
    long before = 0, after = 0;
    for (auto _ : state) {
        const auto began = Clock::now();
        int out[2];
        if (pipe(out) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child < 0) {
            state.SkipWithError("no fork");
            return;
        }
        if (child == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execl("/proc/self/exe", "bench_promotion", kDownloadChild, bundleUrl.c_str(), smallUrl.c_str(), ca.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        std::string answer;
        char buffer[256];
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
            answer.append(buffer, static_cast<std::size_t>(n));
        close(out[0]);
        int status = 0;
        waitpid(child, &status, 0);
        std::size_t bytes = 0;
        std::istringstream(answer) >> before >> after >> bytes;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || bytes != server.bundleBytes || before <= 0) {
            state.SkipWithError("the child did not download the bundle whole");
            return;
        }
        growth.push_back(static_cast<double>(after - before) / 1024.0);
        state.SetIterationTime(msSince(began) / 1000.0);
    }
    const double bundle = static_cast<double>(server.bundleBytes) / kMiB;
    state.counters["hwm_before_MiB"] = static_cast<double>(before) / 1024.0;
    state.counters["hwm_after_MiB"] = static_cast<double>(after) / 1024.0;
    state.counters["bundle_MiB"] = bundle;
    state.counters["growth_MiB"] = median(growth);
    state.counters["over_bundle_MiB"] = median(growth) - bundle;
    state.SetLabel("VmHWM of a fresh process, libcurl from 127.0.0.1");
}

// A data folder as the game leaves it after a download: a catalogue of 24 games and an icon
// bundle of their 24 SVG icons (the example icons under 24 names) in Resources/.
struct CachedPromotion {
    TempFolder folder{"promo-cache"};
    static constexpr int kVersion = 7;

    bool write() {
        std::vector<fs::path> icons;
        for (const auto& e : fs::directory_iterator(PROMOTION_ICONS))
            if (e.path().extension() == ".svg") icons.push_back(e.path());
        std::sort(icons.begin(), icons.end());
        if (icons.empty()) return false;
        nlohmann::json catalogue = {{"Version", kVersion}};
        auto& urls = catalogue["PackagesURL"] = nlohmann::json::array();
        auto& names = catalogue["PackagesNAME"] = nlohmann::json::array();
        std::vector<std::pair<std::string, std::string>> entries;
        for (int i = 0; i < kGridGames; ++i) {
            const std::string asset = "game" + std::to_string(100 + i);
            urls.push_back({{"name", "com.quivergames." + asset}});
            names.push_back({{"name", "Promoted Game " + std::to_string(i + 1)}});
            entries.emplace_back(asset + ".svg", readFile(icons[static_cast<std::size_t>(i) % icons.size()]));
        }
        const fs::path resources = folder.path() / "Resources";
        writeFile(resources / "crosspromotion.json", catalogue.dump(2));
        return writeZip(resources / "crosspromotionbundle.zip", entries, false);
    }
};

// Loads the start page and runs its first frames; its more-games controller, or null (the
// benchmark stopped with the reason) when the page has no more-games panel to open.
game::More_Games* openStartPage(eng::Engine& engine, benchmark::State& state) {
    scenes::registerScenes(engine);
    engine.loadScene(game::kStartPageScene);
    for (int i = 0; i < 3; ++i) engine.runFrame(kFrame);
    auto* controller = engine.findComponent<game::More_Games>();
    if (!controller || !controller->moreGamesPanel || !game::context(engine).crossPromotionAds) {
        state.SkipWithError("no more-games panel on the start page");
        return nullptr;
    }
    return controller;
}

std::size_t gridButtons(const eng::SceneObject& content) {
    std::size_t n = 0;
    for (const auto& c : content.children())
        if (c->activeInHierarchy()) ++n;
    return n;
}

// The start page with the catalogue and bundle cached (and their version recorded), offline or
// online (range 0: net.reachable 0 or 1; either way the grid is built from the cache at once),
// headless or drawn on the software renderer (range 1). Timed: the frame in which the
// more-games panel opens the first time (the bundle read from its file, the buttons made); a
// rebuild on the open panel (showCrossPromoGames, as after a download: the old buttons removed,
// new ones made); and the panel closed and opened again (reopened_buttons counts what it shows).
void BM_MoreGamesGrid(benchmark::State& state) {
    eng::Log::setStderrEnabled(false);
    const bool reachable = state.range(0) != 0;
    const bool drawn = state.range(1) != 0;
    CachedPromotion cache;
    if (!cache.write()) {
        state.SkipWithError("the cached promotion could not be written");
        return;
    }
    std::unique_ptr<benchsupport::SdlLibraries> sdl;
    if (drawn) sdl = std::make_unique<benchsupport::SdlLibraries>();
    std::vector<double> first, rebuilt, reopened;
    std::size_t buttons = 0, reopenedButtons = 0;
    for (auto _ : state) {
        std::unique_ptr<benchsupport::SoftwareCanvas> canvas;
        if (drawn) canvas = std::make_unique<benchsupport::SoftwareCanvas>();
        eng::Engine engine;
        engine.setDataDirectory(cache.folder.path());
        engine.settings()["net.reachable"] = reachable ? "1" : "0";
        engine.store().setInt("JsonVersionOnDevice", CachedPromotion::kVersion);
        if (canvas) engine.setRenderer(canvas->renderer.get());
        auto* controller = openStartPage(engine, state);
        if (!controller) return;
        auto* ads = game::context(engine).crossPromotionAds.get();
        eng::SceneObject& panel = *controller->moreGamesPanel.get();

        auto start = Clock::now();
        panel.setActive(true);
        engine.runFrame(kFrame);
        first.push_back(msSince(start));
        if (!ads->prototypeContent) {
            state.SkipWithError("the panel did not hand its grid over");
            return;
        }
        buttons = gridButtons(*ads->prototypeContent.get());

        // Rebuilt on the open panel, as a finished download does it.
        for (int i = 0; i < 2; ++i) engine.runFrame(kFrame);
        start = Clock::now();
        ads->showCrossPromoGames();
        engine.runFrame(kFrame);
        rebuilt.push_back(msSince(start));
        if (gridButtons(*ads->prototypeContent.get()) != buttons) {
            state.SkipWithError(("the rebuilt grid differs from the first: " + std::to_string(buttons) + " then " +
                                 std::to_string(gridButtons(*ads->prototypeContent.get())))
                                    .c_str());
            return;
        }
        // Closed and opened again, the way the player does it: timed, and its buttons counted.
        panel.setActive(false);
        for (int i = 0; i < 2; ++i) engine.runFrame(kFrame);
        start = Clock::now();
        panel.setActive(true);
        engine.runFrame(kFrame);
        reopened.push_back(msSince(start));
        reopenedButtons = gridButtons(*ads->prototypeContent.get());
        state.SetIterationTime(first.back() / 1000.0);
        engine.setRenderer(nullptr);
    }
    if (buttons != static_cast<std::size_t>(kGridGames)) {
        state.SkipWithError(("the grid has " + std::to_string(buttons) + " buttons, not 24").c_str());
        return;
    }
    state.counters["first_median_ms"] = median(first);
    state.counters["first_max_ms"] = maxOf(first);
    state.counters["rebuilt_median_ms"] = median(rebuilt);
    state.counters["rebuilt_max_ms"] = maxOf(rebuilt);
    state.counters["reopened_median_ms"] = median(reopened);
    state.counters["buttons"] = static_cast<double>(buttons);
    // The grid after the panel was closed and opened again: 24 when the old buttons went.
    state.counters["reopened_buttons"] = static_cast<double>(reopenedButtons);
    state.SetLabel(std::string(reachable ? "online" : "offline") + ", " + (drawn ? "drawn (software)" : "headless"));
}

// The hostile bundles a server could send, each as the more-games panel's first opening online
// meets it: downloaded from the local server, checked (on the worker, as in the window),
// downloaded again and checked before it is kept, and its icons drawn on the software renderer.
// The catalogue lists the bundle's first five assets, so what loads is drawn.
struct HostileCase {
    const char* label;
    std::function<std::string()> bundle;
    std::vector<std::string> assets;
};

std::vector<HostileCase> hostileCases() {
    using namespace testing_support;
    return {
        {"the example bundle",
         [] { return readFile(fs::path(PROMOTION_DATA) / "crosspromotionbundle.zip"); },
         {"bullseyeblitz", "arrowstorm", "longbowlegends", "flagrush", "trophyquest"}},
        {"an SVG width of 40,000 digits",
         [] {
             return zipOf({{"arrowstorm.svg", longWidthSvg()}});
         },
         {"arrowstorm"}},
        {"4,096 PNGs of 4096x4096, 1 bit",
         [] { return manyPngsZip(4096, 4096, 4096); },
         {"big0", "big1", "big2", "big3", "big4"}},
        {"4,000 entries of one 4096x4096 PNG",
         [] { return sharedEntryZip(blankPng(4096, 4096), 4000); },
         {"0", "1", "2", "3", "4"}},
        {"an SVG of 100,000 gradient stops",
         [] {
             return zipOf({{"stops.svg", manyStopsSvg()}});
         },
         {"stops"}},
    };
}

// Range 0: the case. Timed from the frame that opens the panel to the one after which both
// downloads have ended and the second has been kept or refused; the longest frame on the way
// (60 Hz frames, the rest of each period slept).
void BM_HostileBundleOpening(benchmark::State& state) {
    eng::Log::setStderrEnabled(false);
    const HostileCase hostile = hostileCases()[static_cast<std::size_t>(state.range(0))];
    TempFolder served("hostile-server");
    const fs::path folder = served.path() / "games/android/crosspromotion/newcrosspromotion";
    nlohmann::json catalogue = {{"Version", 1}};
    for (const auto& asset : hostile.assets) {
        catalogue["PackagesURL"].push_back({{"name", "com.quivergames." + asset}});
        catalogue["PackagesNAME"].push_back({{"name", "Game " + asset}});
    }
    writeFile(folder / "gamespromotion.JSON", catalogue.dump());
    const std::string bundle = hostile.bundle();
    writeFile(folder / "crosspromotionbundle.zip", bundle);
    promo::PromoServer server(promo::PromoServer::Options{served.path(), 0, false});
    server.writeAuthority(served.path() / "ca.pem");
    const std::string bundlePath = "/games/android/crosspromotion/newcrosspromotion/crosspromotionbundle.zip";
    benchsupport::SdlLibraries sdl;
    std::vector<double> walls, longest;
    std::size_t shown = 0;
    bool kept = false;
    for (auto _ : state) {
        TempFolder data("hostile-data");
        benchsupport::SoftwareCanvas canvas;
        eng::LogCapture log;
        eng::Engine engine;
        engine.screen().waitsForWorkers = false; // as the window runs it
        engine.setDataDirectory(data.path());
        engine.settings()["promo.host"] = "localhost:" + std::to_string(server.port());
        engine.settings()["net.reachable"] = "1";
        useCurl(engine, served.path() / "ca.pem");
        engine.setRenderer(canvas.renderer.get());
        auto* controller = openStartPage(engine, state);
        if (!controller) return;
        auto* ads = game::context(engine).crossPromotionAds.get();
        const int requestsBefore = server.requests(bundlePath);
        const fs::path saved = data.path() / "Resources" / "crosspromotionbundle.zip";
        auto settled = [&] {
            return server.requests(bundlePath) - requestsBefore == 2 && engine.net().pending() == 0 &&
                   (fs::exists(saved) || std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& l) {
                        return l.find("downloaded again is not saved") != l.npos;
                    }));
        };
        const auto began = Clock::now();
        auto next = began;
        double worst = 0;
        controller->moreGamesPanel->setActive(true);
        while (!settled() && Clock::now() - began < kDownloadLimit) worst = std::max(worst, pacedFrame(engine, next));
        // A few more frames: the grid drawn with what loaded.
        for (int i = 0; i < 10; ++i) worst = std::max(worst, pacedFrame(engine, next));
        if (!settled()) {
            state.SkipWithError("the downloads did not end in time");
            return;
        }
        walls.push_back(msSince(began) - 10 * 1000.0 / 60.0);
        longest.push_back(worst);
        shown = ads->prototypeContent ? gridButtons(*ads->prototypeContent.get()) : 0;
        kept = fs::exists(saved);
        state.SetIterationTime(walls.back() / 1000.0);
        engine.setRenderer(nullptr);
    }
    state.counters["wall_ms"] = median(walls);
    state.counters["wall_max_ms"] = maxOf(walls);
    state.counters["longest_frame_ms"] = maxOf(longest);
    state.counters["icons_shown"] = static_cast<double>(shown);
    state.counters["kept"] = kept ? 1 : 0;
    state.counters["bundle_KiB"] = static_cast<double>(bundle.size()) / 1024.0;
    state.SetLabel(hostile.label);
}

BENCHMARK(BM_FramesDuringBundleDownload)
    ->ArgName("kept")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemoryDuringBundleDownload)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoreGamesGrid)
    ->ArgNames({"reachable", "drawn"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileBundleOpening)
    ->ArgName("case")
    ->DenseRange(0, 4)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == kDownloadChild) return downloadChild(argv[2], argv[3], argv[4]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
