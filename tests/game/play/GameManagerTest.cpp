// SPDX-License-Identifier: MIT
// The end of a shot as the game flow judges it: lives, the game's end with the revive offer
// or the score panel, the records, the revive, and the panels' sequences.
#include "game/Context.h"
#include "tests/game/GameFixture.h"

#include <cmath>
#include <string_view>

#include "engine/store/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiImage.h"
#include "game/screens/Ads.h"

namespace testing_game {
namespace {

struct ShotEnd {
    const char* label;
    int livesBefore;
    int arrowsAfter;
    bool ringHit;
    int livesAfter;
    bool gameOver;
    bool reviveOffer;
};

class GameFlowDecision : public GameFixture, public ::testing::WithParamInterface<ShotEnd> {};

TEST_P(GameFlowDecision, JudgesTheShot) {
    const ShotEnd c = GetParam();
    game::context(engine).lifeCount = c.livesBefore;
    game::context(engine).setCurrentScore(70);
    game::context(engine).setNumberOfArrows(c.arrowsAfter);
    game::context(engine).arrowCollided = c.ringHit;

    manager().checkArrowsNumber();
    frames(1);

    EXPECT_EQ(game::context(engine).lifeCount, c.livesAfter);
    // A game that ends saves its score and hides the target, the bow and the HUD at once.
    EXPECT_EQ(engine.store().getInt("previousScore"), c.gameOver ? 70 : 0);
    for (const char* hud : {"Target", "Bow", "MenuButton", "ArrowsText", "ScoreText", "Life1", "Life2", "Life3"})
        EXPECT_EQ(engine.find(hud) == nullptr, c.gameOver) << hud;
    EXPECT_EQ(log.contains("asdfghjkl"), c.reviveOffer);
    EXPECT_EQ(engine.find("ScorePanel") != nullptr, c.gameOver && !c.reviveOffer);
}

INSTANTIATE_TEST_SUITE_P(Table, GameFlowDecision,
                         // Each edge from both sides: the last life (2 and 1 before the shot), the last arrow (1 and
                         // 0 after it), and the two together.
                         ::testing::Values(ShotEnd{"HitPlaysOn", 3, 5, true, 3, false, false},
                                           ShotEnd{"MissCostsALife", 3, 5, false, 2, false, false},
                                           ShotEnd{"SecondLastLifeMissPlaysOn", 2, 1, false, 1, false, false},
                                           ShotEnd{"ThirdMissOffersRevive", 1, 5, false, 0, true, true},
                                           ShotEnd{"ThirdMissWithOneArrowLeftOffersRevive", 1, 1, false, 0, true, true},
                                           ShotEnd{"HitWithOneArrowLeftPlaysOn", 1, 1, true, 1, false, false},
                                           ShotEnd{"LastArrowHitEnds", 2, 0, true, 2, true, false},
                                           ShotEnd{"LastArrowHitOnTheLastLifeEnds", 1, 0, true, 1, true, false},
                                           ShotEnd{"LastArrowLastLifeMissShowsScore", 1, 0, false, 0, true, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(GameFixture, LivesAreLostFromTheThirdImageTowardsTheFirst) {
    game::GameManager& gm = manager();
    auto sprite = [&](const char* life) { return named(life).getComponent<eng::UiImage>()->sprite; };
    gm.checkArrowsNumber(); // ArrowCollided is false: a miss
    EXPECT_EQ(sprite("Life3"), gm.inactiveLifeSprite);
    EXPECT_EQ(sprite("Life2"), gm.activeSprite);
    gm.checkArrowsNumber();
    EXPECT_EQ(sprite("Life2"), gm.inactiveLifeSprite);
    EXPECT_EQ(sprite("Life1"), gm.activeSprite);
    EXPECT_TRUE(log.contains("Number of count+1"));
}

TEST_F(GameFixture, FiveLivesGreyNothingUntilTheThirdImage) {
    manager().totalLifesCount = 5;
    engine.loadScene(game::kGameScene);
    frames(1);
    // The reloaded scene's manager starts from its scene value, so set it on the new one.
    manager().totalLifesCount = 5;
    game::context(engine).lifeCount = 5;
    auto lost = [&](const char* life) {
        return named(life).getComponent<eng::UiImage>()->sprite == manager().inactiveLifeSprite;
    };
    manager().checkArrowsNumber();
    manager().checkArrowsNumber();
    EXPECT_FALSE(lost("Life1") || lost("Life2") || lost("Life3"));
    manager().checkArrowsNumber();
    EXPECT_TRUE(lost("Life3"));
}

TEST_F(GameFixture, RecordsKeepTheBestAndAlwaysTheLast) {
    struct Case {
        int best, score, bestAfter;
    };
    for (Case c : {Case{100, 150, 150}, Case{100, 100, 100}, Case{100, 40, 100}}) {
        engine.store().setInt("bestScore", c.best);
        game::context(engine).playerData = game::context(engine).loadPlayerData();
        game::context(engine).setCurrentScore(c.score);
        game::context(engine).saveNewScore();
        EXPECT_EQ(engine.store().getInt("bestScore"), c.bestAfter);
        EXPECT_EQ(engine.store().getInt("previousScore"), c.score);
    }
}

TEST_F(GameFixture, GameEndWithoutRecordsLogsAndGoesOn) {
    game::context(engine).playerData.reset();
    game::context(engine).savePlayerData();
    EXPECT_TRUE(log.contains("Null Data"));
    game::context(engine).setNumberOfArrows(0);
    game::context(engine).arrowCollided = true;
    manager().checkArrowsNumber();
    frames(1);
    EXPECT_FALSE(engine.store().hasKey("previousScore"));
    EXPECT_NE(engine.find("ScorePanel"), nullptr);
}

TEST_F(GameFixture, RevivedGameHasOneLifeTwoMoreArrowsAndAnArrowOnTheBow) {
    // The rewarded video the offer will show has loaded.
    for (int i = 0; i < 300 && !log.contains("HandlerewardedAdLoaded event received"); ++i) frames(1);
    // The last life is lost on a shot stuck in the target: no next arrow is made before the end.
    pullAndRelease(pullPoint(10, 0.8f));
    game::context(engine).lifeCount = 1;
    game::context(engine).setCurrentScore(90);
    eng::Contact c;
    c.tag = "TargetCollider";
    c.name = "TargetCollider";
    c.points = {{5, 0}};
    bow().arrowComponent->object().getComponentInChildren<game::ArrowHead>()->onContact(c);
    frames(2);
    ASSERT_EQ(game::context(engine).lifeCount, 0);
    EXPECT_EQ(engine.find("Arrow"), nullptr) << "the stuck arrow goes when no life is left";

    ASSERT_EQ(game::context(engine).numberOfArrows(), 9);

    // The player takes the offer and watches the rewarded video to its end (it loaded a second
    // after the scene began, and plays three).
    named("WatchNow").getComponent<eng::Button>()->click();
    for (int i = 0; i < 600 && game::context(engine).lifeCount == 0; ++i) frames(1);
    frames(1);

    ASSERT_EQ(game::context(engine).lifeCount, 1) << "the reward gives one life";
    EXPECT_EQ(game::context(engine).numberOfArrows(), 11) << "and two more arrows";
    EXPECT_EQ(game::context(engine).currentScore(), 90);
    EXPECT_EQ(engine.store().getInt("ReviveGame"), 0);
    EXPECT_NE(engine.find("Life1"), nullptr);
    EXPECT_EQ(engine.find("Life2"), nullptr);
    EXPECT_EQ(engine.find("Life3"), nullptr);
    EXPECT_EQ(named("Life1").getComponent<eng::UiImage>()->sprite, manager().activeSprite);
    EXPECT_NE(engine.find("Target"), nullptr);
    EXPECT_NE(arrowOnBow(), nullptr) << "a revived game must be able to shoot";

    // A miss after the revive offers it again.
    game::context(engine).arrowCollided = false;
    manager().checkArrowsNumber();
    EXPECT_EQ(log.count("asdfghjkl"), 2u);
}

// Retry reloads the game half a second after its click, the menu leaves for the start page
// after 0.2 s: the scene is left in the frame after the wait, at 60 frames a second and at 30.
TEST_F(GameFixture, RetryAndMenuLeaveTheSceneAfterTheirWaitAtEitherFrameRate) {
    const struct {
        const char* control;
        float dt;
        int framesToLeave;
    } cases[] = {{"Retry", 1 / 60.0f, 31}, {"Retry", 1 / 30.0f, 16}, {"Menu", 1 / 60.0f, 13}, {"Menu", 1 / 30.0f, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.control << " at " << std::lround(1 / c.dt) << " frames a second");
        engine.loadScene(game::kGameScene);
        frames(1, c.dt);
        eng::Handle<eng::SceneObject> oldBow(&named("Bow"));
        if (std::string_view(c.control) == "Retry")
            manager().retry();
        else
            manager().menu();
        frames(c.framesToLeave - 1, c.dt);
        EXPECT_TRUE(oldBow);
        frames(1, c.dt);
        EXPECT_FALSE(oldBow);
    }
}

// The score panel's menu and retry controls close it half a second after their click: in the
// 30th frame at 60 frames a second, the 15th at 30.
TEST_F(GameFixture, TheScorePanelsControlsCloseItAfterHalfASecondAtEitherFrameRate) {
    for (auto [dt, framesToClose] : {std::pair{1 / 60.0f, 30}, std::pair{1 / 30.0f, 15}})
        for (void (game::Ads::*control)() : {&game::Ads::exitScoreMenu, &game::Ads::exitScoreRetry}) {
            SCOPED_TRACE(testing::Message() << framesToClose << " frames");
            manager().showGameOver();
            frames(1, dt);
            ASSERT_NE(engine.find("ScorePanel"), nullptr);
            (game::context(engine).ads.get()->*control)();
            frames(framesToClose - 1, dt);
            EXPECT_NE(engine.find("ScorePanel"), nullptr);
            frames(1, dt);
            EXPECT_EQ(engine.find("ScorePanel"), nullptr);
        }
}

TEST_F(GameFixture, RetryReloadsTheGameAndItsLinks) {
    manager().retry();
    frames(31);
    ASSERT_TRUE(game::context(engine).gameManager);
    EXPECT_EQ(engine.scene().buildIndex(), game::kGameScene);
    EXPECT_EQ(game::context(engine).gameManager->object().scene(), &engine.scene());
    EXPECT_EQ(&game::context(engine).bowController->object(), &named("Bow"));
    EXPECT_EQ(&game::context(engine).target->object(), &named("Target"));
    EXPECT_EQ(game::context(engine).numberOfArrows(), 10);
    EXPECT_EQ(named("ArrowsText").getComponent<eng::UiText>()->text(), "Arrows : 10");
}

TEST_F(GameFixture, MenuMarksTheReturnAndAsksForTheStartPage) {
    manager().menu();
    EXPECT_EQ(engine.store().getInt("CameFromGamePlayTarvix"), 1);
    frames(13);
    EXPECT_EQ(engine.scene().buildIndex(), 0);
}

TEST_F(GameFixture, BackKeyClosesTheRateUsPanelOverTheScorePanel) {
    manager().showGameOver();
    manager().showRateUs();
    frames(1);
    ASSERT_NE(engine.find("RateUsPanel"), nullptr);
    eng::InputEvent back;
    back.kind = eng::InputEvent::Kind::BackDown;
    engine.queueInput(back);
    frames(1);
    EXPECT_EQ(engine.find("RateUsPanel"), nullptr);
    EXPECT_NE(engine.find("ScorePanel"), nullptr);
}

} // namespace
} // namespace testing_game
