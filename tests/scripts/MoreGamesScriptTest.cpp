// The more-games panel over the wire: whole headless runs on the start page against the
// project's own https server, the first opening fetching the catalogue and the bundle, and
// each way a download can fail. Whatever fails, nothing cached is lost and the game plays on.
#include "tests/scripts/ScriptFixture.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/Pictures.h"
#include "tests/support/Zip.h"
#include "tools/promo-server/PromoServer.h"

namespace testing_app {
namespace {

namespace fs = std::filesystem;

const std::string kFolder = "/games/android/crosspromotion/newcrosspromotion/";
const std::string kCatalogue = kFolder + "gamespromotion.JSON";
const std::string kBundle = kFolder + "crosspromotionbundle.zip";

std::string exampleFile(const std::string& path) {
    std::ifstream in(ARCHERY_SOURCE_DIR "/promotion" + path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The back key opens the panel; later the player goes back and starts a game.
constexpr const char* kOpenThenPlay = R"(
5 key down back
6 key up back
40 dump MoreGamesLoading
60 key down back
61 key up back
70 click PlayButton
)";

class MoreGamesScriptTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        serverRoot = dataDir.path() / "server";
        fs::create_directories(serverRoot / kFolder.substr(1));
        put(kCatalogue, exampleFile(kCatalogue));
        put(kBundle, exampleFile(kBundle));
        server = std::make_unique<promo::PromoServer>(promo::PromoServer::Options{serverRoot, 0, false});
        trustServer(*server);
        options.scene = "0";
        options.frames = 130;
        options.settings["net.stall_seconds"] = "1";
    }

    void put(const std::string& path, const std::string& bytes) {
        std::ofstream(serverRoot / path.substr(1), std::ios::binary | std::ios::trunc) << bytes;
    }
    void trustServer(const promo::PromoServer& s) {
        s.writeAuthority(dataDir.path() / "ca.pem");
        options.settings["net.ca_file"] = (dataDir.path() / "ca.pem").string();
        options.settings["promo.host"] = "localhost:" + std::to_string(s.port());
    }
    // A server with no fault routes yet, trusted by the game.
    void freshServer() {
        server.reset();
        server = std::make_unique<promo::PromoServer>(promo::PromoServer::Options{serverRoot, 0, false});
        trustServer(*server);
    }
    fs::path cached(const char* file) const { return dataDir.path() / "Resources" / file; }
    static std::string contents(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The game went on: from the panel back to the menu, and into a game.
    static void playedOn(const RunResult& r) {
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.with("state").back()["state"]["scene"], 1);
    }

    fs::path serverRoot;
    std::unique_ptr<promo::PromoServer> server;
};

TEST_F(MoreGamesScriptTest, TheFirstOpeningOnlineShowsTheStudiosGamesAndTheirStorePages) {
    options.frames = 0;
    const RunResult r = run("5 key down back\n6 key up back\n40 dump\n41 click com.quivergames.arrowstorm\n"
                            "60 key down back\n61 key up back\n80 dump\n");
    const auto open = stateAt(r, 40);
    EXPECT_TRUE(open["moreGames"].get<bool>());
    EXPECT_EQ(open["grid"], nlohmann::json::parse(R"(["com.quivergames.bullseyeblitz", "com.quivergames.arrowstorm",
        "com.quivergames.longbowlegends", "com.quivergames.flagrush", "com.quivergames.trophyquest"])"));
    EXPECT_EQ(open["settings"]["JsonVersionOnDevice"], 1);
    EXPECT_EQ(all(r, "open"), std::vector<std::string>{"market://details?id=com.quivergames.arrowstorm"});
    const auto back = stateAt(r, 80);
    EXPECT_FALSE(back["moreGames"].get<bool>());
    EXPECT_EQ(back["grid"], nlohmann::json::array());

    // One line a download: the catalogue, then the bundle twice (loaded, then saved).
    const auto fetches = r.with("fetch");
    ASSERT_EQ(fetches.size(), 3u) << r.text;
    EXPECT_EQ(fetches[0]["fetch"], server->url(kCatalogue, "localhost"));
    EXPECT_EQ(fetches[0]["bytes"], exampleFile(kCatalogue).size());
    for (int i : {1, 2}) {
        EXPECT_EQ(fetches[i]["fetch"], server->url(kBundle, "localhost"));
        EXPECT_EQ(fetches[i]["status"], 200);
    }
    EXPECT_EQ(contents(cached("crosspromotion.json")), exampleFile(kCatalogue));
    EXPECT_EQ(contents(cached("crosspromotionbundle.zip")), exampleFile(kBundle));
    EXPECT_NE(server->userAgent(kCatalogue).find("Archery/"), std::string::npos);

    // The same run again repeats frame for frame (a second data folder, the same server).
    TempDir again("more-games");
    options.dataDir = again.path().string();
    EXPECT_EQ(run("5 key down back\n6 key up back\n40 dump\n41 click com.quivergames.arrowstorm\n"
                  "60 key down back\n61 key up back\n80 dump\n")
                  .text,
              r.text);
}

// Each state of the cache and the network, over the wire: what the first opening fetches.
TEST_F(MoreGamesScriptTest, EachStateOfTheCacheFetchesWhatIsMissing) {
    const std::string catalogue = server->url(kCatalogue, "localhost"), bundle = server->url(kBundle, "localhost");
    const struct {
        const char* name;
        bool online, catalogueCached, bundleCached;
        std::vector<std::string> fetches;
        bool grid;
    } cases[] = {
        // The device's "JsonVersionOnDevice" is the server catalogue's (1) where a bundle is cached.
        {"offline, nothing cached", false, false, false, {}, false},
        {"offline, both cached", false, true, true, {}, true},
        {"online, nothing cached", true, false, false, {catalogue, bundle, bundle}, true},
        {"online, both cached", true, true, true, {}, true},
        {"online, catalogue only", true, true, false, {bundle, bundle}, true},
        {"online, bundle only, no newer catalogue on the server", true, false, true, {catalogue}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir data("more-games");
        options.dataDir = data.path().string();
        options.settings["net.reachable"] = c.online ? "1" : "0";
        fs::create_directories(data.path() / "Resources");
        if (c.catalogueCached)
            std::ofstream(data.path() / "Resources" / "crosspromotion.json") << exampleFile(kCatalogue);
        if (c.bundleCached)
            std::ofstream(data.path() / "Resources" / "crosspromotionbundle.zip", std::ios::binary)
                << exampleFile(kBundle);
        const RunResult r =
            run((c.bundleCached ? std::string("1 settings set JsonVersionOnDevice 1\n") : "") + kOpenThenPlay);
        std::vector<std::string> fetches;
        for (const auto& f : r.with("fetch")) fetches.push_back(f["fetch"].get<std::string>());
        EXPECT_EQ(fetches, c.fetches);
        EXPECT_EQ(stateAt(r, 40)["grid"].size(), c.grid ? 5u : 0u);
        playedOn(r);
    }
}

TEST_F(MoreGamesScriptTest, OfflineNothingIsFetchedAndTheLoadingObjectShows) {
    options.settings["net.reachable"] = "0";
    const RunResult r = run(kOpenThenPlay);
    EXPECT_TRUE(r.with("fetch").empty());
    EXPECT_EQ(server->requests(kCatalogue), 0);
    EXPECT_TRUE(active(stateAt(r, 40), "MoreGamesLoading"));
    playedOn(r);
}

// Every way the catalogue's download can fail, with nothing cached: no file is written, the
// loading object stays, the game plays on.
TEST_F(MoreGamesScriptTest, ACatalogueThatCannotBeHadLeavesNothingCached) {
    promo::PromoServer foreign({serverRoot, 0, true});
    const struct {
        const char* name;
        std::function<void()> arrange;
        const char* error; // in the fetch line (null: an HTTP status)
    } cases[] = {
        {"not found", [&] { server->status(kCatalogue, 404); }, nullptr},
        {"a server error", [&] { server->status(kCatalogue, 500); }, nullptr},
        {"a redirect to http", [&] { server->redirect(kCatalogue, "http://localhost:1/x"); }, ""},
        {"a body over its cap",
         [&] {
             options.settings["net.max_catalogue_bytes"] = "100";
             server->body(kCatalogue, 5000);
         },
         "cap"},
        {"a server that stalls", [&] { server->stallAfterHeaders(kCatalogue); }, ""},
        {"a server that closes mid-body", [&] { server->closeMidBody(kCatalogue, 1000, 100); }, ""},
        {"no server", [&] { options.settings["promo.host"] = "localhost:1"; }, "onnect"},
        {"an unknown authority",
         [&] { options.settings["promo.host"] = "localhost:" + std::to_string(foreign.port()); }, ""},
        {"not JSON", [&] { put(kCatalogue, "<html>maintenance</html>"); }, nullptr},
        {"a version that is no integer", [&] { put(kCatalogue, R"({"Version": "1.5", "PackagesURL": []})"); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir data("more-games");
        options.dataDir = data.path().string();
        options.settings.erase("net.max_catalogue_bytes");
        put(kCatalogue, exampleFile(kCatalogue));
        freshServer();
        c.arrange();
        const RunResult r = run(kOpenThenPlay);
        const auto fetches = r.with("fetch");
        ASSERT_EQ(fetches.size(), 1u) << r.text;
        if (c.error) {
            EXPECT_TRUE(fetches[0]["status"].is_null());
            EXPECT_NE(fetches[0]["error"].get<std::string>().find(c.error), std::string::npos) << fetches[0];
        }
        EXPECT_FALSE(fs::exists(data.path() / "Resources" / "crosspromotion.json"));
        EXPECT_TRUE(active(stateAt(r, 40), "MoreGamesLoading"));
        EXPECT_EQ(stateAt(r, 40)["grid"], nlohmann::json::array());
        playedOn(r);
    }
}

// With a catalogue cached, every way the bundle's download can fail keeps the catalogue and
// records no version; a hostile archive loads nothing of itself and writes only the one file.
TEST_F(MoreGamesScriptTest, ABundleThatCannotBeHadKeepsTheCatalogue) {
    const std::string hostile = testing_support::zipOf({{"../escape.svg", testing_support::solidSvg(8, 8)},
                                                        {"/absolute.svg", testing_support::solidSvg(8, 8)},
                                                        {"folder/arrowstorm.svg", testing_support::solidSvg(8, 8)}});
    const struct {
        const char* name;
        std::function<void()> arrange;
        bool saved; // the bytes arrived whole and are cached as they came
    } cases[] = {
        {"not found", [&] { server->status(kBundle, 404); }, false},
        {"a server error", [&] { server->status(kBundle, 500); }, false},
        {"a redirect to http", [&] { server->redirect(kBundle, "http://localhost:1/b.zip"); }, false},
        {"a body over its cap", [&] { options.settings["net.max_bundle_bytes"] = "1000"; }, false},
        {"a server that stalls", [&] { server->stallAfterHeaders(kBundle, 5000); }, false},
        {"a server that closes mid-body", [&] { server->closeMidBody(kBundle, 5000, 700); }, false},
        {"a hostile archive", [&] { put(kBundle, hostile); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir data("more-games");
        options.dataDir = data.path().string();
        options.settings.erase("net.max_bundle_bytes");
        fs::create_directories(data.path() / "Resources");
        std::ofstream(data.path() / "Resources" / "crosspromotion.json") << exampleFile(kCatalogue);
        put(kBundle, exampleFile(kBundle));
        freshServer();
        c.arrange();
        const RunResult r = run(kOpenThenPlay);
        EXPECT_EQ(contents(data.path() / "Resources" / "crosspromotion.json"), exampleFile(kCatalogue));
        EXPECT_EQ(fs::exists(data.path() / "Resources" / "crosspromotionbundle.zip"), c.saved);
        EXPECT_EQ(stateAt(r, 40)["settings"].contains("JsonVersionOnDevice"), c.saved);
        EXPECT_EQ(stateAt(r, 40)["grid"], nlohmann::json::array());
        for (const auto& e : fs::recursive_directory_iterator(dataDir.path()))
            EXPECT_EQ(e.path().filename().string().find("escape"), std::string::npos) << e.path();
        playedOn(r);
    }
}

// A server that keeps each download going just above the stall floor: the catalogue's or the
// bundle's download ends at net.deadline_seconds with a warning, the run waits that long and no
// longer, and the game plays on with what it had.
TEST_F(MoreGamesScriptTest, ADownloadDrippingAboveTheStallFloorEndsAtTheDeadlineWithAWarning) {
    using Clock = std::chrono::steady_clock;
    options.settings["net.deadline_seconds"] = "1.5";
    for (const std::string& path : {kCatalogue, kBundle}) {
        SCOPED_TRACE(path);
        TempDir data("more-games");
        options.dataDir = data.path().string();
        if (path == kBundle) {
            fs::create_directories(data.path() / "Resources");
            std::ofstream(data.path() / "Resources" / "crosspromotion.json") << exampleFile(kCatalogue);
        }
        freshServer();
        // 2 KiB a second (twice the floor) for a minute.
        server->dribble(path, 120 * 1024, 205);
        const auto started = Clock::now();
        const RunResult r = run(kOpenThenPlay);
        const double took = std::chrono::duration<double>(Clock::now() - started).count();
        const auto fetches = r.with("fetch");
        ASSERT_EQ(fetches.size(), 1u) << r.text;
        EXPECT_EQ(fetches[0]["fetch"], server->url(path, "localhost"));
        EXPECT_EQ(fetches[0]["error"], "not done within its deadline of 1.5 s");
        EXPECT_TRUE(logged(r, "not done within its deadline of 1.5 s"));
        EXPECT_GE(took, 1.5 - 0.01);
        EXPECT_LT(took, 1.5 + 5);
        EXPECT_FALSE(fs::exists(data.path() / "Resources" / "crosspromotionbundle.zip"));
        playedOn(r);
    }
}

// A cache folder the game may not write to (as another user, where the tests run as root):
// the write is refused and logged, no version is recorded, and the game plays on.
TEST_F(MoreGamesScriptTest, AReadOnlyCacheFolderIsLoggedAndPlayedPast) {
    const char* fromCtest = std::getenv("ARCHERY_BINARY");
    const std::string binary =
        fromCtest ? fromCtest : (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "archery").string();
    const fs::path data = dataDir.path() / "data";
    fs::create_directories(data / "Resources");
    std::ofstream(data / "open.script") << kOpenThenPlay;
    fs::permissions(data, fs::perms::all);
    fs::permissions(data / "Resources", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(dataDir.path(), fs::perms::all);
    const std::string asOther = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const std::string command = asOther + binary + " --headless --scene 0 --frames 130 --data-dir " + data.string() +
                                " --script " + (data / "open.script").string() + " --trace " +
                                (data / "trace.jsonl").string() +
                                " --set net.ca_file=" + options.settings["net.ca_file"] +
                                " --set promo.host=" + options.settings["promo.host"] + " 2>/dev/null";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream trace(data / "trace.jsonl");
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(trace, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_FALSE(lines.empty());
    const bool refused = std::any_of(lines.begin(), lines.end(), [](const nlohmann::json& l) {
        return l.contains("log") && l["log"].get<std::string>().rfind("IOException while Json Write: ", 0) == 0;
    });
    EXPECT_TRUE(refused);
    EXPECT_TRUE(fs::is_empty(data / "Resources"));
    EXPECT_FALSE(lines.back()["state"]["settings"].contains("JsonVersionOnDevice"));
    EXPECT_EQ(lines.back()["state"]["scene"], 1);
}

} // namespace
} // namespace testing_app
