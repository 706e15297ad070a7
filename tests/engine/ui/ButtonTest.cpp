// SPDX-License-Identifier: MIT
// Presses on a canvas click the topmost active, interactable button under both the
// press and the release.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"

namespace {

using eng::InputEvent;
using eng::TouchPhase;
using eng::Vec2;

struct TwoButtons {
    eng::Engine engine;
    eng::Button* under = nullptr;
    eng::Button* over = nullptr; // later in the tree, so drawn on top
    int underClicks = 0, overClicks = 0;

    TwoButtons() {
        engine.screen().width = 1920;
        engine.screen().height = 1080;
        auto& root = engine.createObject("UICanvas");
        root.addComponent<eng::Canvas>();
        under = &addButton(root, {0, 0}, underClicks); // x 860..1060
        over = &addButton(root, {150, 0}, overClicks); // x 1010..1210
    }
    eng::Button& addButton(eng::SceneObject& root, Vec2 position, int& clicks) {
        auto& o = engine.createObject("button", &root);
        auto& rect = o.addComponent<eng::UiRect>();
        rect.anchoredPosition = position;
        rect.sizeDelta = {200, 100};
        auto& b = o.addComponent<eng::Button>();
        b.addListener([&clicks] { ++clicks; });
        return b;
    }
    void press(Vec2 down, Vec2 up, bool touch) {
        if (touch) {
            engine.queueInput({InputEvent::Kind::Touch, down, 3, TouchPhase::Began});
            engine.runFrame(1 / 60.f);
            engine.queueInput({InputEvent::Kind::Touch, up, 3, TouchPhase::Ended});
        } else {
            engine.queueInput({InputEvent::Kind::MouseDown, down});
            engine.runFrame(1 / 60.f);
            engine.queueInput({InputEvent::Kind::MouseUp, up});
        }
        engine.runFrame(1 / 60.f);
    }
};

// A click is counted only if the press and the release land on the same button. An inactive or
// non-interactable top button lets both through to the one below, hence the expected 1, 0 in those
// two rows.
TEST(Button, ClickNeedsPressAndReleaseOnTheTopmostLiveButton) {
    // At y 540 the point x 900 lies in 860..1060 but left of 1010, so only the lower button is
    // there; x 1030 lies in both ranges.
    const Vec2 underOnly{900, 540}, both{1030, 540}, outside{100, 100};
    struct Case {
        const char* name;
        bool overActive, overInteractable, touch;
        Vec2 down, up;
        int underClicks, overClicks;
    };
    const Case cases[] = {
        {"press and release inside", true, true, false, underOnly, underOnly, 1, 0},
        {"topmost wins", true, true, false, both, both, 0, 1},
        {"released outside", true, true, false, underOnly, outside, 0, 0},
        {"pressed outside", true, true, false, outside, underOnly, 0, 0},
        {"top one inactive", false, true, false, both, both, 1, 0},
        {"top one not interactable", true, false, false, both, both, 1, 0},
        {"touch", true, true, true, both, both, 0, 1},
        {"touch released outside", true, true, true, both, outside, 0, 0},
    };
    for (const auto& c : cases) {
        // A fresh scene per case, so the counters start at zero and no held press or switched-off
        // button carries over.
        TwoButtons ui;
        ui.engine.screen().touchPlatform = c.touch;
        ui.over->object().setActive(c.overActive);
        ui.over->interactable = c.overInteractable;
        ui.press(c.down, c.up, c.touch);
        EXPECT_EQ(ui.underClicks, c.underClicks) << c.name;
        EXPECT_EQ(ui.overClicks, c.overClicks) << c.name;
    }
}

// The canvas keeps its buttons between changes to the scene: one made, moved under a nested
// canvas or removed since the last look is seen at the next.
TEST(Button, TheButtonUnderAPointFollowsChangesToTheTree) {
    const Vec2 both{1030, 540};
    TwoButtons ui;
    const eng::Canvas& canvas = *ui.engine.find("UICanvas")->getComponent<eng::Canvas>();
    // This first look comes before the tree changes, so the canvas already has a button list that
    // the later steps must make out of date.
    EXPECT_EQ(canvas.buttonAt(both), ui.over);

    int topClicks = 0;
    // Offset 100 covers x 960..1160, so the new button also contains x 1030 and, being added last,
    // wins there. No frame runs before the check: the lookup itself has to notice the change.
    eng::Button& top = ui.addButton(*ui.engine.find("UICanvas"), {100, 0}, topClicks);
    EXPECT_EQ(canvas.buttonAt(both), &top);

    auto& nested = ui.engine.createObject("Popup", ui.engine.find("UICanvas"));
    nested.addComponent<eng::Canvas>();
    // Buttons under a nested canvas are not reported by the outer one, so the point falls back to
    // the second button although the moved one still exists. Moving it back makes it the last
    // child again, and so the topmost.
    top.object().setParent(&nested);
    EXPECT_EQ(canvas.buttonAt(both), ui.over);
    top.object().setParent(ui.engine.find("UICanvas"));
    EXPECT_EQ(canvas.buttonAt(both), &top);

    ui.engine.remove(top.object());
    // The removal is checked after a frame has run. From here on the reference top must not be
    // used.
    ui.engine.runFrame(1 / 60.f);
    EXPECT_EQ(canvas.buttonAt(both), ui.over);
}

TEST(Button, PressAndReleaseInOneFrameClicksOnce) {
    TwoButtons ui;
    ui.engine.queueInput({InputEvent::Kind::MouseDown, {900, 540}});
    ui.engine.queueInput({InputEvent::Kind::MouseUp, {900, 540}});
    ui.engine.runFrame(1 / 60.f);
    // The second frame has no input; it would show a click that was counted again from a press
    // left open.
    ui.engine.runFrame(1 / 60.f);
    EXPECT_EQ(ui.underClicks, 1);
}

} // namespace

namespace {

// A button looks hovered under the mouse (the topmost one only), pressed from the frame a press
// starts on it until it ends, wherever the pointer goes meanwhile; fingers bring no hover.
TEST(ButtonLooks, FollowTheMouseAndThePress) {
    using Look = eng::Button::Look;
    TwoButtons t;
    // Queues one mouse event and runs the frame that handles it, so look() can be read straight
    // afterwards.
    const auto step = [&](InputEvent::Kind kind, Vec2 at) {
        t.engine.queueInput({kind, at});
        t.engine.runFrame(1 / 60.f);
    };
    step(InputEvent::Kind::MouseMove, {900, 540});
    EXPECT_EQ(t.under->look(), Look::Hovered);
    EXPECT_EQ(t.over->look(), Look::Normal);
    step(InputEvent::Kind::MouseMove, {1030, 540}); // where both overlap: the top one
    EXPECT_EQ(t.under->look(), Look::Normal);
    EXPECT_EQ(t.over->look(), Look::Hovered);
    step(InputEvent::Kind::MouseDown, {1030, 540});
    EXPECT_EQ(t.over->look(), Look::Pressed) << "in the frame the press starts";
    step(InputEvent::Kind::MouseMove, {100, 100});
    EXPECT_EQ(t.over->look(), Look::Pressed) << "held down, off the button";
    // The release ends the press away from the button: the look goes back to normal and, as
    // checked below, no click is counted.
    step(InputEvent::Kind::MouseUp, {100, 100});
    EXPECT_EQ(t.over->look(), Look::Normal);
    EXPECT_EQ(t.overClicks, 0);

    // A still mouse: a button going away hands the hover on at once, one coming back under
    // it takes the hover within a few frames.
    step(InputEvent::Kind::MouseMove, {1030, 540});
    ASSERT_EQ(t.over->look(), Look::Hovered);
    t.over->object().setActive(false);
    t.engine.runFrame(1 / 60.f);
    EXPECT_EQ(t.under->look(), Look::Hovered);
    t.over->object().setActive(true);
    // Ten frames leave room for a hover that is refreshed only now and then while the mouse is
    // still; the exact delay is not fixed by this test.
    for (int i = 0; i < 10; ++i) t.engine.runFrame(1 / 60.f);
    EXPECT_EQ(t.over->look(), Look::Hovered);
    EXPECT_EQ(t.under->look(), Look::Normal);

    // Switched on in the middle of the test, so the same mouse move to x 900 that gave a hover at
    // the start now gives none, while a finger at that point still presses.
    t.engine.screen().touchPlatform = true;
    step(InputEvent::Kind::MouseMove, {900, 540});
    EXPECT_EQ(t.under->look(), Look::Normal) << "no hover on a touch screen";
    t.engine.queueInput({InputEvent::Kind::Touch, {900, 540}, 1, TouchPhase::Began});
    t.engine.runFrame(1 / 60.f);
    EXPECT_EQ(t.under->look(), Look::Pressed);
}

} // namespace

// ---- Keys walk the buttons ----

// Four buttons in a row: a plain one, a hidden one, one covered by the one after it, and that
// one. The keys reach only what a press at a button's middle would.
struct KeyedCanvas {
    eng::Engine engine;
    eng::Canvas* canvas = nullptr;
    std::vector<eng::Button*> buttons;
    // Parentheses matter here: they make four zeros, where braces would make the two elements 4
    // and 0. The indices match those of buttons.
    std::vector<int> clicks = std::vector<int>(4, 0);

    KeyedCanvas() {
        engine.screen().width = 1920;
        engine.screen().height = 1080;
        auto& root = engine.createObject("UICanvas");
        canvas = &root.addComponent<eng::Canvas>();
        // The centres fall at x 360, 660, 1260 and 1260, so the last button covers the third
        // completely. Only the first element spells out std::pair; the others take their type from
        // it.
        for (auto [i, x] : {std::pair{0, -600.0f}, {1, -300.0f}, {2, 300.0f}, {3, 300.0f}}) {
            auto& o = engine.createObject("b" + std::to_string(i), &root);
            auto& rect = o.addComponent<eng::UiRect>();
            rect.anchoredPosition = {x, 0};
            rect.sizeDelta = {200, 100};
            auto& b = o.addComponent<eng::Button>();
            // The listener captures this, so a KeyedCanvas must not be copied or moved once built.
            // The i = i form copies the structured binding into a variable of the lambda's own.
            b.addListener([this, i = i] { ++clicks[static_cast<std::size_t>(i)]; });
            buttons.push_back(&b);
        }
        buttons[1]->object().setActive(false);
        engine.runFrame(1 / 60.f);
    }
    // Presses and releases a key with a frame after each, so tapping the same key twice gives two
    // separate key presses.
    void tap(eng::Key key) {
        InputEvent down;
        down.kind = InputEvent::Kind::KeyDown;
        down.key = key;
        engine.queueInput(down);
        engine.runFrame(1 / 60.f);
        InputEvent up;
        up.kind = InputEvent::Kind::KeyUp;
        up.key = key;
        engine.queueInput(up);
        engine.runFrame(1 / 60.f);
    }
};

TEST(KeyFocus, WalksOnlyReachableButtonsAndReturnPressesTheFocusedOne) {
    KeyedCanvas k;
    EXPECT_EQ(k.canvas->focusOrder(), (std::vector<eng::Button*>{k.buttons[0], k.buttons[3]}));
    k.tap(eng::Key::Return);
    EXPECT_EQ(k.clicks, (std::vector<int>{0, 0, 0, 0})) << "no focus yet: Return presses nothing";
    const struct {
        eng::Key key;
        int focused; // index in buttons
    } walk[] = {{eng::Key::Tab, 0},   {eng::Key::Tab, 3},  {eng::Key::Tab, 0},
                {eng::Key::Right, 3}, {eng::Key::Left, 0}, {eng::Key::Right, 3}};
    for (const auto& step : walk) {
        k.tap(step.key);
        EXPECT_EQ(k.canvas->focused(), k.buttons[static_cast<std::size_t>(step.focused)]);
        const eng::Button* b = k.buttons[static_cast<std::size_t>(step.focused)];
        EXPECT_TRUE(b->showsFocus()) << "the focus is seen";
        EXPECT_EQ(b->look(), eng::Button::Look::Normal) << "and not as the mouse's hover";
        for (const eng::Button* other : k.buttons) EXPECT_EQ(other->showsFocus(), other == b);
    }
    k.tap(eng::Key::Return);
    EXPECT_EQ(k.clicks, (std::vector<int>{0, 0, 0, 1}));
}

TEST(KeyFocus, AHiddenFocusIsDroppedTheArrowsMayBeLeftToThePlayAndAModalCanvasTakesTheKeys) {
    KeyedCanvas k;
    k.tap(eng::Key::Tab);
    // The focused button is hidden between two taps, so Return has to check that the focus can
    // still be reached before pressing it.
    k.buttons[0]->object().setActive(false);
    k.tap(eng::Key::Return);
    EXPECT_EQ(k.clicks[0], 0) << "a hidden button is never pressed";
    EXPECT_EQ(k.canvas->focused(), nullptr);

    // Showing the button again does not give the focus back; the next Tab starts from the first
    // reachable button, which is again this one.
    k.buttons[0]->object().setActive(true);
    k.canvas->arrowKeysMoveFocus = false;
    k.tap(eng::Key::Down);
    EXPECT_EQ(k.canvas->focused(), nullptr) << "the arrows are the play's";
    k.tap(eng::Key::Tab);
    EXPECT_EQ(k.canvas->focused(), k.buttons[0]);

    // A picture over the whole screen drawn after the buttons (an open panel's shade) hides them.
    auto& shade = k.engine.createObject("Shade", &k.canvas->object());
    auto& shadeRect = shade.addComponent<eng::UiRect>();
    // Anchors at opposite corners stretch the shade over the canvas, and being the last child it
    // is hit before the buttons, so a press at their middles no longer reaches them.
    shadeRect.anchorMin = {0, 0};
    shadeRect.anchorMax = {1, 1};
    shade.addComponent<eng::UiImage>();
    EXPECT_TRUE(k.canvas->focusOrder().empty());
    shade.setActive(false);
    EXPECT_EQ(k.canvas->focusOrder().size(), 2u);

    // A modal canvas over it takes the keys.
    auto& over = k.engine.createObject("Modal");
    // Button 0 still has the focus of the first canvas at this point. If the modal canvas did not
    // take the keys, Return would click it, which the last check rules out.
    over.addComponent<eng::Canvas>().modal = true;
    auto& o = k.engine.createObject("ok", &over);
    o.addComponent<eng::UiRect>().sizeDelta = {200, 100};
    int okClicks = 0;
    o.addComponent<eng::Button>().addListener([&] { ++okClicks; });
    k.engine.runFrame(1 / 60.f);
    k.tap(eng::Key::Tab);
    k.tap(eng::Key::Return);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(k.clicks[0], 0);
}

namespace {

// A button under root with its middle at `at` and this size, in canvas units.
eng::Button& placedButton(eng::Engine& engine, eng::SceneObject& root, const char* name, eng::Vec2 at, eng::Vec2 size) {
    auto& o = engine.createObject(name, &root);
    auto& rect = o.addComponent<eng::UiRect>();
    rect.anchoredPosition = at;
    rect.sizeDelta = size;
    return o.addComponent<eng::Button>();
}

} // namespace

// Buttons made out of reading order: a row of three a little out of line, one below the row's
// middle, and a bottom row of two. Tab reads them row by row, left to right, and starts again
// at the top; the first step of any key lands on the one named first focus.
TEST(KeyFocus, TabReadsRowsTopToBottomLeftToRightAndTheFirstStepLandsOnTheFirstFocus) {
    eng::Engine engine;
    engine.screen().width = 1920;
    engine.screen().height = 1080;
    auto& root = engine.createObject("UICanvas");
    auto* canvas = &root.addComponent<eng::Canvas>();
    std::map<std::string, eng::Button*> by;
    // name, middle, size: made bottom row first, each row right to left.
    const struct {
        const char* name;
        float x, y, w, h;
    } made[] = {{"bottomRight", 400, -300, 200, 100}, {"bottomLeft", -400, -300, 200, 100},
                {"middle", 0, -80, 200, 100},         {"right", 400, 240, 200, 100},
                {"centre", 0, 200, 300, 300},         {"left", -400, 250, 200, 100}};
    for (const auto& m : made) by[m.name] = &placedButton(engine, root, m.name, {m.x, m.y}, {m.w, m.h});
    engine.runFrame(1 / 60.f);
    const auto names = [&] {
        std::vector<std::string> out;
        for (const eng::Button* b : canvas->focusOrder()) out.push_back(b->object().name());
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"left", "centre", "right", "middle", "bottomLeft", "bottomRight"}));

    const auto tap = [&](eng::Key key) {
        InputEvent e;
        e.kind = InputEvent::Kind::KeyDown;
        e.key = key;
        engine.queueInput(e);
        engine.runFrame(1 / 60.f);
        e.kind = InputEvent::Kind::KeyUp;
        engine.queueInput(e);
        engine.runFrame(1 / 60.f);
    };
    const struct {
        eng::Key key;
        const char* focused;
    } walk[] = {{eng::Key::Tab, "left"},   {eng::Key::Tab, "centre"},     {eng::Key::Tab, "right"},
                {eng::Key::Tab, "middle"}, {eng::Key::Tab, "bottomLeft"}, {eng::Key::Tab, "bottomRight"},
                {eng::Key::Tab, "left"}};
    for (const auto& step : walk) {
        tap(step.key);
        EXPECT_EQ(canvas->focused(), by[step.focused]) << "expected " << step.focused;
    }

    // A panel's first focus: the first step from no focus lands there, whichever key it is.
    for (eng::Key key : {eng::Key::Tab, eng::Key::Down, eng::Key::Up, eng::Key::Left, eng::Key::Right}) {
        eng::Engine e2;
        e2.screen().width = 1920;
        e2.screen().height = 1080;
        auto& r2 = e2.createObject("UICanvas");
        auto& c2 = r2.addComponent<eng::Canvas>();
        eng::Button* safe = nullptr;
        for (float x : {-300.0f, 0.0f, 300.0f}) {
            auto& o = e2.createObject("b", &r2);
            auto& rect = o.addComponent<eng::UiRect>();
            rect.anchoredPosition = {x, 0};
            rect.sizeDelta = {200, 100};
            auto& b = o.addComponent<eng::Button>();
            if (x == 300) safe = &b;
        }
        safe->firstFocus = true;
        e2.runFrame(1 / 60.f);
        InputEvent e;
        e.kind = InputEvent::Kind::KeyDown;
        e.key = key;
        e2.queueInput(e);
        e2.runFrame(1 / 60.f);
        EXPECT_EQ(c2.focused(), safe) << eng::keyName(key);
    }
}

// The arrow keys move to the nearest button that way: a row of three with a hidden one in it,
// and one below, right of the row's middle. A button nearer the key's way than across it goes
// before a nearer one off to the side; one only ahead is taken when nothing is in line; a
// middle level with the focused one's is not ahead; and with nothing that way the focus stays.
TEST(KeyFocus, ArrowKeysMoveToTheNearestButtonThatWay) {
    eng::Engine engine;
    engine.screen().width = 1920;
    engine.screen().height = 1080;
    auto& root = engine.createObject("UICanvas");
    auto* canvas = &root.addComponent<eng::Canvas>();
    std::map<std::string, eng::Button*> by;
    const struct {
        const char* name;
        float x, y;
    } made[] = {{"A", -400, 100}, {"hidden", -200, 100}, {"B", 0, 100}, {"C", 400, 100}, {"D", 100, -100}};
    for (const auto& m : made) by[m.name] = &placedButton(engine, root, m.name, {m.x, m.y}, {160, 80});
    by["hidden"]->object().setActive(false);
    engine.runFrame(1 / 60.f);
    const auto tap = [&](eng::Key key) {
        InputEvent e;
        e.kind = InputEvent::Kind::KeyDown;
        e.key = key;
        engine.queueInput(e);
        engine.runFrame(1 / 60.f);
        e.kind = InputEvent::Kind::KeyUp;
        engine.queueInput(e);
        engine.runFrame(1 / 60.f);
    };
    const auto focusOn = [&](const std::string& name) {
        for (int i = 0; i < 5 && canvas->focused() != by[name]; ++i) tap(eng::Key::Tab);
        return canvas->focused() == by[name];
    };
    using eng::Key;
    const struct {
        const char* from;
        Key key;
        const char* to;
    } moves[] = {
        {"A", Key::Right, "B"},                      // past the hidden one
        {"A", Key::Down, "D"},                       // only ahead: far off to the side, but the one below
        {"A", Key::Left, "A"},  {"A", Key::Up, "A"}, // nothing that way
        {"B", Key::Left, "A"},  {"B", Key::Right, "C"}, {"B", Key::Down, "D"},
        {"B", Key::Up, "B"},    {"C", Key::Left, "B"}, // in its row, before D nearer off to the side
        {"C", Key::Down, "D"},  {"C", Key::Right, "C"}, {"D", Key::Up, "B"}, // in line, before A and C further across
        {"D", Key::Left, "A"},                                               // B is nearer, but more up than left
        {"D", Key::Right, "C"}, {"D", Key::Down, "D"},
    };
    for (const auto& m : moves) {
        ASSERT_TRUE(focusOn(m.from)) << m.from;
        tap(m.key);
        EXPECT_EQ(canvas->focused(), by[m.to]) << m.from << " " << eng::keyName(m.key) << " should reach " << m.to;
        EXPECT_TRUE(by[m.to]->showsFocus());
    }
    canvas->arrowKeysMoveFocus = false;
    ASSERT_TRUE(focusOn("A"));
    tap(Key::Right);
    EXPECT_EQ(canvas->focused(), by["A"]) << "the arrows left to the play move nothing";
}
