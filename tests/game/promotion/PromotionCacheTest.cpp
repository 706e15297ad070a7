// SPDX-License-Identifier: MIT
// The promotion cache on its own: the version rule at its edge, and the version recorded only
// with the bundle it belongs to.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/Names.h"
#include "game/promotion/PromotionCache.h"
#include "tests/game/promotion/PromotionFixture.h"
#include "tests/support/TempDir.h"

namespace testing_promotion {
namespace {

struct CacheWorld {
    testing_support::TempDir dir{"promotion-cache"};
    eng::LogCapture log;
    eng::Engine engine;
    game::PromotionCache cache;
    CacheWorld() {
        eng::Log::setStderrEnabled(false);
        engine.setDataDirectory(dir.path());
        cache = game::PromotionCache(engine);
    }
};

// Only a catalogue newer than the cached bundle's asks for a new bundle: on the recorded
// version and either side of it.
TEST(PromotionCache, ANewBundleIsWantedOnlyForANewerCatalogue) {
    CacheWorld w;
    w.engine.store().setInt(game::key::kJsonVersionOnDevice, 5);
    EXPECT_FALSE(w.cache.wantsBundleFor(4));
    EXPECT_FALSE(w.cache.wantsBundleFor(5));
    EXPECT_TRUE(w.cache.wantsBundleFor(6));
}

// The version goes in with its bundle: a saved bundle ends the wish for that version, and the
// next one is wanted again.
TEST(PromotionCache, ASavedBundleRecordsItsVersionAndLoadsBack) {
    CacheWorld w;
    EXPECT_TRUE(w.cache.wantsBundleFor(1)) << "a fresh device has version 0";
    EXPECT_FALSE(w.cache.hasBundle());
    EXPECT_EQ(w.cache.loadBundle(), nullptr);
    w.cache.saveBundle(exampleBundle(), 3);
    EXPECT_EQ(w.engine.store().getInt(game::key::kJsonVersionOnDevice), 3);
    EXPECT_FALSE(w.cache.wantsBundleFor(3));
    EXPECT_TRUE(w.cache.wantsBundleFor(4));
    const auto loaded = w.cache.loadBundle();
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->contains("arrowstorm"));

    // One that cannot be loaded is removed, so it is fetched again.
    w.cache.saveBundle("PK not really", 4);
    EXPECT_EQ(w.cache.loadBundle(), nullptr);
    EXPECT_FALSE(w.cache.hasBundle());
    EXPECT_FALSE(std::filesystem::exists(w.cache.bundlePath()));
    ASSERT_FALSE(w.log.lines.empty());
    EXPECT_EQ(w.log.lines.back(), "the cached icon bundle " + w.cache.bundlePath() +
                                      " cannot be loaded (not a zip archive, or a damaged one (Not a zip archive)); "
                                      "it is removed and will be fetched again");
}

} // namespace
} // namespace testing_promotion
