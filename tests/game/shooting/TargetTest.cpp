// SPDX-License-Identifier: MIT
// Target placement in its area, glide timing and halting, hiding at the game's end, and the
// pendulum swing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/Context.h"
#include "game/shooting/ArrowHead.h"
#include "game/shooting/MovePendulum.h"
#include "game/shooting/Target.h"

namespace {

class TargetTest : public ::testing::Test {
protected:
    eng::Engine engine;
    eng::SceneObject* targetObj = nullptr;
    game::Target* target = nullptr;

    void SetUp() override {
        eng::Log::setStderrEnabled(false);
        game::context(engine).arrowIsHit = 0;
    }
    // The area corners and a target; marks are all at the origin unless placed.
    void make(eng::Vec3 lp, eng::Vec3 tp) {
        eng::SceneObject& area = engine.createObject("TargetArea");
        engine.createObject("LP", &area).setPosition(lp);
        engine.createObject("TP", &area).setPosition(tp);
        engine.createObject("TopPos").setPosition({0, 2, 0});
        engine.createObject("BottomPos").setPosition({0, -2, 0});
        targetObj = &engine.createObject("Target");
        target = &targetObj->addComponent<game::Target>();
        engine.runFrame(0.125f);
    }
};

TEST_F(TargetTest, RandomPlacementStaysInTheArea) {
    struct Case {
        eng::Vec3 lp, tp;
    };
    for (Case c : {Case{{2, 1, 0}, {2, 1, 0}}, Case{{6, 3, 0}, {2, -3, 0}}}) {
        eng::Engine fresh;
        eng::SceneObject& area = fresh.createObject("TargetArea");
        fresh.createObject("LP", &area).setPosition(c.lp);
        fresh.createObject("TP", &area).setPosition(c.tp);
        eng::SceneObject& t = fresh.createObject("Target");
        auto& comp = t.addComponent<game::Target>();
        fresh.runFrame(0.125f);
        for (int i = 0; i < 50; ++i) {
            comp.setRandomPosition();
            const eng::Vec3 p = t.position();
            EXPECT_GE(p.x, std::min(c.lp.x, c.tp.x));
            EXPECT_LE(p.x, std::max(c.lp.x, c.tp.x));
            EXPECT_GE(p.y, std::min(c.lp.y, c.tp.y));
            EXPECT_LE(p.y, std::max(c.lp.y, c.tp.y));
        }
    }
}

TEST_F(TargetTest, GlideReachesItsEndWhenTheTimeIsUpAndEndsAFrameLater) {
    make({0, 0, 0}, {0, 0, 0});
    auto ref = target->startSequence(target->moveObject(targetObj, {0, 0, 0}, {0, 4, 0}, 0.5f));
    // Frames of 0.125 s: the glide moves a quarter each step.
    EXPECT_FLOAT_EQ(targetObj->position().y, 1.0f);
    for (float y : {2.0f, 3.0f, 4.0f}) {
        engine.runFrame(0.125f);
        EXPECT_FLOAT_EQ(targetObj->position().y, y);
        EXPECT_FLOAT_EQ(target->pos.y, y);
    }
    EXPECT_FALSE(ref.done());
    engine.runFrame(0.125f);
    EXPECT_TRUE(ref.done());
    EXPECT_FLOAT_EQ(targetObj->position().y, 4.0f);
}

// While an arrow is stuck the target stands still, and each frame of the halt passes one leg
// of the glide by: it resumes one step into the leg from the top (2) after an odd number of
// halted frames, into the leg from the bottom (-2) after an even one.
TEST_F(TargetTest, GlidesHaltWhileAnArrowIsStuck) {
    for (auto [halted, resumedAt] : {std::pair{4, -1.5f}, std::pair{5, 1.5f}}) {
        SCOPED_TRACE(testing::Message() << halted << " frames halted");
        make({0, 0, 0}, {0, 0, 0});
        target->startSequence(target->moveTarget(1, 1.0f));
        engine.runFrame(0.125f);
        const eng::Vec3 before = targetObj->position();
        game::context(engine).arrowIsHit = 1;
        for (int i = 0; i < halted; ++i) engine.runFrame(0.125f);
        EXPECT_EQ(targetObj->position(), before);
        game::context(engine).arrowIsHit = 0;
        engine.runFrame(0.125f);
        EXPECT_FLOAT_EQ(targetObj->position().y, resumedAt);
        engine.runFrame(0.125f);
        EXPECT_FLOAT_EQ(targetObj->position().y, resumedAt > 0 ? 1.0f : -1.0f);
        engine.remove(*targetObj);
        engine.runFrame(0);
    }
}

TEST_F(TargetTest, HiddenAtTheLastGlidePositionAndShownThereAgain) {
    make({3, 3, 0}, {3, 3, 0});
    EXPECT_EQ(targetObj->position(), (eng::Vec3{3, 3, 0}));
    target->setTargetPosition();
    // No glide has moved it: it is hidden at the origin.
    EXPECT_EQ(targetObj->position(), (eng::Vec3{0, 0, 0}));
    EXPECT_FALSE(targetObj->activeSelf());
    target->setTargetPositionNew();
    EXPECT_TRUE(targetObj->activeSelf());

    target->startSequence(target->moveTarget(1, 1.0f));
    engine.runFrame(0.125f);
    const eng::Vec3 glided = targetObj->position();
    target->setTargetPosition();
    EXPECT_EQ(engine.sequences().runningCount(), 0u) << "hiding ends every glide";
    target->setTargetPositionNew();
    engine.runFrame(0.125f);
    EXPECT_EQ(targetObj->position(), glided);
}

TEST(MovePendulum, SwingsBetweenBothAnglesStartingFromTheNegative) {
    eng::Engine engine;
    eng::SceneObject& o = engine.createObject("Flag");
    auto& swing = o.addComponent<game::MovePendulum>();
    engine.runFrame(0);
    EXPECT_NEAR(o.eulerAngles().z, 340, 0.01);
    const float halfSwing = 3.14159265f / swing.speed;
    for (int i = 0; i < 10; ++i) engine.runFrame(halfSwing / 10);
    EXPECT_NEAR(o.eulerAngles().z, 20, 0.05);

    eng::SceneObject& still = engine.createObject("Still");
    still.addComponent<game::MovePendulum>().angle = 0;
    for (int i = 0; i < 7; ++i) engine.runFrame(0.1f);
    EXPECT_NEAR(still.rotation().z, 0, 1e-6);
}

} // namespace
