// SPDX-License-Identifier: MIT
// The aim guide against the flight itself: drawn at five aims and three draws, its dots lie
// on the path the arrow then flies through the real physics; it shows only while a pull is
// held and the setting has it on; and an aim pushed past the bow's limits tints the bow.
#include "tests/game/GameFixture.h"

#include <vector>

#include "engine/physics/Body.h"
#include "engine/render/SpriteDisplay.h"
#include "engine/store/SettingsStore.h"
#include "game/Names.h"
#include "game/shooting/AimGuide.h"

namespace testing_game {
namespace {

// Where a flying arrow is after each physics step: its first entry is taken in the step that
// launches it, before the world moves it, so entry k is its place after k steps.
class FlightRecorder : public eng::ComponentOf<FlightRecorder> {
public:
    eng::Handle<eng::SceneObject> arrow;
    std::vector<eng::Vec2> places;
    void onPhysicsStep() override {
        const eng::SceneObject* a = arrow.get();
        const auto* body = a ? a->getComponent<eng::Body>() : nullptr;
        if (body && body->bodyType() == eng::BodyType::Dynamic) places.push_back(a->position().xy());
    }
};

class AimGuideTest : public GameFixture {
protected:
    game::AimGuide& guide() { return *named(game::name::kAimGuide).getComponent<game::AimGuide>(); }
    void press() {
        mouse(eng::InputEvent::Kind::MouseDown, ropePoint());
        frames(1);
    }
    void drawTo(eng::Vec3 pull) {
        mouse(eng::InputEvent::Kind::MouseMove, pull);
        frames(2);
    }
    // Lets go and runs until the launch has been taken (or there was none to take).
    void letGo(eng::Vec3 at) {
        mouse(eng::InputEvent::Kind::MouseUp, at);
        frames(1);
        for (int i = 0; i < 3 && bow().launchRequested; ++i) frames(1);
    }
};

TEST_F(AimGuideTest, TheDotsLieOnTheArrowsFlightOverItsFirstSecond) {
    // Nothing in the way and no edge to leave by: the arrow flies its whole second.
    named("Target").setActive(false);
    for (const float angle : {-15.0f, 0.0f, 20.0f, 40.0f, 55.0f})
        for (const float draw : {0.3f, 0.55f, kFullPull}) {
            SCOPED_TRACE(testing::Message() << angle << " degrees, drawn " << draw);
            eng::SceneObject* arrow = arrowOnBow();
            ASSERT_NE(arrow, nullptr);
            arrow->getComponent<game::DirectionManager>()->offset = {1e4f, 1e4f};
            press();
            drawTo(pullPoint(angle, draw));
            ASSERT_TRUE(guide().shown());
            std::vector<eng::Vec2> dots;
            std::vector<int> steps;
            const auto& children = named(game::name::kAimGuide).children();
            for (std::size_t i = 0; i < children.size(); ++i) {
                ASSERT_TRUE(children[i]->activeSelf());
                dots.push_back(children[i]->position().xy());
                steps.push_back(guide().stepsBeforeDot(static_cast<int>(i)));
            }
            ASSERT_FALSE(dots.empty());
            EXPECT_EQ(steps.back(), 50) << "the last dot is one second out";

            auto& recorder = engine.createObject("Recorder").addComponent<FlightRecorder>();
            recorder.arrow = arrow;
            mouse(eng::InputEvent::Kind::MouseUp, pullPoint(angle, draw));
            for (int i = 0; i < 120 && recorder.places.size() <= 50; ++i) frames(1);
            ASSERT_GT(recorder.places.size(), 50u) << "the arrow flew a second";
            EXPECT_FALSE(guide().shown()) << "let go, the guide goes";
            const eng::Vec2 launch = recorder.places[0];
            for (std::size_t i = 0; i < dots.size(); ++i) {
                const eng::Vec2 flown = recorder.places[static_cast<std::size_t>(steps[i])];
                const float off = (dots[i] - flown).length();
                EXPECT_LE(off, 0.01f * (flown - launch).length()) << "dot " << i << " after " << steps[i] << " steps";
            }
            // The next shot from a fresh arrow on the bow.
            engine.remove(*arrow);
            engine.remove(recorder.object());
            game::context(engine).setNumberOfArrows(10);
            bow().createArrow();
            frames(1);
        }
}

TEST_F(AimGuideTest, ItShowsOnlyWhileAPullIsHeldAndTheSettingHasItOn) {
    struct Case {
        int stored; // -1: never set
        int gamesPlayed;
        bool shown;
    };
    for (const Case c :
         {Case{-1, 0, true}, Case{-1, 2, true}, Case{-1, 3, false}, Case{1, 7, true}, Case{0, 0, false}}) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << ", games " << c.gamesPlayed);
        auto& store = engine.store();
        if (c.stored >= 0) store.setInt(game::key::kAimGuide, c.stored);
        store.setInt(game::key::kGamesPlayed, c.gamesPlayed);
        frames(1);
        EXPECT_FALSE(guide().shown()) << "nothing drawn yet";
        press();
        drawTo(pullPoint(20, 0.6f));
        EXPECT_EQ(guide().shown(), c.shown);
        // Eased back to the string: too slack to shoot, so nothing to show.
        drawTo(ropePoint());
        EXPECT_FALSE(guide().shown());
        letGo(ropePoint());
        ASSERT_NE(arrowOnBow(), nullptr) << "no shot";
        drawTo(pullPoint(20, 0.6f));
        EXPECT_FALSE(guide().shown()) << "let go, a move is no pull";
    }
}

TEST_F(AimGuideTest, AnAimPushedPastALimitTintsTheBowForAMoment) {
    const auto bowTint = [&] { return bow().object().getComponent<eng::SpriteDisplay>()->color; };
    struct Case {
        float angle;
        bool limit;
    };
    // Just inside each limit, and beyond each.
    for (const Case c : {Case{58, false}, Case{66, true}, Case{-18, false}, Case{-26, true}}) {
        SCOPED_TRACE(c.angle);
        press();
        drawTo(pullPoint(c.angle, 0.5f));
        EXPECT_EQ(bowTint() == game::BowController::kLimitTint, c.limit);
        EXPECT_EQ(bowTint() == eng::Color{}, !c.limit);
        drawTo(ropePoint()); // eased back: no shot
        letGo(ropePoint());
        frames(20); // past the cue's quarter second
        EXPECT_EQ(bowTint(), eng::Color{});
    }
    // The keys held against the top limit: the bow turns up to it, then shows it.
    eng::InputEvent up;
    up.kind = eng::InputEvent::Kind::KeyDown;
    up.key = eng::Key::Up;
    engine.queueInput(up);
    frames(30); // half a second: 30 degrees, from where the last shot left the bow
    frames(60);
    EXPECT_EQ(bowTint(), game::BowController::kLimitTint);
}

} // namespace
} // namespace testing_game
