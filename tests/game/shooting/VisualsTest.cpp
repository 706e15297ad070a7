// SPDX-License-Identifier: MIT
// The bow string through the nock, the background fitted to the view, and the spinners.
#include "engine/render/LineDrawing.h"
#include "engine/render/SpriteDisplay.h"
#include "engine/ui/UiRect.h"
#include "game/shooting/ScaleBG.h"
#include "game/widgets/LoadingCircle.h"
#include "game/widgets/LoadingRotate.h"
#include "tests/game/GameFixture.h"

namespace testing_game {
namespace {

TEST_F(GameFixture, StringRunsThroughTheNockOfThePulledArrow) {
    auto* rope1 = named("Rope1").getComponent<eng::LineDrawing>();
    auto* rope2 = named("Rope2").getComponent<eng::LineDrawing>();
    mouse(eng::InputEvent::Kind::MouseDown, ropePoint());
    frames(1);
    mouse(eng::InputEvent::Kind::MouseMove, pullPoint(25, 0.6f));
    frames(1);
    // The nock is read after the frame that handled the pull, so it is compared with the same
    // arrow pose the string was drawn to. The two lines meet there: rope1 runs from the bow's top
    // to the nock and rope2 from the nock to the bow's bottom.
    const eng::Vec3 nock = arrowOnBow()->findChild("ArrowLowPoint")->position();
    EXPECT_EQ(rope1->position(0), named("BowTopPoint").position());
    EXPECT_EQ(rope1->position(1), nock);
    EXPECT_EQ(rope2->position(0), nock);
    EXPECT_EQ(rope2->position(1), named("BowBottomPoint").position());
    EXPECT_FLOAT_EQ(rope1->startWidth, 0.03f);
    EXPECT_EQ(rope1->material, rope2->material) << "one shared material";
}

// The background covers the view with one scale for both sides (cropped, never stretched),
// and covers it again when the window's shape changes.
TEST(ScaleBG, CoversTheViewUniformlyAtEveryShape) {
    eng::Engine engine;
    eng::SceneObject& cam = engine.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<eng::Camera>().orthographicSize = 5;
    eng::SceneObject& bg = engine.createObject("Background");
    // A starting scale of 3 matches none of the expected results, so the checks pass only if the
    // fit replaces it.
    bg.setLocalScale({3, 3, 1});
    auto sprite = std::make_shared<eng::Sprite>();
    sprite->width = 10;
    sprite->height = 5;
    bg.addComponent<eng::SpriteDisplay>().sprite = sprite;
    bg.addComponent<game::ScaleBG>();
    // An object without a sprite has no picture size to fit, and its scale must stay as set.
    eng::SceneObject& bare = engine.createObject("Bare");
    bare.setLocalScale({2, 2, 1});
    bare.addComponent<game::ScaleBG>();
    // The view is 10 units high; the picture 10 x 5.
    const struct {
        // The expected scale is the larger of view width / 10 and view height / 5. At 1920 x 1080
        // the view is about 17.8 wide, so 1.78 loses to 10 / 5 = 2; at 3840 x 1080 it is about
        // 35.6 wide, and 3.56 wins.
        int width, height;
        float scale;
    } shapes[] = {{1920, 1080, 2.0f}, {1080, 1920, 2.0f}, {3840, 1080, 10.0f / 1080 * 3840 / 10}, {1000, 1000, 2.0f}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
        engine.screen().width = shape.width;
        engine.screen().height = shape.height;
        // The same objects go through all the shapes, so each pass after the first shows a refit
        // within one frame of the size change.
        engine.runFrame(kFrame);
        EXPECT_NEAR(bg.localScale().x, shape.scale, 1e-4);
        EXPECT_NEAR(bg.localScale().y, shape.scale, 1e-4);
        const float viewWidth = 10.0f * static_cast<float>(shape.width) / static_cast<float>(shape.height);
        EXPECT_GE(10 * bg.localScale().x, viewWidth - 1e-3f) << "covers across";
        EXPECT_GE(5 * bg.localScale().y, 10 - 1e-3f) << "covers up and down";
    }
    EXPECT_EQ(bare.localScale(), (eng::Vec3{2, 2, 1}));
}

TEST(Spinners, TurnClockwiseAtTheirSpeeds) {
    eng::Engine engine;
    eng::SceneObject& canvas = engine.createObject("Canvas");
    eng::SceneObject& circle = engine.createObject("Circle", &canvas);
    circle.addComponent<eng::UiRect>();
    circle.addComponent<game::LoadingCircle>();
    eng::SceneObject& rotate = engine.createObject("Rotate");
    rotate.addComponent<game::LoadingRotate>();
    for (int i = 0; i < 5; ++i) engine.runFrame(0.1f);
    // Five frames of 0.1 s make 0.5 s, so 100 degrees means 200 a second. Clockwise lowers z, and
    // the angle reads back as 260, not -100.
    EXPECT_NEAR(circle.eulerAngles().z, 360 - 100, 0.01);
    // The rotating one also turns once when first enabled: six turns of 0.1 s.
    EXPECT_NEAR(rotate.eulerAngles().z, 360 - 108, 0.01);
}

} // namespace
} // namespace testing_game
