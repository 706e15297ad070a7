// SPDX-License-Identifier: MIT
// The real game scene drawn with the real art: every sprite has a picture, and with the arrow
// pulled back the string runs from each bow tip to the arrow's nock. The pictures are kept in
// the temp folder for a look (archery-game-*.png).
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/LineDrawing.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SpriteDisplay.h"
#include "scenes/Scenes.h"
#include "tests/engine/render/RenderFixture.h"

namespace rendertest {
namespace {

using eng::Vec3;

const std::filesystem::path kSourceAssets =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "assets";

constexpr Rgb kString{245, 237, 217}; // the rope colour the scene sets

std::filesystem::path shotPath(const char* name) {
    return std::filesystem::temp_directory_path() / (std::string("archery-game-") + name + ".png");
}

class GameSceneDraw : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(GameSceneDraw, EverySpriteHasAPicture) {
    const auto [width, height] = GetParam();
    eng::LogCapture log;
    RenderWorld w(width, height, 0, 0, kSourceAssets);
    scenes::registerScenes(w.engine);
    w.engine.loadScene(game::kGameScene);
    for (int i = 0; i < 3; ++i) w.frame();
    EXPECT_TRUE(eng::saveScreenshot(w.sdl, shotPath(std::to_string(height).c_str())));
    for (const auto& line : log.lines) EXPECT_EQ(line.find("placeholder"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Outputs, GameSceneDraw, ::testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}),
                         [](const auto& info) { return std::to_string(info.param.second) + "p"; });

TEST(GameSceneDraw, TheStringMeetsThePulledArrowsNock) {
    RenderWorld w(1920, 1080, 0, 0, kSourceAssets);
    scenes::registerScenes(w.engine);
    w.engine.loadScene(game::kGameScene);
    w.frame();

    // Press behind the string and drag further back: the arrow comes back with the pointer.
    const eng::Camera* camera = w.engine.mainCamera();
    ASSERT_NE(camera, nullptr);
    const auto screenOf = [&](Vec3 p) { return camera->worldToScreen(p).xy(); };
    w.engine.queueInput({eng::InputEvent::Kind::MouseDown, screenOf({-7.0f, -1.55f, 0})});
    w.frame();
    for (int i = 1; i <= 10; ++i) {
        w.engine.queueInput({eng::InputEvent::Kind::MouseMove, screenOf({-7.0f - 0.03f * i, -1.6f, 0})});
        w.frame();
    }
    ASSERT_TRUE(eng::saveScreenshot(w.sdl, shotPath("pulled")));

    const auto* upper = w.engine.find("Rope1")->getComponent<eng::LineDrawing>();
    const auto* lower = w.engine.find("Rope2")->getComponent<eng::LineDrawing>();
    const eng::SceneObject* arrow = w.engine.find("Arrow");
    ASSERT_TRUE(upper && lower && arrow);
    const Vec3 top = upper->worldPosition(0), nock = upper->worldPosition(1), bottom = lower->worldPosition(1);
    const Vec3 arrowNock = arrow->findChild("ArrowLowPoint")->position();
    ASSERT_LT((nock - arrowNock).length(), 1e-4f) << "the string's middle point is not the arrow's nock";
    ASSERT_LT(nock.x, top.x - 0.3f) << "the arrow was not pulled back";

    // Along both halves, up to close by the nock (just off the shaft), the string shows.
    for (auto [from, to] : {std::pair{top, nock}, std::pair{bottom, nock}}) {
        for (float t : {0.3f, 0.6f, 0.85f}) {
            const Vec3 p = from + (to - from) * t;
            EXPECT_TRUE(near(w.atWorld(p), kString, 24))
                << "at t=" << t << " world (" << p.x << "," << p.y << "): " << w.atWorld(p);
        }
    }
}

// The flag hangs from the sky: its string's top end (the picture's top, as it hangs still) lies
// on the window's top edge at every shape, also after the window changes shape.
TEST(GameSceneDraw, TheFlagsStringReachesTheTopEdgeAtEveryShape) {
    eng::Log::setStderrEnabled(false);
    const struct {
        int width, height;
    } shapes[] = {{1280, 720}, {1920, 1200}, {1024, 768}, {1000, 1000}, {720, 1280}, {3840, 1080}};
    const auto stringTop = [](eng::Engine& engine) {
        const eng::SceneObject* flag = engine.find("Flag");
        const eng::Camera* camera = engine.mainCamera();
        if (!flag || !camera) return -1.0f;
        return camera->worldToScreen(flag->position()).y;
    };
    for (const auto& s : shapes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        eng::Engine engine;
        engine.screen().width = s.width;
        engine.screen().height = s.height;
        scenes::registerScenes(engine);
        engine.loadScene(game::kGameScene);
        engine.runFrame(1.0f / 60);
        EXPECT_NEAR(stringTop(engine), s.height, 0.5f);
        const auto* picture = engine.find("Flag")->getComponent<eng::SpriteDisplay>();
        ASSERT_NE(picture, nullptr);
        // The picture hangs down from there: the swing about its top lifts its box's upper
        // corners a few pixels at most (the sides times the sine of the swing).
        const eng::Bounds b = picture->bounds();
        const float boxTop = engine.mainCamera()->worldToScreen(b.max()).y;
        EXPECT_GE(boxTop, s.height - 0.5f);
        EXPECT_LE(boxTop, s.height + 8.0f);

        // The other way up: the string follows the new top edge.
        engine.screen().width = s.height;
        engine.screen().height = s.width;
        engine.runFrame(1.0f / 60);
        EXPECT_NEAR(stringTop(engine), s.width, 0.5f) << "after turning the window";
    }
}

// An ultra-wide window keeps the ground: the background, cropped at top and bottom to cover
// the wide view, still shows the grass along the window's bottom, as at 16:9 (the mean colour
// of the bottom tenth, against 16:9's; hills or sky there differ by far more).
TEST(GameSceneDraw, TheGroundStaysInViewAt32By9) {
    eng::Log::setStderrEnabled(false);
    const auto bottomColour = [](int width, int height) {
        RenderWorld w(width, height, 0, 0, kSourceAssets);
        scenes::registerScenes(w.engine);
        w.engine.loadScene(game::kGameScene);
        for (int i = 0; i < 3; ++i) w.frame();
        EXPECT_TRUE(eng::saveScreenshot(w.sdl, shotPath(("ground-" + std::to_string(width)).c_str())));
        long r = 0, g = 0, b = 0, n = 0;
        // Every 16th pixel of the bottom tenth, clear of the shadows' and trees' single spots.
        for (int y = height - height / 10; y < height; y += 4)
            for (int x = 0; x < width; x += 16, ++n) {
                const Rgb c = w.at(x, y);
                r += c.r;
                g += c.g;
                b += c.b;
            }
        return Rgb{static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
    };
    const Rgb at16By9 = bottomColour(1280, 720);
    for (const auto& [width, height] : {std::pair{2560, 1080}, std::pair{3840, 1080}}) {
        const Rgb wide = bottomColour(width, height);
        EXPECT_TRUE(near(wide, at16By9, 20)) << width << "x" << height << ": " << wide << " against " << at16By9;
    }
}

} // namespace
} // namespace rendertest
