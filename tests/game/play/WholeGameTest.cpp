// SPDX-License-Identifier: MIT
// Whole games played through the mouse with real physics: an aiming player who picks the
// ring to hit, misses on purpose, loses the last life, is revived, and runs out of arrows.
#include "game/Context.h"
#include "tests/game/GameFixture.h"

#include "engine/anim/Animator.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiText.h"

namespace testing_game {
namespace {

class WholeGameTest : public GameFixture {};

TEST_F(WholeGameTest, RingsScoreMissesCostLivesAndTheGameEndsBothWays) {
    shootAt(0);
    EXPECT_EQ(score(), 50);
    EXPECT_EQ(arrows(), 11) << "the centre gives two arrows back";
    for (auto [offset, points] :
         {std::pair{0.325f, 40}, std::pair{-0.575f, 30}, std::pair{0.825f, 20}, std::pair{-1.075f, 10}}) {
        const int before = score();
        shootAt(offset);
        EXPECT_EQ(score() - before, points) << "aimed " << offset << " above the centre";
    }
    EXPECT_EQ(score(), 150);
    EXPECT_EQ(arrows(), 7);
    EXPECT_EQ(game::context(engine).lifeCount, 3);
    EXPECT_EQ(named("ScoreText").getComponent<eng::UiText>()->text(), "Score : 150");

    missOffScreen();
    EXPECT_EQ(game::context(engine).lifeCount, 2);
    shootAt(1.25f); // the rim: a "TargetCollider" part that is no ring
    EXPECT_EQ(game::context(engine).lifeCount, 1);
    EXPECT_EQ(score(), 150);
    missOffScreen();

    // Third miss with arrows left: records saved, the play field hidden, the revive offered.
    EXPECT_EQ(game::context(engine).lifeCount, 0);
    EXPECT_EQ(arrows(), 4);
    EXPECT_EQ(engine.store().getInt("bestScore"), 150);
    EXPECT_EQ(engine.store().getInt("previousScore"), 150);
    EXPECT_EQ(engine.find("Target"), nullptr);
    EXPECT_EQ(engine.find("Bow"), nullptr);
    EXPECT_EQ(engine.find("ScoreText"), nullptr);
    EXPECT_TRUE(log.contains("asdfghjkl"));
    EXPECT_EQ(engine.find("ScorePanel"), nullptr);

    // The revive, taken and watched to its end: one life and two more arrows, the same score.
    named("WatchNow").getComponent<eng::Button>()->click();
    for (int i = 0; i < 600 && game::context(engine).lifeCount == 0; ++i) frames(1);
    frames(1);
    EXPECT_EQ(game::context(engine).lifeCount, 1);
    EXPECT_EQ(arrows(), 6);
    EXPECT_EQ(score(), 150);
    ASSERT_NE(arrowOnBow(), nullptr);
    // Outer-ring hits keep the score under 250, where the target jumps instead of gliding.
    while (arrows() > 0 && game::context(engine).lifeCount > 0) shootAt(-1.075f);
    EXPECT_EQ(arrows(), 0);
    EXPECT_EQ(score(), 150 + 6 * 10);

    // Out of arrows: the score panel comes in with its animation, showing the records.
    frames(1);
    ASSERT_NE(engine.find("ScorePanel"), nullptr);
    EXPECT_EQ(named("ScorePanel").getComponent<eng::Animator>()->currentState(), "ScorePanelIn");
    EXPECT_EQ(named("PreviousScoreText").getComponent<eng::UiText>()->text(), "Current Score : 210");
    EXPECT_EQ(named("BestScoreText").getComponent<eng::UiText>()->text(), "High Score : 210");
}

// Shots just inside and just outside each ring's edge, above the centre and below it, score
// the ring on their side; beyond the outer ring is the rim, which scores nothing and costs a
// life. (On an edge itself both rings touch the tip at once: which one counts is no rule.)
TEST_F(WholeGameTest, ShotsOnEitherSideOfEachRingsEdgeScoreTheRingTheyStrike) {
    constexpr float kInside = 0.05f;
    const struct {
        float edge;
        int inner, outer;
    } edges[] = {{0.2f, 50, 40}, {0.45f, 40, 30}, {0.7f, 30, 20}, {0.95f, 20, 10}, {1.2f, 10, 0}};
    for (const auto& e : edges)
        for (float side : {1.0f, -1.0f})
            for (auto [offset, points] : {std::pair{e.edge - kInside, e.inner}, std::pair{e.edge + kInside, e.outer}}) {
                SCOPED_TRACE(testing::Message() << "aimed " << side * offset << " from the centre");
                // Under 250 points the target only jumps between shots; it never glides away.
                game::context(engine).setCurrentScore(0);
                game::context(engine).setNumberOfArrows(5);
                game::context(engine).lifeCount = 3;
                shootAt(side * offset);
                EXPECT_EQ(score(), points);
                EXPECT_EQ(game::context(engine).lifeCount, points > 0 ? 3 : 2);
            }
}

TEST_F(WholeGameTest, ScorePanelShowsTheLastAndTheBestGame) {
    engine.store().setInt("bestScore", 120);
    game::context(engine).playerData = game::context(engine).loadPlayerData();
    game::context(engine).setCurrentScore(80);
    game::context(engine).setNumberOfArrows(0);
    game::context(engine).arrowCollided = true;
    manager().checkArrowsNumber();
    frames(1);
    EXPECT_EQ(named("PreviousScoreText").getComponent<eng::UiText>()->text(), "Current Score : 80");
    EXPECT_EQ(named("BestScoreText").getComponent<eng::UiText>()->text(), "High Score : 120");
}

} // namespace
} // namespace testing_game
