// SPDX-License-Identifier: MIT
// Aiming, pulling and launching with the mouse and with touches.
#include "game/Context.h"
#include "game/screens/KeyBindings.h"
#include "tests/game/GameFixture.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <iomanip>

#include "engine/physics/Body.h"
#include "engine/render/LineDrawing.h"

namespace testing_game {
namespace {

using Kind = eng::InputEvent::Kind;

TEST(aimAngle, FromTheTouchAroundTheBow) {
    struct Case {
        float dx, dy, angle;
    };
    for (Case c : {Case{-1, 0, 0}, Case{-1, -1, 45}, Case{-1, 1, -45}, Case{-1, -1.7320508f, 60}})
        EXPECT_NEAR(game::BowController::aimAngle(c.dx, c.dy), c.angle, 1e-3) << c.dx << "," << c.dy;
}

TEST_F(GameFixture, PullSetsPowerAndReleaseLaunchesAlongTheShaft) {
    eng::SceneObject* arrow = arrowOnBow();
    ASSERT_NE(arrow, nullptr);
    mouse(Kind::MouseDown, ropePoint());
    frames(1);
    mouse(Kind::MouseMove, pullPoint(20, 0.5f));
    frames(2);
    EXPECT_NEAR(bow().angle, 20, 0.01);
    EXPECT_NEAR(bow().object().eulerAngles().z, 20, 0.01);
    EXPECT_NEAR(bow().arrowComponent->power, 1000, 1);

    mouse(Kind::MouseUp, pullPoint(20, 0.5f));
    frames(1);
    EXPECT_FALSE(game::context(engine).arrowCollided);
    EXPECT_TRUE(bow().launchRequested);
    EXPECT_EQ(game::context(engine).numberOfArrows(), 10) << "the launch waits for the physics step";
    while (bow().launchRequested) frames(1);
    EXPECT_EQ(game::context(engine).numberOfArrows(), 9);
    EXPECT_EQ(arrowOnBow(), nullptr);
    EXPECT_EQ(arrow->parent(), engine.find("UICanvas"));
    EXPECT_TRUE(arrow->findChild("ArrowLowPoint")->findChild("trail")->activeSelf());
    auto* body = arrow->getComponent<eng::Body>();
    EXPECT_EQ(body->bodyType(), eng::BodyType::Dynamic);
    // 1000 N over one 0.02 s step along the shaft at 20 degrees.
    const float speed = 1000 * 0.02f / body->mass;
    EXPECT_NEAR(body->velocity().length(), speed, 0.3f);
    EXPECT_NEAR(std::atan2(body->velocity().y, body->velocity().x) * eng::kRadToDeg, 20, 1.5);
    // The string springs straight: one segment tip to tip, the other of zero length.
    auto* rope2 = named("Rope2").getComponent<eng::LineDrawing>();
    EXPECT_EQ(rope2->position(0), rope2->position(1));
}

// A launch needs a force over 150, which a pull of 0.075 behind the string gives.
TEST_F(GameFixture, OnlyAPullOverTheLaunchForceShootsAndEveryReleaseClearsTheRingFlag) {
    for (auto [pull, launches] : {std::pair{0.07f, false}, {0.074f, false}, {0.076f, true}, {0.5f, true}}) {
        SCOPED_TRACE(testing::Message() << "a pull of " << pull);
        game::context(engine).arrowCollided = true;
        const int before = game::context(engine).numberOfArrows();
        pullAndRelease(pullPoint(0, pull));
        EXPECT_FALSE(game::context(engine).arrowCollided);
        EXPECT_EQ(game::context(engine).numberOfArrows(), before - (launches ? 1 : 0));
        if (launches) {
            untilShotEnds();
        } else {
            ASSERT_NE(arrowOnBow(), nullptr);
            EXPECT_TRUE(arrowOnBow()->getComponent<eng::Body>()->isKinematic());
        }
    }
}

// The force's edge itself, set exactly: a bow whose arrow points straight up, so that the
// force is the arrow's power.
TEST(LaunchForce, OverOneHundredFiftyLaunchesAndOneHundredFiftyItselfDoesNot) {
    eng::Log::setStderrEnabled(false);
    for (auto [power, launches] : {std::pair{std::nextafter(150.0f, 0.0f), false}, std::pair{150.0f, false},
                                   std::pair{std::nextafter(150.0f, 1000.0f), true}}) {
        SCOPED_TRACE(testing::Message() << std::setprecision(9) << "a power of " << power);
        eng::Engine engine;
        auto& bow = engine.createObject("Bow").addComponent<game::BowController>();
        eng::SceneObject& arrowObj = engine.createObject("Arrow");
        arrowObj.addComponent<eng::Body>().type = eng::BodyType::Kinematic;
        auto& arrow = arrowObj.addComponent<game::Arrow>();
        engine.runFrame(kFrame);
        game::context(engine).setNumberOfArrows(5);
        arrow.power = power;
        bow.currentArrow = &arrowObj;
        bow.arrowComponent = &arrow;
        bow.launchRequested = true;
        for (int i = 0; i < 3 && bow.launchRequested; ++i) engine.runFrame(kFrame);
        ASSERT_FALSE(bow.launchRequested) << "no physics step took the launch";
        EXPECT_EQ(arrow.launched, launches);
        EXPECT_EQ(game::context(engine).numberOfArrows(), launches ? 4 : 5);
        EXPECT_EQ(arrowObj.getComponent<eng::Body>()->bodyType(),
                  launches ? eng::BodyType::Dynamic : eng::BodyType::Kinematic);
    }
}

TEST_F(GameFixture, ReleaseRightOfTheLimitKeepsTheArrowPulled) {
    mouse(Kind::MouseDown, ropePoint());
    frames(1);
    mouse(Kind::MouseMove, pullPoint(0, 0.6f));
    frames(1);
    const eng::Vec3 pulled = arrowOnBow()->position();
    mouse(Kind::MouseUp, {0, 0, 0});
    frames(3);
    EXPECT_EQ(game::context(engine).numberOfArrows(), 10);
    EXPECT_EQ(arrowOnBow()->position(), pulled);
}

// With the mouse the bow follows the pointer only while the button is held: a click that is no
// shot (on the target) ends the aim.
TEST_F(GameFixture, TheBowFollowsTheMouseOnlyWhileItsButtonIsHeld) {
    const eng::Vec3 onTarget{5, 0, 0};
    mouse(Kind::MouseDown, onTarget);
    frames(1);
    mouse(Kind::MouseUp, onTarget);
    frames(1);
    const float before = bow().object().eulerAngles().z;
    const eng::Vec3 rest = arrowOnBow()->position();
    mouse(Kind::MouseMove, pullPoint(30, 0.6f));
    frames(2);
    EXPECT_NEAR(bow().object().eulerAngles().z, before, 1e-4) << "moving without a button aims nothing";
    EXPECT_EQ(arrowOnBow()->position(), rest);
    // Held again, it aims again.
    mouse(Kind::MouseDown, pullPoint(30, 0.6f));
    frames(1);
    EXPECT_NEAR(bow().object().eulerAngles().z, 30, 0.01);
}

// The window changes shape in mid-pull: the pull goes on in world units through the new
// view, so the same world point gives the same aim and power as before, and the shot leaves.
TEST_F(GameFixture, AResizeMidPullKeepsThePullInWorldUnits) {
    mouse(Kind::MouseDown, ropePoint());
    frames(1);
    mouse(Kind::MouseMove, pullPoint(20, 0.5f));
    frames(2);
    ASSERT_NEAR(bow().angle, 20, 0.01);
    const eng::Vec3 nock = arrowOnBow()->position();
    const eng::Vec2 before = toScreen(pullPoint(20, 0.5f));
    engine.screen().width = 720;
    engine.screen().height = 1280;
    frames(1);
    ASSERT_GT((toScreen(pullPoint(20, 0.5f)) - before).length(), 50) << "the view did not change";
    mouse(Kind::MouseMove, pullPoint(20, 0.5f));
    frames(2);
    EXPECT_NEAR(bow().angle, 20, 0.01);
    EXPECT_NEAR(bow().arrowComponent->power, 1000, 1);
    EXPECT_LT((arrowOnBow()->position() - nock).length(), 1e-3f);
    mouse(Kind::MouseUp, pullPoint(20, 0.5f));
    frames(1);
    while (bow().launchRequested) frames(1);
    EXPECT_EQ(game::context(engine).numberOfArrows(), 9);
}

class BowEdgeTest : public GameFixture {
protected:
    void pointer(Kind kind, eng::Vec2 screen) {
        eng::InputEvent e;
        e.kind = kind;
        e.position = screen;
        engine.queueInput(e);
    }
    static float nudged(float v, int ulps) {
        return std::bit_cast<float>(std::bit_cast<std::int32_t>(v) + ulps); // v > 0
    }
    // A pointer position whose aim, as the bow works it out from the screen, is exactly
    // `angle`: the nearest floats around the pull point at that angle are tried.
    eng::Vec2 aimingExactly(float angle) {
        const eng::Vec2 start = toScreen(pullPoint(angle, 0.6f));
        const eng::Vec3 bowPos = bow().object().position();
        for (int dy = 0; dy <= 2000; dy = dy > 0 ? -dy : 1 - dy)
            for (int dx = -20; dx <= 20; ++dx) {
                const eng::Vec2 s{nudged(start.x, dx), nudged(start.y, dy)};
                const eng::Vec3 d = engine.mainCamera()->screenToWorld({s.x, s.y, 0}) - bowPos;
                if (game::BowController::aimAngle(d.x, d.y) == angle) return s;
            }
        ADD_FAILURE() << "no pointer position aims at exactly " << angle;
        return start;
    }
    float bowAngle() {
        const float z = bow().object().eulerAngles().z;
        return z > 180 ? z - 360 : z;
    }
};

// The aim is taken from -20 to 60 degrees, both limits included; beyond them the bow and the
// arrow keep their last pose.
TEST_F(BowEdgeTest, TheAimIsTakenUpToEachLimitAndNoFurther) {
    const struct {
        float angle;
        bool exact; // on the limit to the last bit
        bool taken;
    } cases[] = {{59.9f, false, true},  {60, true, true},  {60.1f, false, false},
                 {-19.9f, false, true}, {-20, true, true}, {-20.1f, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "aim " << c.angle);
        mouse(Kind::MouseDown, ropePoint());
        frames(1);
        mouse(Kind::MouseMove, pullPoint(30, 0.6f));
        frames(1);
        const eng::Vec3 pulled = arrowOnBow()->position();
        pointer(Kind::MouseMove, c.exact ? aimingExactly(c.angle) : toScreen(pullPoint(c.angle, 0.6f)));
        frames(1);
        EXPECT_NEAR(bowAngle(), c.taken ? c.angle : 30, 1e-3);
        if (c.exact) {
            EXPECT_EQ(bow().angle, c.angle);
        }
        EXPECT_EQ(arrowOnBow()->position() == pulled, !c.taken) << "the arrow moves with a taken aim only";
        mouse(Kind::MouseUp, {5, 0, 0}); // right of the limit point: no shot
        frames(1);
    }
    EXPECT_EQ(game::context(engine).numberOfArrows(), 10);
}

// Left of the limit point the bow aims and a release shoots; on its line or right of it,
// neither. The point is moved behind the bow here, where aims on both sides are in range, and
// onto a line a pointer position reaches exactly.
TEST_F(BowEdgeTest, TheLimitPointsLineNeitherAimsNorShoots) {
    const eng::Camera& camera = *engine.mainCamera();
    const eng::Vec2 onLine = toScreen({-7.2f, -1.8f, 0});
    const eng::Vec2 line{std::round(onLine.x), std::round(onLine.y)};
    const float lineX = camera.screenToWorld({line.x, line.y, 0}).x;
    named("ClickLimitPoint").setPosition({lineX, 0, 0});
    ASSERT_EQ(named("ClickLimitPoint").position().x, lineX);
    const struct {
        float pixels; // right of the line
        bool aims, shoots;
    } cases[] = {{-1, true, true}, {0, false, false}, {1, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixels << " pixels right of the line");
        const eng::Vec2 at{line.x + c.pixels, line.y};
        const int before = game::context(engine).numberOfArrows();
        // A pull left of the line first, so that only the press at `at` decides the aim and
        // only the release at `at` the shot.
        mouse(Kind::MouseDown, pullPoint(10, 0.6f));
        frames(1);
        const float aimBefore = bowAngle();
        pointer(Kind::MouseMove, at);
        frames(1);
        EXPECT_EQ(bowAngle() != aimBefore, c.aims);
        pointer(Kind::MouseUp, at);
        frames(1);
        for (int i = 0; i < 3 && bow().launchRequested; ++i) frames(1);
        EXPECT_EQ(game::context(engine).numberOfArrows(), before - (c.shoots ? 1 : 0));
        if (c.shoots) untilShotEnds();
    }
}

class TouchBowTest : public GameFixture {
protected:
    void SetUp() override {
        engine.screen().touchPlatform = true;
        GameFixture::SetUp();
    }
};

TEST_F(TouchBowTest, TapWithoutMoveLaunchesNothing) {
    touch(eng::TouchPhase::Began, pullPoint(0, 0.6f));
    frames(1);
    touch(eng::TouchPhase::Ended, pullPoint(0, 0.6f));
    frames(3);
    EXPECT_EQ(game::context(engine).numberOfArrows(), 10);
}

TEST_F(TouchBowTest, DragLaunchesAndASecondFingerIsIgnored) {
    touch(eng::TouchPhase::Began, {3, 0, 0});
    frames(1);
    touch(eng::TouchPhase::Began, {-8, 3, 0}, 1);
    touch(eng::TouchPhase::Moved, pullPoint(10, 0.7f));
    frames(1);
    EXPECT_NEAR(bow().angle, 10, 0.01);
    touch(eng::TouchPhase::Moved, {-8, 3, 0}, 1);
    frames(1);
    EXPECT_NEAR(bow().angle, 10, 0.01);
    touch(eng::TouchPhase::Ended, pullPoint(10, 0.7f));
    frames(2);
    EXPECT_EQ(game::context(engine).numberOfArrows(), 9);
}

TEST_F(GameFixture, NoArrowIsMadeWhenNoneAreLeft) {
    game::context(engine).setNumberOfArrows(1);
    pullAndRelease(pullPoint(10, 0.8f));
    EXPECT_EQ(game::context(engine).numberOfArrows(), 0);
    bow().createArrow();
    EXPECT_EQ(arrowOnBow(), nullptr);
}

// ---- Keys ----

class KeyBowTest : public GameFixture {
protected:
    void key(eng::Key k, bool down) {
        eng::InputEvent e;
        e.kind = down ? Kind::KeyDown : Kind::KeyUp;
        e.key = k;
        engine.queueInput(e);
    }
    // Holds the key for n frames (60 a second) and lets it go.
    void hold(eng::Key k, int n) {
        key(k, true);
        frames(n);
        key(k, false);
        frames(1);
    }
    float bowAngle() {
        const float z = bow().object().eulerAngles().z;
        return z > 180 ? z - 360 : z;
    }
};

TEST_F(KeyBowTest, UpAndDownTurnTheBowSteadilyWithinItsLimits) {
    const struct {
        eng::Key key;
        int frames;
        float angle;
    } cases[] = {{eng::Key::Up, 30, 30},    {eng::Key::W, 59, 59},     {eng::Key::Up, 61, 60},
                 {eng::Key::Up, 120, 60},   {eng::Key::Down, 10, -10}, {eng::Key::S, 19, -19},
                 {eng::Key::Down, 21, -20}, {eng::Key::Down, 90, -20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames");
        bow().object().setEulerAngles({0, 0, 0});
        hold(c.key, c.frames);
        // A turn lasts its frames: 60 degrees a second is one degree a frame.
        EXPECT_NEAR(bowAngle(), c.angle, 0.01f);
        EXPECT_EQ(game::context(engine).numberOfArrows(), 10) << "aiming shoots nothing";
    }
}

TEST_F(KeyBowTest, AHeldSpaceDrawsToAFullPullAndItsReleaseShootsOnceAlongTheAim) {
    hold(eng::Key::Up, 20);
    eng::LogCapture log;
    key(eng::Key::Space, true);
    frames(21); // 0.35 s: half a draw
    EXPECT_NEAR(bow().arrowComponent->power, 800, 30);
    frames(40); // past 0.7 s: a full draw, no further
    EXPECT_NEAR(bow().arrowComponent->power, 1600, 1);
    key(eng::Key::Space, false);
    frames(1);
    for (int i = 0; i < 3 && bow().launchRequested; ++i) frames(1);
    EXPECT_EQ(game::context(engine).numberOfArrows(), 9);
    std::size_t swooshes = 0;
    for (const auto& line : log.lines) swooshes += line.rfind("ound---", 0) == 0;
    EXPECT_EQ(swooshes, 1u) << "one shot, one sound";
    frames(2);
    EXPECT_EQ(game::context(engine).numberOfArrows(), 9) << "judged once";
}

// The same force rule as a drag: a tap of Space is too weak a pull to shoot.
TEST_F(KeyBowTest, ATapOfSpaceShootsNothing) {
    for (int held : {1, 3}) {
        hold(eng::Key::Space, held);
        frames(3);
        EXPECT_EQ(game::context(engine).numberOfArrows(), 10) << held << " frames";
        ASSERT_NE(arrowOnBow(), nullptr);
    }
    hold(eng::Key::Space, 6);
    frames(3);
    EXPECT_EQ(game::context(engine).numberOfArrows(), 9) << "0.1 s of draw is over the threshold";
}

// A pad's trigger draws as far as it is pressed and shoots when let go, from its last depth.
TEST_F(KeyBowTest, ThePadsTriggerDrawsAsFarAsItIsPressedAndShootsWhenLetGo) {
    const auto trigger = [&](float value) {
        eng::InputEvent e;
        e.kind = Kind::PadTrigger;
        e.value = value;
        engine.queueInput(e);
        frames(1);
    };
    trigger(0.5f);
    EXPECT_NEAR(bow().arrowComponent->power, 800, 1) << "half pressed, half a draw";
    trigger(1);
    EXPECT_NEAR(bow().arrowComponent->power, 1600, 1);
    trigger(0.25f);
    EXPECT_NEAR(bow().arrowComponent->power, 400, 1) << "easing off eases the string";
    EXPECT_EQ(game::context(engine).numberOfArrows(), 10);
    trigger(0.04f); // inside the dead zone: let go
    for (int i = 0; i < 3 && bow().launchRequested; ++i) frames(1);
    EXPECT_EQ(game::context(engine).numberOfArrows(), 9);
    auto* body = engine.find("UICanvas")->findChild("Arrow")->getComponent<eng::Body>();
    EXPECT_NEAR(body->velocity().length(), 400 * 0.02f / body->mass, 0.3f) << "the shot of the last depth held";
}

// Whichever is used first holds the bow until its shot or release; the other waits.
TEST_F(KeyBowTest, ADragAndTheKeysNeverFight) {
    mouse(Kind::MouseDown, ropePoint());
    frames(1);
    mouse(Kind::MouseMove, pullPoint(10, 0.5f));
    key(eng::Key::Up, true);
    frames(10);
    EXPECT_NEAR(bowAngle(), 10, 0.01f) << "the drag holds the bow";
    key(eng::Key::Up, false);
    mouse(Kind::MouseUp, pullPoint(10, 0.5f));
    frames(4);
    EXPECT_EQ(game::context(engine).numberOfArrows(), 9);
    untilShotEnds();
    const int arrowsLeft = game::context(engine).numberOfArrows();

    key(eng::Key::Space, true);
    frames(5);
    mouse(Kind::MouseDown, ropePoint());
    frames(1);
    mouse(Kind::MouseMove, pullPoint(40, 0.5f));
    frames(30);
    EXPECT_NEAR(bowAngle(), 10, 0.01f) << "the draw holds the bow where it pointed";
    key(eng::Key::Space, false);
    mouse(Kind::MouseUp, pullPoint(40, 0.5f));
    frames(4);
    EXPECT_EQ(game::context(engine).numberOfArrows(), arrowsLeft - 1) << "the keys' shot, and only it";
}

// The player's bindings move the bow: the bound keys aim and draw, the keys they replaced do
// nothing, and a pad's buttons are not bound (its D-pad aims and A draws whatever the keys are).
TEST_F(KeyBowTest, ReboundKeysAimAndDrawAndThePadKeepsItsButtons) {
    ASSERT_TRUE(game::KeyBindings::bind(engine.store(), game::Action::AimUp, eng::Key::I));
    ASSERT_TRUE(game::KeyBindings::bind(engine.store(), game::Action::Draw, eng::Key::F));
    bow().object().setEulerAngles({0, 0, 0});
    hold(eng::Key::I, 20);
    EXPECT_NEAR(bowAngle(), 20, 0.01f) << "the bound key aims up";
    hold(eng::Key::Up, 10);
    hold(eng::Key::W, 10);
    EXPECT_NEAR(bowAngle(), 20, 0.01f) << "the keys it replaced are free";
    hold(eng::Key::Down, 5);
    EXPECT_NEAR(bowAngle(), 15, 0.01f) << "an action not rebound keeps its keys";
    eng::InputEvent pad;
    pad.kind = Kind::KeyDown;
    pad.key = eng::Key::Up;
    pad.fromPad = true;
    engine.queueInput(pad);
    frames(10);
    pad.kind = Kind::KeyUp;
    engine.queueInput(pad);
    frames(1);
    EXPECT_NEAR(bowAngle(), 25, 0.01f) << "the pad's D-pad still aims";

    hold(eng::Key::Space, 30);
    frames(3);
    EXPECT_EQ(game::context(engine).numberOfArrows(), 10) << "Space no longer draws";
    key(eng::Key::F, true);
    frames(42);
    EXPECT_NEAR(bow().arrowComponent->power, 1600, 1) << "the bound key draws";
    key(eng::Key::F, false);
    frames(1);
    for (int i = 0; i < 3 && bow().launchRequested; ++i) frames(1);
    EXPECT_EQ(game::context(engine).numberOfArrows(), 9) << "and its release shoots";
}

} // namespace
} // namespace testing_game
