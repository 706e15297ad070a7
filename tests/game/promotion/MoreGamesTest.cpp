// SPDX-License-Identifier: MIT
// The more-games panel's controller and the grid's cell fitting: the back key's swap of menu
// and panel on the start page (and nowhere else), the ways back and out, and the cell size
// the grid's rectangle gives.
#include "tests/game/promotion/PromotionFixture.h"

#include <algorithm>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiRect.h"
#include "game/promotion/UIFlexibleGridController.h"

namespace testing_promotion {
namespace {

void backKey(PromotionGame& g) {
    g.engine.queueInput({eng::InputEvent::Kind::BackDown, {}});
    g.frames(1);
    g.engine.queueInput({eng::InputEvent::Kind::BackUp, {}});
    g.frames(1);
}

eng::SceneObject& exitPanel(PromotionGame& g) { return *g.engine.find("MenuCanvas")->findChild("ExitPanel"); }

TEST(MoreGames, TheBackKeyBringsThePanelUpAfterATenthOfASecondAndTheMenuBackAtOnce) {
    PromotionGame g(false);
    backKey(g);
    EXPECT_TRUE(g.menu().activeSelf()) << "the swap waits 0.1 s";
    EXPECT_TRUE(exitPanel(g).activeSelf()) << "the press asks whether to leave";
    g.frames(5); // 0.083 s after the release
    EXPECT_TRUE(g.menu().activeSelf());
    g.frames(2);
    EXPECT_FALSE(g.menu().activeSelf());
    EXPECT_TRUE(g.panel().activeSelf());
    EXPECT_TRUE(g.loading().activeSelf()) << "offline with nothing cached";

    backKey(g);
    EXPECT_TRUE(g.menu().activeSelf());
    EXPECT_FALSE(g.panel().activeSelf());
    EXPECT_FALSE(exitPanel(g).activeSelf());
}

// However the panel was reached, at most two presses of the back key bring the plain menu
// back: one from the "before you go" screen, two from the panel the control opened.
TEST(MoreGames, AtMostTwoPressesOfTheBackKeyReturnToTheMenu) {
    const struct {
        const char* name;
        bool byControl; // opened with the more-games control, else with the back key
        int presses;
    } cases[] = {{"opened by the back key", false, 1}, {"opened by the more-games control", true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PromotionGame g(false);
        if (c.byControl) {
            g.engine.find("MoreGamesButton")->getComponent<eng::Button>()->click();
            g.frames(1);
        } else {
            backKey(g);
            g.frames(10);
        }
        ASSERT_TRUE(g.panel().activeSelf());
        const auto plainMenu = [&] {
            return g.menu().activeSelf() && !g.panel().activeSelf() && !exitPanel(g).activeSelf();
        };
        int presses = 0;
        while (presses < 3 && !plainMenu()) {
            backKey(g);
            g.frames(10);
            ++presses;
        }
        EXPECT_EQ(presses, c.presses);
        EXPECT_TRUE(g.menu().activeSelf());
        EXPECT_FALSE(g.panel().activeSelf());
        EXPECT_FALSE(exitPanel(g).activeSelf());
    }
}

TEST(MoreGames, BackReturnsToTheMenuAndExitEndsTheApp) {
    PromotionGame g(false);
    g.open(1);
    g.engine.find("MoreOkButton")->getComponent<eng::Button>()->click();
    g.frames(1);
    EXPECT_TRUE(g.menu().activeSelf());
    EXPECT_FALSE(g.panel().activeSelf());
    EXPECT_FALSE(g.engine.quitRequested());
    g.open(1);
    g.engine.find("MoreCloseButton")->getComponent<eng::Button>()->click();
    EXPECT_TRUE(g.engine.quitRequested());
}

// On any scene but the start page the controller leaves the back key alone.
TEST(MoreGames, TheBackKeyOnAnotherSceneSwapsNothing) {
    eng::Engine engine;
    engine.registerScene(5, "Elsewhere", [](eng::Engine& e) {
        eng::SceneObject& canvas = eng::ui::canvas(e, "Canvas");
        eng::SceneObject& menu = eng::ui::child(e, canvas, "Menu");
        eng::SceneObject& more = eng::ui::child(e, canvas, "More");
        more.setActive(false);
        auto& controller = canvas.addComponent<game::More_Games>();
        controller.menuPanel = &menu;
        controller.moreGamesPanel = &more;
    });
    engine.loadScene(5);
    engine.runFrame(kFrame);
    engine.queueInput({eng::InputEvent::Kind::BackDown, {}});
    engine.runFrame(kFrame);
    engine.queueInput({eng::InputEvent::Kind::BackUp, {}});
    for (int i = 0; i < 20; ++i) engine.runFrame(kFrame);
    EXPECT_NE(engine.find("Menu"), nullptr);
    EXPECT_EQ(engine.find("More"), nullptr);
}

// The cell fitted to the grid's rectangle: from the height shared by the constraint count,
// h / 1.25 wide and h - 13 high, 10 apart.
TEST(UIFlexibleGridController, FitsTheCellsToTheRectangleOnce) {
    using Constraint = eng::GridLayout::Constraint;
    const struct {
        const char* name;
        eng::Vec2 size;
        Constraint constraint;
        int count;
        bool keepAspectRatio, keepSpacingZero;
        eng::Vec2 cell; // as set in the scene ({100, 100}) when nothing is fitted
        const char* logged;
    } cases[] = {
        {"three columns", {600, 900}, Constraint::FixedColumnCount, 3, false, true, {240, 287}, nullptr},
        {"one row", {1440, 300}, Constraint::FixedRowCount, 1, false, true, {240, 287}, nullptr},
        {"cut to whole numbers", {500, 1000}, Constraint::FixedRowCount, 3, false, false, {266.4f, 320}, nullptr},
        {"kept fractional", {500, 1000}, Constraint::FixedRowCount, 3, false, true, {266.6667f, 320.3333f}, nullptr},
        // h follows from w = 500/2 and the rectangle's own aspect 0.5.
        {"height from the aspect", {500, 1000}, Constraint::FixedColumnCount, 2, true, true, {100, 112}, nullptr},
        {"flexible: left alone", {600, 900}, Constraint::Flexible, 3, false, true, {100, 100}, "can be removed"},
        {"no width",
         {0, 900},
         Constraint::FixedColumnCount,
         3,
         false,
         true,
         {100, 100},
         "Invalid width (0) or height (300) at Canvas/Content"},
        {"no height",
         {600, 0},
         Constraint::FixedRowCount,
         2,
         false,
         true,
         {100, 100},
         "Invalid width (300) or height (0) at Canvas/Content"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::LogCapture log;
        eng::Engine engine;
        eng::SceneObject& canvas = eng::ui::canvas(engine, "Canvas");
        eng::SceneObject& content = eng::ui::child(engine, canvas, "Content");
        auto& rect = eng::ui::rect(content, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, c.size);
        auto& grid = content.addComponent<eng::GridLayout>();
        grid.constraint = c.constraint;
        grid.constraintCount = c.count;
        auto& fit = content.addComponent<game::UIFlexibleGridController>();
        fit.rt = &rect;
        fit.glg = &grid;
        fit.keepAspectRatio = c.keepAspectRatio;
        fit.keepSpacingZero = c.keepSpacingZero;
        engine.runFrame(kFrame);
        EXPECT_NEAR(grid.cellSize.x, c.cell.x, 1e-3f);
        EXPECT_NEAR(grid.cellSize.y, c.cell.y, 1e-3f);
        if (c.logged) {
            EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [&](const std::string& l) {
                return l.find(c.logged) != std::string::npos;
            })) << (log.lines.empty() ? "" : log.lines.back());
        } else {
            EXPECT_EQ(grid.spacing.x, 10);
        }

        // Fitted once: a later change of the rectangle does not refit.
        rect.sizeDelta = {c.size.x * 2, c.size.y * 2};
        engine.runFrame(kFrame);
        EXPECT_NEAR(grid.cellSize.x, c.cell.x, 1e-3f);
    }
}

} // namespace
} // namespace testing_promotion
