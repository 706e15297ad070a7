// SPDX-License-Identifier: MIT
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

#include "tests/support/HostileBundles.h"
#include "tests/support/Pictures.h"
#include "tests/support/Zip.h"
#include "tools/promo-server/PromoServer.h"

namespace testing_app {
namespace {

namespace fs = std::filesystem;

// The leading slash suits these as request paths. On disk they are joined to the server's root
// only after substr(1), because joining an absolute path with "/" would drop the root.
const std::string kFolder = "/games/android/crosspromotion/newcrosspromotion/";
const std::string kCatalogue = kFolder + "gamespromotion.JSON";
const std::string kBundle = kFolder + "crosspromotionbundle.zip";

// The path must start with a slash, since it is appended to the folder name as plain text. A file
// that cannot be opened gives an empty string, not an error.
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

// Each test gets its own server folder, filled with the example catalogue and bundle, and options
// that point the game at that server. The members are shared with the case loops, so whatever one
// case changes has to be put back before the next.
class MoreGamesScriptTest : public ScriptTest {
protected:
    // The order matters: the base fixture comes first, and the folders exist before put(), because
    // an ofstream does not create them. trustServer() needs a running server, as it asks for its
    // port.
    void SetUp() override {
        ScriptTest::SetUp();
        serverRoot = dataDir.path() / "server";
        fs::create_directories(serverRoot / kFolder.substr(1));
        put(kCatalogue, exampleFile(kCatalogue));
        put(kBundle, exampleFile(kBundle));
        server = std::make_unique<promo::PromoServer>(promo::PromoServer::Options{serverRoot, 0, false});
        trustServer(*server);
        options.scene = "0";
        // The script's last event is the click on PlayButton at frame 70, which leaves 60 frames
        // for the game scene to come up before the final state is read.
        options.frames = 130;
        options.settings["net.stall_seconds"] = "1";
    }

    // Replaces the whole file, so a case can spoil a file and the next can restore it with the
    // same call. The temporary stream is closed at the end of the statement, so the bytes are on
    // disk before a run starts.
    void put(const std::string& path, const std::string& bytes) {
        std::ofstream(serverRoot / path.substr(1), std::ios::binary | std::ios::trunc) << bytes;
    }
    // Has to be called again for each new server, since the port may differ. The host is given as
    // "localhost", so expected addresses are built with url(path, "localhost") to match the trace.
    void trustServer(const promo::PromoServer& s) {
        s.writeAuthority(dataDir.path() / "ca.pem");
        options.settings["net.ca_file"] = (dataDir.path() / "ca.pem").string();
        options.settings["promo.host"] = "localhost:" + std::to_string(s.port());
    }
    // A server with no fault routes yet, trusted by the game.
    void freshServer() {
        // The old server is gone before the new one is built; assigning alone would construct the
        // second while the first was still running. trustServer() then also undoes a case's change
        // of "promo.host".
        server.reset();
        server = std::make_unique<promo::PromoServer>(promo::PromoServer::Options{serverRoot, 0, false});
        trustServer(*server);
    }
    // Looks in the fixture's own data folder. Tests that point options.dataDir at a folder for
    // each case have to build their paths from that folder instead.
    fs::path cached(const char* file) const { return dataDir.path() / "Resources" / file; }
    static std::string contents(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The game went on: from the panel back to the menu, and into a game.
    static void playedOn(const RunResult& r) {
        // kOpenThenPlay dumps only at frame 40, with the panel open, so the last state has to be
        // the one from the end of the run. Scene 1 there shows that both the back key and the
        // click on PlayButton still worked.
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
    // The comparison of JSON arrays is ordered, so this fixes the sequence of the tiles as well as
    // their names. The click at frame 41 uses one of these package names as its target.
    EXPECT_EQ(open["grid"], nlohmann::json::parse(R"(["com.quivergames.bullseyeblitz", "com.quivergames.arrowstorm",
        "com.quivergames.longbowlegends", "com.quivergames.flagrush", "com.quivergames.trophyquest"])"));
    EXPECT_EQ(open["settings"]["JsonVersionOnDevice"], 1);
    EXPECT_EQ(all(r, "open"), std::vector<std::string>{"market://details?id=com.quivergames.arrowstorm"});
    const auto back = stateAt(r, 80);
    EXPECT_FALSE(back["moreGames"].get<bool>());
    EXPECT_EQ(back["grid"], nlohmann::json::array());

    // One line a download: the catalogue, then the bundle twice (loaded, then saved).
    const auto fetches = r.with("fetch");
    // Stops the test here if the count is off, because the lines below index the first three
    // entries.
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
    // A new folder is needed for equal traces: in the first one the catalogue and bundle are now
    // cached, so a second run there would have no fetch lines. Keeping the server keeps the port,
    // which is part of each traced address.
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
    // The server's own count backs up the trace: no request arrived, rather than one that merely
    // went untraced.
    EXPECT_EQ(server->requests(kCatalogue), 0);
    EXPECT_TRUE(active(stateAt(r, 40), "MoreGamesLoading"));
    playedOn(r);
}

// With nothing cached, the loading object says "No connection" (its spinner stopped) once the
// device is offline at the opening or the download failed, and fetches again only when the
// network comes back: the grid fills then, or the line stays after a second failure.
TEST_F(MoreGamesScriptTest, NoConnectionShowsUntilTheNetworkIsBackAndTheGridFills) {
    const struct {
        const char* name;
        bool online;    // at the opening
        int status;     // the catalogue's (200: served)
        bool gridAfter; // the grid at frame 120, after `net online` at 70
    } cases[] = {
        {"offline at the opening", false, 200, true},
        {"the download failed", true, 500, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir data("more-games");
        options.dataDir = data.path().string();
        options.settings["net.reachable"] = c.online ? "1" : "0";
        freshServer();
        if (c.status != 200) server->status(kCatalogue, c.status);
        const RunResult r =
            run("5 key down back\n6 key up back\n40 dump MoreGamesLoading MoreGamesNoConnection Spinner\n"
                "60 net offline\n69 dump MoreGamesNoConnection\n70 net online\n"
                "120 dump MoreGamesLoading MoreGamesNoConnection Spinner\n");
        const auto at40 = stateAt(r, 40);
        EXPECT_TRUE(active(at40, "MoreGamesLoading"));
        EXPECT_TRUE(active(at40, "MoreGamesNoConnection"));
        EXPECT_FALSE(active(at40, "Spinner"));
        EXPECT_EQ(at40["grid"], nlohmann::json::array());
        EXPECT_TRUE(active(stateAt(r, 69), "MoreGamesNoConnection"));

        // Nothing is asked again until the network is back, then the catalogue at once.
        const auto fetches = r.with("fetch");
        ASSERT_FALSE(fetches.empty()) << r.text;
        std::size_t before = 0;
        for (const auto& f : fetches) before += f["f"].get<int>() <= 70;
        EXPECT_EQ(before, c.online ? 1u : 0u) << r.text;
        ASSERT_GT(fetches.size(), before) << r.text;
        EXPECT_EQ(fetches[before]["fetch"], server->url(kCatalogue, "localhost"));
        EXPECT_LE(fetches[before]["f"].get<int>(), 70 + 30) << "fetched again when the network came back";

        const auto at120 = stateAt(r, 120);
        EXPECT_EQ(active(at120, "MoreGamesLoading"), !c.gridAfter);
        EXPECT_EQ(active(at120, "MoreGamesNoConnection"), !c.gridAfter);
        EXPECT_EQ(at120["grid"].size(), c.gridAfter ? 5u : 0u) << at120["grid"];
    }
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
        bool saved; // the bytes arrived whole, load, and are cached as they came
    } cases[] = {
        {"not found", [&] { server->status(kBundle, 404); }, false},
        {"a server error", [&] { server->status(kBundle, 500); }, false},
        {"a redirect to http", [&] { server->redirect(kBundle, "http://localhost:1/b.zip"); }, false},
        {"a body over its cap", [&] { options.settings["net.max_bundle_bytes"] = "1000"; }, false},
        {"a server that stalls", [&] { server->stallAfterHeaders(kBundle, 5000); }, false},
        {"a server that closes mid-body", [&] { server->closeMidBody(kBundle, 5000, 700); }, false},
        // Every entry refused: a bundle that shows nothing is not kept, and is fetched again.
        {"a hostile archive", [&] { put(kBundle, hostile); }, false},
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

// Catalogues with a wrong type in a field the game reads, served as the server serves them: the
// catalogue is cached (its version is fine), each list is read up to its first malformed entry
// and never past it, the grid and the revive offer's popup fall back as for a missing entry (the
// popup to its built-in promotion), and the game scene that reads the cached file loads and plays.
TEST_F(MoreGamesScriptTest, AMalformedCatalogueIsReadUpToItsFirstBrokenEntryAndThePlayGoesOn) {
    const nlohmann::json example = nlohmann::json::parse(exampleFile(kCatalogue));
    std::vector<std::string> five;
    for (const auto& e : example["PackagesURL"]) five.push_back(e["name"].get<std::string>());
    const struct {
        const char* name;
        std::function<void(nlohmann::json&)> spoil;
        std::size_t games;  // the grid's first games of the five
        bool video;         // the catalogue's first video is promoted (else the built-in one)
        const char* reason; // in the warning that says where a list ends (null: none)
    } cases[] = {
        {"the packages are a string", [](auto& c) { c["PackagesURL"] = "com.quivergames.arrowstorm"; }, 0, true,
         "PackagesURL is not a list"},
        {"a package is a list", [](auto& c) { c["PackagesURL"][0] = {"t"}; }, 0, true,
         "PackagesURL entry 0 is not {\"name\": text}"},
        {"a package is a bare string", [](auto& c) { c["PackagesURL"][1] = "com.quivergames.arrowstorm"; }, 1, true,
         "PackagesURL entry 1 is not"},
        {"a package's name is a number", [](auto& c) { c["PackagesURL"][2]["name"] = 7; }, 2, true,
         "PackagesURL entry 2 is not"},
        {"the names are an object",
         [](auto& c) {
             c["PackagesNAME"] = {{"name", "Bullseye Blitz"}};
         },
         0, true, "PackagesNAME is not a list"},
        {"a name is null", [](auto& c) { c["PackagesNAME"][3]["name"] = nullptr; }, 3, true,
         "PackagesNAME entry 3 is not"},
        {"a name under another key",
         [](auto& c) {
             c["PackagesNAME"][0] = {{"nom", "Bullseye Blitz"}};
         },
         0, true, "PackagesNAME entry 0 is not"},
        {"a name is a list of text", [](auto& c) { c["PackagesNAME"][4]["name"] = {"Trophy Quest"}; }, 4, true,
         "PackagesNAME entry 4 is not"},
        {"a title is a list", [](auto& c) { c["VideoTITLE"][0] = {"t"}; }, 5, false, "VideoTITLE entry 0 is not"},
        {"an address is a number", [](auto& c) { c["VideoURL"][0]["name"] = 5; }, 5, false, "VideoURL entry 0 is not"},
        {"a video's package is an object",
         [](auto& c) {
             c["VideoPackageNAME"][0]["name"] = {{"x", 1}};
         },
         5, false, "VideoPackageNAME entry 0 is not"},
        {"the addresses are a string",
         [](auto& c) { c["VideoURL"] = "https://localhost:8443/videos/bullseyeblitz.mp4"; }, 5, false,
         "VideoURL is not a list"},
        {"the packages of the videos are a number", [](auto& c) { c["VideoPackageNAME"] = 7; }, 5, false,
         "VideoPackageNAME is not a list"},
        {"the second title is null", [](auto& c) { c["VideoTITLE"][1] = nullptr; }, 5, true,
         "VideoTITLE entry 1 is not"},
        {"nothing wrong", [](auto&) {}, 5, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir data("more-games");
        options.dataDir = data.path().string();
        nlohmann::json spoilt = example;
        c.spoil(spoilt);
        put(kCatalogue, spoilt.dump());
        const RunResult r = run(kOpenThenPlay);
        EXPECT_EQ(contents(data.path() / "Resources" / "crosspromotion.json"), spoilt.dump())
            << "cached, read by the game scene";
        EXPECT_EQ(stateAt(r, 40)["grid"],
                  nlohmann::json(std::vector<std::string>(five.begin(), five.begin() + c.games)));
        const auto warned = [&](const std::string& part) {
            const auto lines = r.with("log");
            return std::any_of(lines.begin(), lines.end(), [&](const nlohmann::json& l) {
                return l["log"].get<std::string>().find(part) != std::string::npos;
            });
        };
        EXPECT_EQ(warned("the built-in promotion plays"), !c.video);
        if (c.reason) {
            EXPECT_TRUE(warned(c.reason)) << r.text;
        }
        EXPECT_TRUE(logged(r, "Done Preparing Video")) << "the popup's video gets ready";
        playedOn(r);
    }
}

// What a run killed in the middle of the cache's writes leaves, laid on disk, and the next
// start: the catalogue is written before its bundle is fetched, so a run killed between the two
// leaves catalogue 2 beside bundle 1 with version 1 recorded; that bundle goes and the
// catalogue's own is fetched, while a bundle recorded for its catalogue (or a newer one) stays.
// Temporary files of writes that never finished go too, but not one written since this game
// started (it may be a write under way), nor a file of another name.
TEST_F(MoreGamesScriptTest, AStartMendsWhatARunKilledMidWriteLeftInTheCache) {
    nlohmann::json second = nlohmann::json::parse(exampleFile(kCatalogue));
    second["Version"] = 2;
    const std::string oldBundle = testing_support::zipOf({{"arrowstorm.svg", testing_support::solidSvg(8, 8)}});
    const std::vector<std::string> five = {"com.quivergames.bullseyeblitz", "com.quivergames.arrowstorm",
                                           "com.quivergames.longbowlegends", "com.quivergames.flagrush",
                                           "com.quivergames.trophyquest"};
    const struct {
        const char* name;
        int recorded; // "JsonVersionOnDevice" as the killed run left it
        bool refreshed;
    } cases[] = {
        {"killed between the catalogue and its bundle", 1, true},
        {"the bundle of this catalogue", 2, false},
        {"a bundle recorded for a newer catalogue", 3, false},
    };
    put(kCatalogue, second.dump());
    const std::string bundle = server->url(kBundle, "localhost");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir data("more-games");
        options.dataDir = data.path().string();
        options.settings["net.reachable"] = "0";
        run("1 settings set JsonVersionOnDevice " + std::to_string(c.recorded) + "\n");
        options.settings.erase("net.reachable");
        const fs::path resources = data.path() / "Resources";
        fs::create_directories(resources);
        std::ofstream(resources / "crosspromotion.json") << second.dump();
        std::ofstream(resources / "crosspromotionbundle.zip", std::ios::binary) << oldBundle;
        const auto lay = [&](const char* file, fs::file_time_type written) {
            std::ofstream(resources / file) << std::string(20'000, 'x');
            fs::last_write_time(resources / file, written);
        };
        const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
        lay(".crosspromotionbundle.zip.k1LLed", longAgo);
        lay(".crosspromotion.json.Ab12Cd", longAgo);
        lay(".crosspromotion.json.n0wBe1", fs::file_time_type::clock::now());
        lay("notes.txt", longAgo);

        const RunResult r = run(kOpenThenPlay);
        std::vector<std::string> fetches;
        for (const auto& f : r.with("fetch")) fetches.push_back(f["fetch"].get<std::string>());
        EXPECT_EQ(fetches, c.refreshed ? (std::vector<std::string>{bundle, bundle}) : std::vector<std::string>{});
        EXPECT_EQ(contents(resources / "crosspromotionbundle.zip"), c.refreshed ? exampleFile(kBundle) : oldBundle);
        EXPECT_EQ(stateAt(r, 40)["grid"], nlohmann::json(c.refreshed ? five : std::vector<std::string>{five[1]}));
        EXPECT_EQ(stateAt(r, 40)["settings"]["JsonVersionOnDevice"], c.refreshed ? 2 : c.recorded);
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(resources)) left.push_back(e.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{".crosspromotion.json.n0wBe1", "crosspromotion.json",
                                                  "crosspromotionbundle.zip", "notes.txt"}));
        playedOn(r);
    }
}

// A server that keeps each download going just above the stall floor: the catalogue's or the
// bundle's download ends at net.deadline_seconds with a warning, the run waits that long and no
// longer, and the game plays on with what it had.
TEST_F(MoreGamesScriptTest, ADownloadDrippingAboveTheStallFloorEndsAtTheDeadlineWithAWarning) {
    using Clock = std::chrono::steady_clock;
    options.settings["net.deadline_seconds"] = "1.5";
    // The stall floor's window is longer than the deadline: only the deadline can end the drip,
    // however a loaded machine spaces its steps.
    options.settings["net.stall_seconds"] = "3";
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

// A cached bundle that cannot load (its one picture's root says a width of 40,000 digits,
// which once crashed every start) is removed at the opening that meets it, and the next
// opening fetches a good one again and keeps it.
TEST_F(MoreGamesScriptTest, ACachedBundleThatCannotLoadIsRemovedAndFetchedAgain) {
    // The bundle is recorded as the catalogue's own, so the start's check of the pair keeps it.
    options.settings["net.reachable"] = "0";
    run("1 settings set JsonVersionOnDevice 1\n");
    options.settings.erase("net.reachable");
    fs::create_directories(dataDir.path() / "Resources");
    std::ofstream(cached("crosspromotion.json"), std::ios::binary) << exampleFile(kCatalogue);
    std::ofstream(cached("crosspromotionbundle.zip"), std::ios::binary)
        << testing_support::zipOf({{"arrowstorm.svg", testing_support::longWidthSvg()}});
    options.frames = 0;
    const RunResult r = run("5 key down back\n6 key up back\n40 dump\n60 key down back\n61 key up back\n"
                            "80 key down back\n81 key up back\n120 dump\n");
    EXPECT_EQ(stateAt(r, 40)["grid"], nlohmann::json::array());
    EXPECT_EQ(stateAt(r, 120)["grid"].size(), 5u) << r.text;
    EXPECT_NE(r.text.find("will be fetched again"), std::string::npos);
    EXPECT_EQ(server->requests(kBundle), 2) << "fetched again: loaded, then saved";
    EXPECT_EQ(contents(cached("crosspromotionbundle.zip")), exampleFile(kBundle));
    EXPECT_EQ(stateAt(r, 120)["settings"]["JsonVersionOnDevice"], 1);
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
