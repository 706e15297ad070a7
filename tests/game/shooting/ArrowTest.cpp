// SPDX-License-Identifier: MIT
// The arrow on the bow (clamp box, power), in flight (turning along its path, leaving the
// screen) and after a hit (which target motion the score starts).
#include "game/Context.h"
#include "tests/game/GameFixture.h"

#include "engine/physics/Body.h"

namespace testing_game {
namespace {

TEST(ArrowClamp, KeepsTheArrowInItsBoxAndMeasuresThePull) {
    eng::Engine engine;
    eng::SceneObject& right = engine.createObject("RightClampPoint");
    eng::SceneObject& left = engine.createObject("LeftClampPoint");
    left.setPosition({-0.3f, -0.4f, 0});
    eng::SceneObject& arrowObj = engine.createObject("Arrow");
    auto& arrow = arrowObj.addComponent<game::Arrow>();
    arrow.rightClampPoint = &right;
    arrow.leftClampPoint = &left;
    struct Case {
        eng::Vec3 moved, held;
        float power;
    };
    for (Case c : {Case{{-1, -1, 0}, {-0.3f, -0.4f, 0}, 1000}, Case{{0.2f, -0.2f, 0}, {0, -0.2f, 0}, 400},
                   Case{{0, 0, 0}, {0, 0, 0}, 0}}) {
        arrowObj.setPosition(c.moved);
        engine.runFrame(kFrame);
        EXPECT_NEAR(arrowObj.position().x, c.held.x, 1e-5);
        EXPECT_NEAR(arrowObj.position().y, c.held.y, 1e-5);
        EXPECT_NEAR(arrow.power, c.power, 0.01);
    }
}

TEST(TargetMotionByScore, RangesStartTheRightGlide) {
    struct Case {
        int score;
        bool random;
        int pair;
        float seconds;
    };
    // Each band from its last score to the next band's first.
    for (Case c : {Case{0, true, 0, 0}, Case{249, true, 0, 0}, Case{250, false, 1, 3.0f}, Case{499, false, 1, 3.0f},
                   Case{500, false, 2, 2.5f}, Case{899, false, 2, 2.5f}, Case{900, false, 3, 2.0f},
                   Case{1299, false, 3, 2.0f}, Case{1300, false, 4, 1.5f}, Case{1799, false, 4, 1.5f},
                   Case{1800, false, 5, 1.0f}, Case{2499, false, 5, 1.0f}, Case{2500, false, 0, 0}}) {
        auto m = game::Arrow::motionForScore(c.score);
        EXPECT_EQ(m.random, c.random) << c.score;
        EXPECT_EQ(m.pair, c.pair) << c.score;
        EXPECT_FLOAT_EQ(m.seconds, c.seconds) << c.score;
    }
}

TEST_F(GameFixture, FlyingArrowTurnsAlongItsVelocity) {
    pullAndRelease(pullPoint(10, 0.8f));
    eng::SceneObject& arrow = bow().arrowComponent->object();
    auto* body = arrow.getComponent<eng::Body>();
    auto* direction = arrow.getComponent<game::DirectionManager>();
    struct Case {
        eng::Vec2 v;
        float angle;
    };
    engine.physics().setGravity({0, 0});
    for (Case c : {Case{{5, 0}, 270}, Case{{0, 5}, 360}, Case{{0, -5}, 180}, Case{{-5, 0}, 90}}) {
        arrow.setPosition({0, 0, 0});
        body->setVelocity(c.v);
        frames(1);
        EXPECT_NEAR(direction->angle, c.angle, 0.01) << c.v.x << "," << c.v.y;
        // The shaft (up axis) points along the flight.
        EXPECT_NEAR(arrow.up().x, c.v.x / 5, 1e-3);
        EXPECT_NEAR(arrow.up().y, c.v.y / 5, 1e-3);
    }
}

// An arrow come to rest rests its flight check and its tip, and both still answer: a new
// velocity turns it along its path, and lives run out take it off.
TEST_F(GameFixture, AnArrowAtRestStillTurnsWhenItMovesAndGoesWhenTheLivesRunOut) {
    pullAndRelease(pullPoint(10, 0.8f));
    eng::Handle<eng::SceneObject> arrow(&bow().arrowComponent->object());
    auto* body = arrow->getComponent<eng::Body>();
    auto* direction = arrow->getComponent<game::DirectionManager>();
    auto* tip = arrow->findChild("Tip")->getComponent<game::ArrowHead>();
    engine.physics().setGravity({0, 0});
    const auto settle = [&] {
        arrow->setPosition({-3, -2, 0});
        body->setVelocity({0, 1e-4f});
        frames(60);
        ASSERT_TRUE(body->resting());
        EXPECT_TRUE(direction->restingIn(eng::Component::kFrameStage));
        EXPECT_TRUE(tip->restingIn(eng::Component::kFrameStage));
    };
    settle();
    body->setVelocity({5, 0}); // across the upward drift it came to rest in
    frames(1);
    EXPECT_NEAR(direction->angle, 270, 0.01);
    EXPECT_NEAR(arrow->up().x, 1, 1e-3);

    settle();
    game::context(engine).lifeCount = 2;
    frames(1);
    EXPECT_TRUE(arrow) << "lives left: it stays";
    game::context(engine).lifeCount = 0;
    frames(1);
    EXPECT_FALSE(arrow);
}

TEST_F(GameFixture, ArrowLeavingTheScreenCostsALifeAndBringsTheNextArrow) {
    // A weak pull straight ahead drops off the bottom of the screen.
    pullAndRelease(pullPoint(0, 0.15f));
    eng::Handle<eng::SceneObject> flying(&bow().arrowComponent->object());
    ASSERT_EQ(arrowOnBow(), nullptr);
    untilShotEnds();
    EXPECT_FALSE(flying);
    EXPECT_NE(arrowOnBow(), nullptr);
    EXPECT_EQ(game::context(engine).lifeCount, 2);
    EXPECT_EQ(game::context(engine).numberOfArrows(), 9);
    EXPECT_TRUE(log.contains("Number of count+2"));
}

// A flying arrow is gone once it is more than 8 units beyond the screen's edge on any side:
// on the margin's line it still flies.
TEST_F(GameFixture, AnArrowIsGoneOnlyBeyondTheMarginRoundTheScreen) {
    const auto* bounds = arrowOnBow()->getComponent<game::DirectionManager>();
    const float left = bounds->topLeftScreenPoint.x - 8, right = bounds->bottomRightScreenPoint.x + 8;
    const float top = bounds->topLeftScreenPoint.y + 8, bottom = bounds->bottomRightScreenPoint.y - 8;
    const struct {
        const char* where;
        eng::Vec2 on;      // a point on the margin's line
        eng::Vec2 outward; // away from the screen
    } edges[] = {{"left", {left, 0}, {-1, 0}},
                 {"right", {right, 0}, {1, 0}},
                 {"top", {0, top}, {0, 1}},
                 {"bottom", {0, bottom}, {0, -1}}};
    for (const auto& e : edges)
        for (auto [step, gone] : {std::pair{-0.01f, false}, std::pair{0.0f, false}, std::pair{0.01f, true}}) {
            SCOPED_TRACE(testing::Message() << e.where << " edge, " << step << " beyond it");
            pullAndRelease(pullPoint(10, 0.8f));
            eng::SceneObject& arrow = bow().arrowComponent->object();
            ASSERT_EQ(arrowOnBow(), nullptr);
            const eng::Vec2 at = e.on + e.outward * step;
            arrow.setPosition({at.x, at.y, 0});
            arrow.getComponent<game::DirectionManager>()->checkArrowBounds();
            EXPECT_EQ(arrowOnBow() != nullptr, gone) << "the next arrow comes when this one is gone";
            EXPECT_EQ(game::context(engine).lifeCount, gone ? 2 : 3) << "leaving costs a life";
            // The next shot starts from a fresh game.
            engine.loadScene(game::kGameScene);
            frames(1);
        }
}

TEST_F(GameFixture, FlightBoundsAreTakenWhenTheArrowIsMade) {
    auto* direction = arrowOnBow()->getComponent<game::DirectionManager>();
    const eng::Vec2 topLeft = direction->topLeftScreenPoint;
    engine.screen().width = 640;
    frames(1);
    EXPECT_EQ(direction->topLeftScreenPoint, topLeft);
    EXPECT_NEAR(topLeft.x, -5.0f * 1280 / 720, 1e-3);
    EXPECT_NEAR(topLeft.y, 5.0f, 1e-4);
}

TEST_F(GameFixture, HitsFromTwoHundredFiftyGlideTheTargetAndKeepEarlierGlides) {
    game::context(engine).setCurrentScore(300);
    eng::SceneObject* arrow = arrowOnBow();
    game::context(engine).arrowIsHit = 1;
    arrow->getComponent<game::Arrow>()->destroyArrow();
    EXPECT_EQ(game::context(engine).arrowIsHit, 0);
    EXPECT_NE(arrowOnBow(), arrow) << "the next arrow is made at once";
    // The new glide's first leg (top to bottom) ended at once, with the arrow still stuck.
    frames(1);
    const eng::Vec3 bottom = named("BottomPos").position();
    const eng::Vec3 top = named("TopPos").position();
    EXPECT_NEAR(named("Target").position().y, bottom.y + (top.y - bottom.y) * (kFrame / 3.0f), 1e-4);
    EXPECT_NEAR(named("Target").position().x, bottom.x, 1e-4);
    const std::size_t running = engine.sequences().runningCount();
    arrowOnBow()->getComponent<game::Arrow>()->destroyArrow();
    EXPECT_EQ(engine.sequences().runningCount(), running + 2) << "one more glide with its leg";
}

} // namespace
} // namespace testing_game
