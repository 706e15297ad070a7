// SPDX-License-Identifier: MIT
// The example promotion data under promotion/ agrees with itself: every game of the catalogue
// has its icon in the bundle, every clip is there and belongs to a game of the catalogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/PictureDecode.h"
#include "engine/store/AssetBundle.h"

namespace {

namespace fs = std::filesystem;

// Reads the example catalogue and its asset bundle from the source tree and checks them against
// each other. Package names from the catalogue are turned into asset names, each asset is loaded
// and decoded, and the set of names is then compared with everything the bundle lists. The clips
// come last: each address is mapped to a file on disk and its owner is looked up among the same
// packages.
const fs::path kPromotion = fs::path(ARCHERY_SOURCE_DIR) / "promotion";
const fs::path kServed = kPromotion / "games/android/crosspromotion/newcrosspromotion";

// Throws if an item has no "name" or it is not a string, so a malformed list fails the test
// instead of being shortened.
std::vector<std::string> names(const nlohmann::json& list) {
    std::vector<std::string> out;
    for (const auto& item : list) out.push_back(item.at("name").get<std::string>());
    return out;
}

TEST(PromotionData, EveryGameHasItsIconAndEveryClipItsGame) {
    eng::LogCapture log;
    std::ifstream in(kServed / "gamespromotion.JSON");
    ASSERT_TRUE(in);
    const nlohmann::json catalogue = nlohmann::json::parse(in);
    EXPECT_EQ(catalogue.at("Version"), 1);
    const auto packages = names(catalogue.at("PackagesURL"));
    EXPECT_EQ(packages.size(), 5u);
    EXPECT_EQ(names(catalogue.at("PackagesNAME")).size(), packages.size());

    eng::PictureLibrary library;
    std::string error;
    auto bundle = eng::AssetBundle::fromFile(kServed / "crosspromotionbundle.zip", &error, library);
    ASSERT_NE(bundle, nullptr) << error;
    std::set<std::string> assets;
    for (const std::string& package : packages) {
        SCOPED_TRACE(package);
        ASSERT_EQ(package.rfind("com.quivergames.", 0), 0u);
        // Keeps what follows the second dot: in "com.quivergames.archery" the dots are at 3 and
        // 15, so the asset is "archery".
        const std::string asset = package.substr(package.find('.', package.find('.') + 1) + 1);
        assets.insert(asset);
        const eng::SpriteRef sprite = bundle->loadSprite(asset);
        ASSERT_NE(sprite, nullptr);
        // Decoding proves the picture data is readable, which finding the sprite by name does not.
        SDL_Surface* surface = eng::decodePicture(*library.find(sprite->name), 64, 64);
        EXPECT_NE(surface, nullptr);
        if (surface) SDL_FreeSurface(surface);
    }
    // A std::set iterates sorted and without duplicates, so the bundle must list its assets that
    // way too.
    EXPECT_EQ(bundle->assets(), std::vector<std::string>(assets.begin(), assets.end())) << "no icon of no game";
    EXPECT_EQ(log.count("left out"), 0u);

    const auto urls = names(catalogue.at("VideoURL"));
    const auto owners = names(catalogue.at("VideoPackageNAME"));
    ASSERT_EQ(urls.size(), 2u);
    // Must stop the test on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(owners.size(), urls.size());
    EXPECT_EQ(names(catalogue.at("VideoTITLE")).size(), urls.size());
    const std::string server = "https://localhost:8443/";
    for (std::size_t i = 0; i < urls.size(); ++i) {
        SCOPED_TRACE(urls[i]);
        ASSERT_EQ(urls[i].rfind(server, 0), 0u);
        const fs::path clip = kPromotion / urls[i].substr(server.size());
        ASSERT_TRUE(fs::is_regular_file(clip));
        EXPECT_LT(fs::file_size(clip), 100u * 1024u);
        EXPECT_NE(std::find(packages.begin(), packages.end(), owners[i]), packages.end());
    }
}

} // namespace
