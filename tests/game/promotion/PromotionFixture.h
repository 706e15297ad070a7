// SPDX-License-Identifier: MIT
// The start page with a promotion server answering from memory (the null download backend's
// canned answers): catalogues and bundles made in the test, the cache files in a data folder
// of the test's own, and the more-games panel opened as the player opens it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/Net.h"
#include "engine/os/Platform.h"
#include "engine/store/SettingsStore.h"
#include "game/promotion/CrossPromotionAds.h"
#include "game/promotion/More_Games.h"
#include "scenes/Scenes.h"
#include "tests/support/TempDir.h"

namespace testing_promotion {

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kHost = "promo.test";
const std::string kCatalogueUrl =
    std::string("https://") + kHost + "/games/android/crosspromotion/newcrosspromotion/gamespromotion.JSON";
const std::string kBundleUrl =
    std::string("https://") + kHost + "/games/android/crosspromotion/newcrosspromotion/crosspromotionbundle.zip";

// The example promotion data's bundle: icons "bullseyeblitz", "arrowstorm", "longbowlegends",
// "flagrush" and "trophyquest".
inline std::string exampleBundle() {
    std::ifstream in(ARCHERY_SOURCE_DIR
                     "/promotion/games/android/crosspromotion/newcrosspromotion/crosspromotionbundle.zip",
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A catalogue whose grid lists these packages, named after their third part.
inline std::string catalogueOf(const nlohmann::json& version, const std::vector<std::string>& packages) {
    nlohmann::json c = {
        {"Version", version}, {"PackagesURL", nlohmann::json::array()}, {"PackagesNAME", nlohmann::json::array()}};
    for (const auto& p : packages) {
        c["PackagesURL"].push_back({{"name", p}});
        c["PackagesNAME"].push_back({{"name", "Game " + p.substr(p.rfind('.') + 1)}});
    }
    return c.dump();
}

// One run of the game on the start page, with a data folder and a promotion server of its own.
class PromotionGame {
public:
    testing_support::TempDir dir{"promotion"};
    eng::LogCapture log;
    eng::Engine engine;
    eng::NullNetBackend* server = nullptr;
    std::vector<std::string> fetched; // every finished download, in order
    std::vector<std::string> opened;  // addresses handed to the device

    explicit PromotionGame(bool online = true) {
        eng::Log::setStderrEnabled(false);
        engine.setDataDirectory(dir.path());
        engine.settings()["promo.host"] = kHost;
        setOnline(online);
        auto net = std::make_unique<eng::NullNetBackend>();
        server = net.get();
        server->onFetched = [this](const eng::FetchRecord& r) { fetched.push_back(r.url); };
        engine.setNet(std::move(net));
        engine.platform().onOpen = [this](std::string_view a) { opened.emplace_back(a); };
        scenes::registerScenes(engine);
        engine.loadScene(game::kStartPageScene);
        frames(1);
    }

    std::filesystem::path resources() const { return dir.path() / "Resources"; }
    std::filesystem::path catalogueFile() const { return resources() / "crosspromotion.json"; }
    std::filesystem::path bundleFile() const { return resources() / "crosspromotionbundle.zip"; }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(kFrame);
    }
    void setOnline(bool online) { engine.settings()["net.reachable"] = online ? "1" : "0"; }
    // The example data on the server, its catalogue listing these packages.
    void serve(const nlohmann::json& version, const std::vector<std::string>& packages) {
        server->serve(kCatalogueUrl, 200, catalogueOf(version, packages));
        server->serve(kBundleUrl, 200, exampleBundle());
    }

    static void write(const std::filesystem::path& file, const std::string& bytes) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string contents(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    eng::SceneObject& menu() { return *controller().menuPanel; }
    game::More_Games& controller() { return *engine.find("MenuCanvas")->getComponent<game::More_Games>(); }
    eng::SceneObject& panel() { return *controller().moreGamesPanel; }
    eng::SceneObject& content() { return *panel().findChild("Box")->findChild("MoreGamesContent"); }
    eng::SceneObject& loading() { return *panel().findChild("Box")->findChild("MoreGamesLoading"); }

    // Opens the panel as the more-games control does, and lets its downloads run out.
    void open(int settleFrames = 8) {
        panel().setActive(true);
        frames(settleFrames);
    }
    void close() {
        panel().setActive(false);
        frames(1);
    }
    // The packages of the grid's buttons, in order.
    std::vector<std::string> grid() {
        std::vector<std::string> names;
        for (const auto& b : content().children())
            if (b->activeSelf()) names.push_back(b->name());
        return names;
    }
    int stored(const char* key) { return engine.store().getInt(key); }
    // Whether a log line holds this text.
    bool logged(std::string_view part) const {
        for (const auto& line : log.lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    bool recorded(const char* key) { return engine.store().hasKey(key); }
};

} // namespace testing_promotion
