// SPDX-License-Identifier: MIT
// The catalogue manager's decisions: what it downloads for each state of the cache and of the
// network, what it writes and records, the version rule, the grid it builds from the cache,
// and what it keeps when a download or a write fails.
#include "tests/game/promotion/PromotionFixture.h"

#include <sys/resource.h>

#include <csignal>

#include "engine/ui/Button.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "tests/support/HostileBundles.h"
#include "tests/support/Pictures.h"
#include "tests/support/Zip.h"

namespace testing_promotion {
namespace {

const std::vector<std::string> kFive = {"com.quivergames.bullseyeblitz", "com.quivergames.arrowstorm",
                                        "com.quivergames.longbowlegends", "com.quivergames.flagrush",
                                        "com.quivergames.trophyquest"};

TEST(CrossPromotionAds, FirstOpeningOnlineFetchesCachesShowsAndRecordsTheVersion) {
    PromotionGame g;
    // An entry without an icon in the bundle leaves no gap.
    std::vector<std::string> packages = kFive;
    packages.insert(packages.begin() + 2, "com.quivergames.noicon");
    g.serve(3, packages);
    g.engine.store().setInt("NextGameIndex", 2);
    g.open();

    EXPECT_EQ(g.fetched, (std::vector<std::string>{kCatalogueUrl, kBundleUrl, kBundleUrl}));
    EXPECT_EQ(g.contents(g.catalogueFile()), catalogueOf(3, packages));
    EXPECT_EQ(g.contents(g.bundleFile()), exampleBundle());
    EXPECT_EQ(g.stored("JsonVersionOnDevice"), 3);
    EXPECT_EQ(g.stored("NextGameIndex"), 0) << "a newer catalogue starts the video rotation again";
    EXPECT_EQ(g.grid(), kFive);
    EXPECT_FALSE(g.loading().activeSelf());
    EXPECT_TRUE(g.log.contains("games count:  6"));

    // Each button shows its game's icon from the bundle and its name, and opens its store page.
    eng::SceneObject& storm = *g.content().findChild("com.quivergames.arrowstorm");
    EXPECT_EQ(storm.tag(), "prototype");
    EXPECT_EQ(storm.findChild("Icon")->getComponent<eng::UiImage>()->sprite->name, "bundle/arrowstorm");
    EXPECT_EQ(storm.findChild("Name")->getComponent<eng::UiText>()->text(), "Game arrowstorm");
    storm.getComponent<eng::Button>()->click();
    EXPECT_EQ(g.opened, (std::vector<std::string>{"market://details?id=com.quivergames.arrowstorm"}));
}

// The decision table: reachability, which cache files exist, and what the opening fetches.
TEST(CrossPromotionAds, EachStateOfTheCacheAndTheNetworkFetchesWhatIsMissing) {
    const struct {
        const char* name;
        bool online, catalogueCached, bundleCached;
        int served; // the server's catalogue version; the device has 5, a cached catalogue 4
        std::vector<std::string> fetches;
        bool gridShown, loadingShown;
        int versionAfter; // "JsonVersionOnDevice"
    } cases[] = {
        {"offline, nothing cached", false, false, false, 6, {}, false, true, 5},
        {"offline, both cached", false, true, true, 6, {}, true, false, 5},
        {"offline, catalogue only", false, true, false, 6, {}, false, false, 5},
        {"online, nothing cached", true, false, false, 6, {kCatalogueUrl, kBundleUrl, kBundleUrl}, true, false, 6},
        {"online, both cached: never fetched again", true, true, true, 6, {}, true, false, 5},
        {"online, catalogue only: the bundle for its version",
         true,
         true,
         false,
         6,
         {kBundleUrl, kBundleUrl},
         true,
         false,
         4},
        {"online, bundle only, no newer catalogue", true, false, true, 5, {kCatalogueUrl}, true, false, 5},
        {"online, bundle only, a newer catalogue",
         true,
         false,
         true,
         6,
         {kCatalogueUrl, kBundleUrl, kBundleUrl},
         true,
         false,
         6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PromotionGame g(c.online);
        g.serve(c.served, kFive);
        g.engine.store().setInt("JsonVersionOnDevice", 5);
        if (c.catalogueCached) g.write(g.catalogueFile(), catalogueOf(4, kFive));
        if (c.bundleCached) g.write(g.bundleFile(), exampleBundle());
        g.open();
        EXPECT_EQ(g.fetched, c.fetches);
        EXPECT_EQ(g.grid(), c.gridShown ? kFive : std::vector<std::string>{});
        EXPECT_EQ(g.loading().activeSelf(), c.loadingShown);
        EXPECT_EQ(g.stored("JsonVersionOnDevice"), c.versionAfter);
    }
}

// A "Version" is a JSON number or a string of decimal digits, read as a 32-bit integer; a
// catalogue with any other is not used: nothing is written, nothing recorded.
TEST(CrossPromotionAds, TheVersionIsAWholeNumberOrItsDigits) {
    const struct {
        nlohmann::json version;
        std::optional<int> read; // none: the catalogue is not used
    } cases[] = {{7, 7},
                 {"7", 7},
                 {-3, -3},
                 {2147483647, 2147483647},
                 {2147483648LL, std::nullopt},
                 {7.5, std::nullopt},
                 {"7a", std::nullopt},
                 {"", std::nullopt},
                 {nullptr, std::nullopt},
                 {nlohmann::json::array({7}), std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version.dump());
        PromotionGame g;
        g.engine.store().setInt("JsonVersionOnDevice", -5);
        g.serve(c.version, kFive);
        g.open();
        EXPECT_EQ(std::filesystem::exists(g.catalogueFile()), c.read.has_value());
        EXPECT_EQ(g.fetched.size(), c.read ? 3u : 1u);
        EXPECT_EQ(g.stored("JsonVersionOnDevice"), c.read.value_or(-5));
    }
}

TEST(CrossPromotionAds, VersionZeroOnAFreshDeviceFetchesTheBundleAtTheNextOpening) {
    PromotionGame g;
    g.serve(0, kFive);
    g.open();
    EXPECT_EQ(g.fetched, std::vector<std::string>{kCatalogueUrl}) << "0 is not newer than a version never written";
    EXPECT_TRUE(g.grid().empty());
    EXPECT_FALSE(g.recorded("JsonVersionOnDevice"));
    g.close();
    g.open();
    EXPECT_EQ(g.fetched, (std::vector<std::string>{kCatalogueUrl, kBundleUrl, kBundleUrl}));
    EXPECT_EQ(g.grid(), kFive);
    EXPECT_TRUE(g.recorded("JsonVersionOnDevice"));
    EXPECT_EQ(g.stored("JsonVersionOnDevice"), 0);
}

TEST(CrossPromotionAds, ANewerCatalogueWhileABundleIsLoadedKeepsTheLoadedOneForTheRun) {
    PromotionGame g;
    g.serve(1, kFive);
    g.open();
    ASSERT_EQ(g.grid(), kFive);
    // The catalogue goes while the game runs; the server has a newer one.
    std::filesystem::remove(g.catalogueFile());
    g.server->serve(kCatalogueUrl, 200, catalogueOf(2, {kFive[0], kFive[1]}));
    g.close();
    g.fetched.clear();
    g.open();
    EXPECT_EQ(g.fetched, (std::vector<std::string>{kCatalogueUrl, kBundleUrl})) << "the new bundle is dropped unsaved";
    EXPECT_FALSE(std::filesystem::exists(g.bundleFile())) << "the stale bundle file goes";
    EXPECT_EQ(g.stored("JsonVersionOnDevice"), 1);
    g.close();
    g.fetched.clear();
    g.open();
    EXPECT_TRUE(g.fetched.empty());
    EXPECT_EQ(g.grid(), (std::vector<std::string>{kFive[0], kFive[1]})) << "the new catalogue, the loaded bundle";
}

TEST(CrossPromotionAds, FailedDownloadsLogTheirErrorAndFallBackToTheCache) {
    PromotionGame g;
    // The catalogue cannot be had: nothing cached, so the loading object stays.
    g.server->serve(kCatalogueUrl, 404, "no");
    g.open();
    EXPECT_TRUE(g.log.contains("HTTP/1.1 404"));
    EXPECT_TRUE(g.loading().activeSelf());
    EXPECT_FALSE(std::filesystem::exists(g.resources()));
    g.close();

    // The bundle cannot be had: the cached catalogue stays, no version is recorded.
    g.write(g.catalogueFile(), catalogueOf(4, kFive));
    g.server->serve(kBundleUrl, 500, "down");
    g.open();
    EXPECT_TRUE(g.log.contains("HTTP/1.1 500"));
    EXPECT_EQ(g.contents(g.catalogueFile()), catalogueOf(4, kFive));
    EXPECT_FALSE(std::filesystem::exists(g.bundleFile()));
    EXPECT_FALSE(g.recorded("JsonVersionOnDevice"));
    g.close();

    // Only the second download of the bundle fails: it serves this run, unsaved.
    g.fetched.clear();
    g.server->serve(kBundleUrl, 200, exampleBundle());
    g.panel().setActive(true); // the first download of the bundle begins here
    g.server->serve(kBundleUrl, 500, "down");
    g.frames(8);
    EXPECT_EQ(g.fetched.size(), 2u);
    EXPECT_EQ(g.grid(), kFive);
    EXPECT_FALSE(std::filesystem::exists(g.bundleFile()));
    EXPECT_FALSE(g.recorded("JsonVersionOnDevice"));
}

// The bundle is downloaded twice, loaded from the first and cached from the second: the
// second is kept only when it loads, or a server could leave a bundle in the cache that
// breaks every later start.
TEST(CrossPromotionAds, TheSecondDownloadOfABundleIsCachedOnlyWhenItLoads) {
    const std::string other = testing_support::zipOf({{"arrowstorm.svg", testing_support::solidSvg(8, 8)}});
    const struct {
        const char* name;
        std::string second;
        bool saved;
    } cases[] = {
        {"the bytes that loaded", exampleBundle(), true},
        {"other bytes that load", other, true},
        {"a bundle whose only picture is hostile",
         testing_support::zipOf({{"arrowstorm.svg", testing_support::longWidthSvg()}}), false},
        {"no zip at all", "PK not really", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PromotionGame g;
        g.serve(2, kFive);
        g.panel().setActive(true);
        // The first download of the bundle begins as the catalogue arrives.
        for (int frame = 0; frame < 8 && g.fetched.empty(); ++frame) g.frames(1);
        g.server->serve(kBundleUrl, 200, c.second);
        g.frames(8);
        EXPECT_EQ(g.fetched, (std::vector<std::string>{kCatalogueUrl, kBundleUrl, kBundleUrl}));
        EXPECT_EQ(g.grid(), kFive) << "the first download serves this run";
        EXPECT_EQ(std::filesystem::exists(g.bundleFile()), c.saved);
        if (c.saved) {
            EXPECT_EQ(g.contents(g.bundleFile()), c.second);
        }
        EXPECT_EQ(g.recorded("JsonVersionOnDevice"), c.saved);
        EXPECT_EQ(g.logged("the icon bundle downloaded again is not saved"), !c.saved);
    }
}

// Cached files that cannot be used are removed, so the next opening online fetches them again.
TEST(CrossPromotionAds, UnusableCacheFilesAreRemovedAndFetchedAgain) {
    const struct {
        const char* name;
        std::string catalogue, bundle; // bundle empty: none cached
        std::vector<std::string> firstFetches, secondFetches;
    } cases[] = {
        {"a catalogue cut short", "{\"Version\": 1, \"Packages", "", {kCatalogueUrl, kBundleUrl, kBundleUrl}, {}},
        {"a catalogue that is not JSON", "<html>", "", {kCatalogueUrl, kBundleUrl, kBundleUrl}, {}},
        {"a catalogue without a version", catalogueOf(nullptr, kFive), "", {kCatalogueUrl, kBundleUrl, kBundleUrl}, {}},
        {"a bundle that is no zip", catalogueOf(1, kFive), "PK not really", {}, {kBundleUrl, kBundleUrl}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PromotionGame g;
        g.serve(1, kFive);
        g.write(g.catalogueFile(), c.catalogue);
        if (!c.bundle.empty()) g.write(g.bundleFile(), c.bundle);
        g.open();
        EXPECT_EQ(g.fetched, c.firstFetches);
        EXPECT_TRUE(g.logged("will be fetched again"));
        g.close();
        g.fetched.clear();
        g.open();
        EXPECT_EQ(g.fetched, c.secondFetches);
        EXPECT_EQ(g.grid(), kFive);
    }
}

// Files of this process may hold at most `bytes` while it lives (writes past that fail, as on
// a full disk).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{bytes, old_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldSignal_)(int) = nullptr;
};

// A write that fails keeps what was cached and records no version; the bundle that was
// downloaded still serves this run.
TEST(CrossPromotionAds, AFailedWriteKeepsTheCacheAndTheVersionAndIsLogged) {
    PromotionGame g;
    const auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& f : std::filesystem::directory_iterator(g.resources())) names.push_back(f.path().filename());
        return names;
    };
    g.engine.store().setInt("JsonVersionOnDevice", 1);
    g.serve(2, kFive);
    {
        FileSizeLimit limit(64);
        g.open();
    }
    EXPECT_TRUE(g.logged("IOException while Json Write: "));
    EXPECT_TRUE(entries().empty()) << "no catalogue, no temporary file left over";
    EXPECT_EQ(g.stored("JsonVersionOnDevice"), 1);
    g.close();

    const std::string old = catalogueOf(1, kFive);
    g.write(g.catalogueFile(), old);
    {
        FileSizeLimit limit(64);
        g.open();
    }
    EXPECT_TRUE(g.logged("IOException while AssetBundle Write: "));
    EXPECT_EQ(entries(), std::vector<std::string>{"crosspromotion.json"});
    EXPECT_EQ(g.contents(g.catalogueFile()), old);
    EXPECT_EQ(g.stored("JsonVersionOnDevice"), 1);
    EXPECT_EQ(g.grid(), kFive) << "the downloaded bundle serves this run";
}

// The grid as the cached files give it.
TEST(CrossPromotionAds, TheGridHoldsEachEntryWithAnIconOnceInCatalogueOrder) {
    const std::string own = "io.github.archery";
    const std::string icons = testing_support::zipOf(
        {{"archery.svg", testing_support::solidSvg(64, 64)}, {"arrowstorm.svg", testing_support::solidSvg(64, 64)}});
    const struct {
        const char* name;
        std::vector<std::string> packages;
        std::vector<std::string> grid;
    } cases[] = {
        {"no entry has an icon", {"com.quivergames.bullseyeblitz", "a.b.c"}, {}},
        {"the game itself is shown like any other",
         {own, "com.quivergames.arrowstorm"},
         {own, "com.quivergames.arrowstorm"}},
        // The third part names the icon, whatever follows it.
        {"a longer identifier", {"com.quivergames.arrowstorm.free"}, {"com.quivergames.arrowstorm.free"}},
        {"an identifier of two parts ends the build there", {own, "com.archery", "com.quivergames.arrowstorm"}, {own}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PromotionGame g(false);
        g.write(g.catalogueFile(), catalogueOf(1, c.packages));
        g.write(g.bundleFile(), icons);
        g.open(1);
        g.close();
        g.open(1); // opened again: the first build's buttons go
        EXPECT_EQ(g.grid(), c.grid);
        EXPECT_FALSE(g.loading().activeSelf());
    }
}

// Each button costs every frame, and a catalogue under its byte cap can list tens of
// thousands: the grid holds at most 100 games (entries without an icon take no place), and one
// warning names where the rest begin.
TEST(CrossPromotionAds, TheGridHoldsAtMostAHundredGamesAndWarnsOnceForTheRest) {
    const struct {
        std::size_t withoutIcon, withIcon; // entries without an icon first, then entries with one
        std::size_t shown;
        const char* warning; // null: none
    } cases[] = {
        {0, 99, 99, nullptr},
        {0, 100, 100, nullptr},
        {0, 101, 100, "it leaves out the promotion catalogue's entries from entry 100 on (of 101)"},
        {50, 100, 100, nullptr},
        {0, 23'000, 100, "it leaves out the promotion catalogue's entries from entry 100 on (of 23000)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.withIcon);
        PromotionGame g(false);
        nlohmann::json catalogue = {
            {"Version", 1}, {"PackagesURL", nlohmann::json::array()}, {"PackagesNAME", nlohmann::json::array()}};
        std::vector<std::string> packages;
        for (std::size_t i = 0; i < c.withoutIcon + c.withIcon; ++i) {
            packages.push_back("g" + std::to_string(i) + (i < c.withoutIcon ? ".q.noicon" : ".q.arrowstorm"));
            catalogue["PackagesURL"].push_back({{"name", packages.back()}});
            catalogue["PackagesNAME"].push_back({{"name", "G"}});
        }
        const std::string text = catalogue.dump();
        ASSERT_LE(text.size(), eng::kDefaultMaxCatalogueBytes) << "a catalogue the game takes";
        g.write(g.catalogueFile(), text);
        g.write(g.bundleFile(), exampleBundle());
        g.open(1);
        const std::vector<std::string> first(packages.begin() + static_cast<std::ptrdiff_t>(c.withoutIcon),
                                             packages.begin() + static_cast<std::ptrdiff_t>(c.withoutIcon + c.shown));
        EXPECT_EQ(g.grid(), first);
        std::vector<std::string> warnings;
        for (const auto& line : g.log.lines)
            if (line.find("the more-games grid holds") != std::string::npos) warnings.push_back(line);
        std::vector<std::string> expected;
        if (c.warning) expected.push_back(std::string("the more-games grid holds at most 100 games; ") + c.warning);
        EXPECT_EQ(warnings, expected);
    }
}

TEST(CrossPromotionAds, GameNamesAreDrawnAsOneShortLine) {
    PromotionGame g(false);
    const nlohmann::json c = {
        {"Version", 1},
        {"PackagesURL", {{{"name", "com.quivergames.arrowstorm"}}, {{"name", "com.quivergames.flagrush"}}}},
        {"PackagesNAME", {{{"name", std::string(41, 'n')}}, {{"name", "Flag\nRush"}}}}};
    g.write(g.catalogueFile(), c.dump());
    g.write(g.bundleFile(), exampleBundle());
    g.open(1);
    const auto name = [&](const char* package) {
        return g.content().findChild(package)->findChild("Name")->getComponent<eng::UiText>()->text();
    };
    EXPECT_EQ(name("com.quivergames.arrowstorm"), std::string(39, 'n') + "\u2026");
    EXPECT_EQ(name("com.quivergames.flagrush"), "Flag\u2026");
}

} // namespace
} // namespace testing_promotion
