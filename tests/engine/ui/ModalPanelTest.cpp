// SPDX-License-Identifier: MIT
// An open modal panel keeps its canvas's presses and focus inside itself (and inside the open
// panels beneath it that it keeps), and answers the back key before its canvas does.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ModalPanel.h"
#include "engine/ui/UiRect.h"

namespace {

using eng::InputEvent;
using eng::Vec2;

// Reads the back key after the canvas's input step, as the game's screens do.
class BackReader : public eng::ComponentOf<BackReader> {
public:
    int downs = 0, ups = 0;
    void onFrame() override {
        downs += engine().input().backDown();
        ups += engine().input().backUp();
    }
};

// A menu button in the middle, and two panels drawn over it, each with a button off to a side:
// "lower" a plain modal panel, "upper" one that keeps the open panels beneath it.
struct Panels {
    eng::Engine engine;
    eng::Canvas* canvas = nullptr;
    eng::Button *menu = nullptr, *lowerButton = nullptr, *upperButton = nullptr;
    eng::ModalPanel *lower = nullptr, *upper = nullptr;
    BackReader* reader = nullptr;
    int menuClicks = 0;

    Panels() {
        engine.screen().width = 1920;
        engine.screen().height = 1080;
        auto& root = engine.createObject("UICanvas");
        canvas = &root.addComponent<eng::Canvas>();
        menu = &addButton(root, {0, 0});
        menu->addListener([this] { ++menuClicks; });
        lower = &addPanel(root, {-600, 0}, lowerButton);
        upper = &addPanel(root, {600, 0}, upperButton);
        upper->keepsPanelsBeneath = true;
        reader = &engine.createObject("Reader").addComponent<BackReader>();
        engine.runFrame(1 / 60.f);
    }
    eng::Button& addButton(eng::SceneObject& parent, Vec2 position) {
        auto& o = engine.createObject("button", &parent);
        auto& rect = o.addComponent<eng::UiRect>();
        rect.anchoredPosition = position;
        rect.sizeDelta = {200, 100};
        return o.addComponent<eng::Button>();
    }
    eng::ModalPanel& addPanel(eng::SceneObject& root, Vec2 buttonAt, eng::Button*& button) {
        auto& o = engine.createObject("panel", &root);
        button = &addButton(o, buttonAt);
        o.setActive(false);
        return o.addComponent<eng::ModalPanel>();
    }
    void click(Vec2 p) {
        engine.queueInput({InputEvent::Kind::MouseDown, p});
        engine.runFrame(1 / 60.f);
        engine.queueInput({InputEvent::Kind::MouseUp, p});
        engine.runFrame(1 / 60.f);
    }
    void back() {
        InputEvent e;
        e.kind = InputEvent::Kind::BackDown;
        engine.queueInput(e);
        engine.runFrame(1 / 60.f);
        e.kind = InputEvent::Kind::BackUp;
        engine.queueInput(e);
        engine.runFrame(1 / 60.f);
    }
};

TEST(ModalPanel, OnlyTheOpenPanelsControlsCanBePressedOrFocused) {
    const Vec2 middle{960, 540};
    const struct {
        const char* name;
        bool lowerOpen, upperOpen;
        std::vector<int> reachable; // 0 menu, 1 lower's button, 2 upper's
    } cases[] = {
        {"no panel", false, false, {0}},
        {"a plain panel", true, false, {1}},
        {"a panel keeping none beneath", false, true, {2}},
        {"a panel keeping the one beneath", true, true, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Panels p;
        p.lower->object().setActive(c.lowerOpen);
        p.upper->object().setActive(c.upperOpen);
        eng::Button* all[] = {p.menu, p.lowerButton, p.upperButton};
        std::vector<eng::Button*> expected;
        for (int i : c.reachable) expected.push_back(all[i]);
        EXPECT_EQ(p.canvas->focusOrder(), expected) << "Tab walks only these";
        p.click(middle);
        EXPECT_EQ(p.menuClicks, c.reachable == std::vector<int>{0} ? 1 : 0) << "a press beside the panel";
        EXPECT_EQ(p.canvas->buttonAt(middle), c.reachable == std::vector<int>{0} ? p.menu : nullptr);
    }
}

TEST(ModalPanel, TheTopPanelAnswersTheBackKeyFirstAndTakesItsRelease) {
    Panels p;
    int panelAnswers = 0, canvasAnswers = 0;
    p.canvas->onBack = [&] { ++canvasAnswers; };
    p.lower->onBack = [&] {
        ++panelAnswers;
        p.lower->object().setActive(false); // a panel's answer closes it
    };
    p.lower->object().setActive(true);
    p.back();
    EXPECT_EQ(panelAnswers, 1);
    EXPECT_EQ(canvasAnswers, 0);
    EXPECT_EQ(p.reader->downs + p.reader->ups, 0) << "neither the press nor the release goes on";
    p.back();
    EXPECT_EQ(canvasAnswers, 1) << "with the panel closed, the canvas answers";
    EXPECT_EQ(p.reader->downs + p.reader->ups, 0);

    // A panel without an answer leaves the key to the game, and the canvas does not answer.
    p.upper->object().setActive(true);
    p.back();
    EXPECT_EQ(canvasAnswers, 1);
    EXPECT_EQ(p.reader->downs, 1);
    EXPECT_EQ(p.reader->ups, 1);
}

} // namespace
