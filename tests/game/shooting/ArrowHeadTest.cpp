// SPDX-License-Identifier: MIT
// Judging a shot that strikes the target: points and arrows by ring, the miss on a non-ring
// part, and one judgement per arrow.
#include "game/Context.h"
#include "tests/game/GameFixture.h"

#include "engine/physics/Body.h"
#include "engine/render/SpriteDisplay.h"

namespace testing_game {
namespace {

// Feeds hand-made contact reports to the head of an arrow and checks what the game context, the
// arrow and the effects look like afterwards. A table of collider names drives the main test,
// while the others cover untagged parts, repeated contacts, the last arrow and the end of a shot.
// Most contacts go straight to the arrow still on the bow, so no flight is needed and results can
// be read at once; only the last test launches an arrow first.
struct RingCase {
    const char* name;
    int points;
    int arrowsBack;
    bool ring;
};

// Serves both parameterised and plain tests. Only the TEST_P body may call GetParam, since the
// plain tests have no parameter.
class ScoringTest : public GameFixture, public ::testing::WithParamInterface<RingCase> {
protected:
    // A contact report as the physics delivers it for the arrow on the bow.
    eng::Contact contactWith(const std::string& name, const std::string& tag = "TargetCollider") {
        eng::Contact c;
        c.name = name;
        c.tag = tag;
        // The arrow is expected to be pinned at this point, which the ring test checks as x 4 and
        // y 1.
        c.points = {{4.0f, 1.0f}};
        return c;
    }
    // Needs an arrow on the bow; after a launch there is none, and the head must be reached
    // through the bow's arrow component.
    game::ArrowHead& head() { return *arrowOnBow()->getComponentInChildren<game::ArrowHead>(); }
};

TEST_P(ScoringTest, RingDecidesPointsArrowsAndLife) {
    const RingCase rc = GetParam();
    // Starting above zero shows that points and arrows are added, not set: the 50 ring gives 150
    // points and 7 arrows, the 40 ring 140 points and still 5.
    game::context(engine).setCurrentScore(100);
    game::context(engine).setNumberOfArrows(5);
    eng::SceneObject* arrow = arrowOnBow();
    ASSERT_NE(arrow, nullptr);

    head().onContact(contactWith(rc.name));

    EXPECT_EQ(game::context(engine).currentScore(), 100 + rc.points);
    EXPECT_EQ(game::context(engine).numberOfArrows(), 5 + rc.arrowsBack);
    EXPECT_EQ(game::context(engine).arrowCollided, rc.ring);
    // Lives start at 3, and only a miss takes one.
    EXPECT_EQ(game::context(engine).lifeCount, rc.ring ? 3 : 2);
    EXPECT_EQ(log.contains("Number of count+2"), !rc.ring);
    EXPECT_EQ(game::context(engine).arrowIsHit, 1);
    // Pinned where it struck, its head hidden, its body no longer moving.
    EXPECT_FLOAT_EQ(arrow->position().x, 4.0f);
    EXPECT_FLOAT_EQ(arrow->position().y, 1.0f);
    EXPECT_FALSE(arrow->findChild("ArrowHead")->activeSelf());
    EXPECT_EQ(arrow->getComponent<eng::Body>()->bodyType(), eng::BodyType::Static);

    // Only the ring that gives arrows back shows this effect.
    EXPECT_EQ(engine.find("ArrowUpEffect") != nullptr, rc.arrowsBack > 0);
    // The score-up picture shows the ring's points and lives one second.
    eng::SceneObject* effect = engine.find("ScoreUpEffect");
    ASSERT_EQ(effect != nullptr, rc.ring);
    if (effect) {
        EXPECT_EQ(effect->getComponent<eng::SpriteDisplay>()->sprite->name, "plus_" + std::to_string(rc.points));
        // At 60 frames a second, 59 frames end just short of the picture's second and two more go
        // just past it.
        frames(59);
        EXPECT_NE(engine.find("ScoreUpEffect"), nullptr);
        frames(2);
        EXPECT_EQ(engine.find("ScoreUpEffect"), nullptr);
    }
}

// The last two cases are misses: a tagged part that is no ring, and a ring name in lower case,
// which shows that names are matched with their case.
INSTANTIATE_TEST_SUITE_P(
    Rings, ScoringTest,
    ::testing::Values(RingCase{"50Point-Collider", 50, 2, true}, RingCase{"40Point-Collider", 40, 0, true},
                      RingCase{"30Point-Collider", 30, 0, true}, RingCase{"20Point-Collider", 20, 0, true},
                      RingCase{"10Point-Collider", 10, 0, true}, RingCase{"TargetCollider", 0, 0, false},
                      RingCase{"50point-collider", 0, 0, false}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so
        // "50Point-Collider" becomes "50Point_Collider".
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == '-') ch = '_';
        return n;
    });

TEST_F(ScoringTest, UntaggedObjectChangesNothing) {
    game::context(engine).setNumberOfArrows(5);
    // A ring's name is not enough without the tag: nothing is scored, no life is lost and the
    // arrow is not pinned.
    head().onContact(contactWith("50Point-Collider", "Untagged"));
    EXPECT_EQ(game::context(engine).currentScore(), 0);
    EXPECT_EQ(game::context(engine).numberOfArrows(), 5);
    EXPECT_EQ(game::context(engine).arrowIsHit, 0);
    EXPECT_EQ(game::context(engine).lifeCount, 3);
    EXPECT_EQ(arrowOnBow()->getComponent<eng::Body>()->bodyType(), eng::BodyType::Kinematic);
}

TEST_F(ScoringTest, AnArrowIsJudgedOnceEvenWhenItTouchesTwoParts) {
    game::context(engine).setNumberOfArrows(5);
    // Taken once, so all three contacts reach the same head whatever the bow holds after the
    // first.
    game::ArrowHead& h = head();
    h.onContact(contactWith("40Point-Collider"));
    h.onContact(contactWith("30Point-Collider"));
    h.onContact(contactWith("TargetCollider"));
    // Counting the second ring too would give 70, and judging the third contact would cost a life.
    EXPECT_EQ(game::context(engine).currentScore(), 40);
    EXPECT_EQ(game::context(engine).lifeCount, 3);
}

TEST_F(ScoringTest, CentreHitWithTheLastArrowPlaysOn) {
    // Zero arrows left means the one on the bow is the last; the centre's two extra arrows keep
    // the game going.
    game::context(engine).setNumberOfArrows(0);
    head().onContact(contactWith("50Point-Collider"));
    EXPECT_EQ(game::context(engine).numberOfArrows(), 2);
    EXPECT_TRUE(named("Target").activeSelf());
    EXPECT_TRUE(bow().object().activeSelf());
}

TEST_F(ScoringTest, RingHitWithTheLastArrowEndsTheGameWithoutALifeLost) {
    game::context(engine).setNumberOfArrows(0);
    head().onContact(contactWith("40Point-Collider"));
    // All three lives remain, so it is the lack of arrows that ends the game.
    EXPECT_EQ(game::context(engine).lifeCount, 3);
    EXPECT_EQ(engine.find("Target"), nullptr);
    frames(1);
    EXPECT_NE(engine.find("ScorePanel"), nullptr);
}

TEST_F(ScoringTest, HideAnimationEndsTheShotWithTheNextArrow) {
    pullAndRelease(pullPoint(10, 0.8f));
    ASSERT_EQ(arrowOnBow(), nullptr) << "the pull should have launched the arrow";
    // The handle turns false once the arrow is removed, so it can be tested later where a plain
    // pointer could not.
    eng::Handle<eng::SceneObject> flying(&bow().arrowComponent->object());
    flying->getComponentInChildren<game::ArrowHead>()->onContact(contactWith("TargetCollider"));
    // The stuck arrow leaves the bow empty until its hide animation has played (0.6 s).
    frames(30);
    // Thirty frames are half a second, short of the 0.6; the twelve more make 0.7, by which time
    // the arrow is gone, the hit flag is cleared and the next arrow is on the bow.
    EXPECT_TRUE(flying);
    EXPECT_EQ(arrowOnBow(), nullptr);
    EXPECT_EQ(game::context(engine).arrowIsHit, 1);
    frames(12);
    EXPECT_FALSE(flying);
    EXPECT_EQ(game::context(engine).arrowIsHit, 0);
    EXPECT_NE(arrowOnBow(), nullptr);
}

} // namespace
} // namespace testing_game
