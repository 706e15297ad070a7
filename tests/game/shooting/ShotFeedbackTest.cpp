// SPDX-License-Identifier: MIT
// What a shot's end shows beside its score, in the real game scene with real physics: the
// burst, the ring's flash and the popup in the colour of the ring struck; the run of hits and
// its edges; the miss's cue; reduced motion; the best score on the play screen and "New best!"
// on the score panel exactly when the best is beaten.
#include "tests/game/GameFixture.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/SoundSource.h"
#include "engine/render/SpriteDisplay.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/Names.h"
#include "game/shooting/ShotFeedback.h"

namespace testing_game {
namespace {

struct RingShot {
    float aboveCentre;
    int points;
    const char* ring;
};

// Each ring struck well inside its band, above the centre and below it.
constexpr RingShot kRingShots[] = {
    {0, 50, game::ring::k50},      {0.325f, 40, game::ring::k40},  {-0.575f, 30, game::ring::k30},
    {0.825f, 20, game::ring::k20}, {-1.075f, 10, game::ring::k10},
};

bool sameColour(eng::Color a, eng::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Whether a one-shot sound of the clip `name` is playing now.
bool playing(eng::Engine& engine, const std::string& name) {
    for (const auto& o : engine.scene().roots()) {
        const auto* source = o->name() == "one shot audio" ? o->getComponent<eng::SoundSource>() : nullptr;
        if (source && source->clip && source->clip->name == name) return true;
    }
    return false;
}

class ShotFeedbackTest : public GameFixture {
protected:
    game::ShotFeedback& feedback() { return *game::context(engine).shotFeedback.get(); }
    eng::UiText& hudText(const char* name) { return *named(name).getComponent<eng::UiText>(); }

    // Shoots and runs to the frame the arrow strikes (the score moves), once the last shot's
    // effects are all gone.
    void shootAndStrike(float aboveCentre) {
        frames(70);
        const int before = score();
        const float angle = aimAt(named("Target").position().y + aboveCentre);
        pullAndRelease(pullPoint(angle, kFullPull));
        for (int i = 0; i < 200 && score() == before; ++i) frames(1);
        ASSERT_NE(score(), before) << "no hit aiming " << aboveCentre << " above the centre";
    }
};

TEST_F(ShotFeedbackTest, TheBurstTheFlashAndThePopupTakeTheColourOfTheRingStruck) {
    for (const RingShot& shot : kRingShots) {
        SCOPED_TRACE(shot.ring);
        const eng::Color colour = game::ShotFeedback::ringColor(shot.points);
        shootAndStrike(shot.aboveCentre);
        eng::SceneObject* burst = engine.find("HitBurst");
        ASSERT_NE(burst, nullptr);
        ASSERT_FALSE(burst->children().empty());
        for (auto& spark : burst->children())
            EXPECT_TRUE(sameColour(spark->getComponent<eng::SpriteDisplay>()->color, colour));
        eng::SceneObject* flash = engine.find("RingFlash");
        ASSERT_NE(flash, nullptr);
        EXPECT_TRUE(sameColour(flash->getComponent<eng::SpriteDisplay>()->color, colour));
        ASSERT_NE(flash->parent(), nullptr);
        EXPECT_EQ(flash->parent()->name(), shot.ring) << "the flash lies on the ring struck";
        EXPECT_TRUE(sameColour(named("ScoreUpEffect").getComponent<eng::SpriteDisplay>()->color, colour));
        // Only the bullseye's popup has the star.
        EXPECT_EQ(engine.find("BullseyeStar") != nullptr, shot.points == 50);
        // The effects are brief: gone within half a second.
        frames(30);
        EXPECT_EQ(engine.find("HitBurst"), nullptr);
        EXPECT_EQ(engine.find("RingFlash"), nullptr);
        untilShotEnds();
    }
    // Five colours, no two alike: each ring is told apart.
    for (int a = 10; a <= 50; a += 10)
        for (int b = a + 10; b <= 50; b += 10)
            EXPECT_FALSE(sameColour(game::ShotFeedback::ringColor(a), game::ShotFeedback::ringColor(b))) << a << b;
}

// "N in a row" from the third hit on: two hits show nothing, the third shows it, the next
// counts on; a miss (off the field, or the board's rim) ends the run and the count starts over.
// The run never changes the score.
TEST_F(ShotFeedbackTest, ARunIsNamedFromItsThirdHitAndAMissEndsIt) {
    eng::UiText& streak = *feedback().streakText.get();
    const struct {
        float aboveCentre; // a hit, or a miss off the field (NAN)
        int points;
        int run;
        const char* shown; // nullptr: hidden
    } shots[] = {
        {0, 50, 1, nullptr},    {0, 50, 2, nullptr},       {0, 50, 3, "3 in a row"},  {0.325f, 40, 4, "4 in a row"},
        {NAN, 0, 0, nullptr},   {-1.075f, 10, 1, nullptr}, {-1.075f, 10, 2, nullptr}, {-1.075f, 10, 3, "3 in a row"},
        {1.25f, 0, 0, nullptr},
    };
    for (const auto& shot : shots) {
        SCOPED_TRACE(testing::Message() << "run of " << shot.run);
        const int before = score();
        if (std::isnan(shot.aboveCentre))
            missOffScreen();
        else
            shootAt(shot.aboveCentre);
        EXPECT_EQ(score() - before, shot.points) << "the run gives no points of its own";
        EXPECT_EQ(feedback().streak(), shot.run);
        EXPECT_EQ(streak.object().activeSelf(), shot.shown != nullptr);
        if (shot.shown) {
            EXPECT_EQ(streak.text(), shot.shown);
        }
    }
}

// A miss off the field shows "Miss" by where the arrow left it, wholly on screen, for a
// moment: a slack shot that drops out of the field's foot, and a full draw that flies out by
// the right edge (the target moved out of its way).
TEST_F(ShotFeedbackTest, AMissShowsItsCueWhereTheArrowLeftTheField) {
    engine.store().setInt(game::key::kVolume, 1); // sound on
    const eng::Screen& screen = engine.screen();
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    for (const bool pastTheTarget : {false, true}) {
        SCOPED_TRACE(pastTheTarget ? "out by the right edge" : "out by the foot");
        if (pastTheTarget) {
            named("Target").setActive(false);
            pullAndRelease(pullPoint(2, kFullPull));
            untilShotEnds();
        } else {
            missOffScreen();
        }
        eng::SceneObject* cue = engine.find(game::name::kMissText);
        ASSERT_NE(cue, nullptr);
        EXPECT_TRUE(playing(engine, "miss")) << "with its own sound";
        EXPECT_EQ(cue->getComponentInChildren<eng::UiText>()->text(), "Miss");
        frames(50); // risen to its highest
        const eng::Rect r = cue->findChild("Words")->getComponent<eng::UiRect>()->screenRect();
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.width, w);
        EXPECT_LE(r.y + r.height, h);
        if (pastTheTarget) {
            EXPECT_GT(r.x + r.width / 2, w * 3 / 4);
        } else {
            EXPECT_LT(r.y + r.height / 2, h / 3);
            EXPECT_LT(r.x + r.width / 2, w * 3 / 4);
        }
        frames(10);
        EXPECT_EQ(engine.find(game::name::kMissText), nullptr) << "gone within a second";
    }
}

TEST_F(ShotFeedbackTest, ReducedMotionStopsTheBurstsFlashesAndStarsButNotThePopup) {
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        engine.store().setInt(game::key::kReducedMotion, reduced ? 1 : 0);
        shootAndStrike(0);
        EXPECT_EQ(engine.find("HitBurst") != nullptr, !reduced);
        EXPECT_EQ(engine.find("RingFlash") != nullptr, !reduced);
        EXPECT_EQ(engine.find("BullseyeStar") != nullptr, !reduced);
        EXPECT_NE(engine.find("ScoreUpEffect"), nullptr);
        untilShotEnds();
    }
}

// A game whose player had a best score already: its last arrow scores 40 and ends it.
class BestScoreTest : public ::testing::Test, protected FixtureEngine, public GamePlayer {
protected:
    BestScoreTest() : GamePlayer(engine) {
        eng::Log::setStderrEnabled(false);
        scenes::registerScenes(engine);
    }
    eng::LogCapture log;
    void startWithBest(int best) {
        engine.store().setInt(game::key::kVolume, 1); // sound on
        engine.store().setInt(game::key::kBestScore, best);
        engine.loadScene(game::kGameScene);
        frames(1);
    }
    std::string bestShown() { return named(game::name::kBestText).getComponent<eng::UiText>()->text(); }
};

TEST(BestScore, ANewBestIsOnlyAScoreAboveTheBestTheGameBeganWith) {
    for (const int best : {39, 40, 41}) {
        SCOPED_TRACE(best);
        eng::Engine engine;
        game::Context& game = game::context(engine);
        engine.store().setInt(game::key::kBestScore, best);
        game.playerData = game.loadPlayerData();
        game.resetCounters();
        game.setCurrentScore(40);
        game.saveNewScore();
        EXPECT_EQ(game.beatBest(), best < 40);
        // A revived game saves again at its end: its own first save is no best to beat.
        game.saveNewScore();
        EXPECT_EQ(game.beatBest(), best < 40);
        EXPECT_EQ(engine.store().getInt(game::key::kGamesPlayed), 1) << "one game, counted once";
    }
}

TEST_F(BestScoreTest, ThePanelSaysNewBestExactlyWhenTheBestIsBeatenAndTheNextGameShowsIt) {
    struct Case {
        int best;
        bool newBest;
    };
    for (const Case c : {Case{39, true}, Case{40, false}, Case{41, false}}) {
        SCOPED_TRACE(c.best);
        startWithBest(c.best);
        EXPECT_EQ(bestShown(), "Best: " + std::to_string(c.best));
        game::context(engine).setNumberOfArrows(1);
        shootAt(0.325f);
        ASSERT_EQ(score(), 40);
        frames(2);
        ASSERT_NE(engine.find("ScorePanel"), nullptr) << "the last arrow ended the game";
        EXPECT_EQ(engine.find(game::name::kNewBestText) != nullptr, c.newBest);
        EXPECT_EQ(playing(engine, "new_best"), c.newBest) << "its own sound";
        if (c.newBest) {
            EXPECT_EQ(named(game::name::kNewBestText).getComponent<eng::UiText>()->text(), "New best!");
        }
        // Retry: the next game's play screen shows the best kept.
        manager().retry();
        frames(60);
        EXPECT_EQ(bestShown(), "Best: " + std::to_string(std::max(c.best, 40)));
        EXPECT_EQ(engine.store().getInt(game::key::kGamesPlayed), 1);
        engine.store().setInt(game::key::kGamesPlayed, 0);
    }
}

} // namespace
} // namespace testing_game
