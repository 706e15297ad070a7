// SPDX-License-Identifier: MIT
// A gamepad's buttons and axes as the game reads them, in the window and in scripts alike:
// edges only where something changes, the stick's two ways, the trigger's depth, and a pad
// pulled out letting go of all it held.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/PadInput.h"

namespace {

using app::PadAxis;
using app::PadButton;
using Kind = eng::InputEvent::Kind;

// An event as "KeyDown space", "BackUp", "PadTrigger 0.3".
std::string describe(const eng::InputEvent& e) {
    switch (e.kind) {
    case Kind::KeyDown: return std::string("KeyDown ") + eng::keyName(e.key);
    case Kind::KeyUp: return std::string("KeyUp ") + eng::keyName(e.key);
    case Kind::BackDown: return "BackDown";
    case Kind::BackUp: return "BackUp";
    case Kind::PadTrigger: return "PadTrigger " + std::to_string(e.value).substr(0, 4);
    default: return "other";
    }
}

std::vector<std::string> described(const app::PadAction& a) {
    std::vector<std::string> out;
    for (const auto& e : a.input) out.push_back(describe(e));
    return out;
}

TEST(PadInput, EachChangeBecomesTheGamesOwnInput) {
    app::PadInput pad;
    using V = std::vector<std::string>;
    const struct {
        const char* what;
        app::PadAction action;
        V expected;
    } steps[] = {
        {"A", pad.button(PadButton::A, true), V{"KeyDown space"}},
        {"A again", pad.button(PadButton::A, true), V{}},
        {"A let go", pad.button(PadButton::A, false), V{"KeyUp space"}},
        {"B", pad.button(PadButton::B, true), V{"BackDown"}},
        {"D-pad up", pad.button(PadButton::DpUp, true), V{"KeyDown up"}},
        {"D-pad left", pad.button(PadButton::DpLeft, true), V{"KeyDown left"}},
        {"stick a little up", pad.axis(PadAxis::LeftY, -0.49f), V{}},
        {"stick up", pad.axis(PadAxis::LeftY, -0.5f), V{"KeyDown up"}},
        {"stick straight down", pad.axis(PadAxis::LeftY, 0.9f), V{"KeyUp up", "KeyDown down"}},
        {"stick sideways", pad.axis(PadAxis::LeftX, 1), V{}},
        {"trigger", pad.axis(PadAxis::TriggerRight, 0.3f), V{"PadTrigger 0.30"}},
        {"trigger as it was", pad.axis(PadAxis::TriggerRight, 0.3f), V{}},
        {"pulled out", pad.removed(), V{"BackUp", "KeyUp up", "KeyUp left", "KeyUp down", "PadTrigger 0.00"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(described(s.action), s.expected);
        EXPECT_FALSE(s.action.togglePause);
    }
    EXPECT_TRUE(pad.button(PadButton::Start, true).togglePause);
    EXPECT_FALSE(pad.button(PadButton::Start, false).togglePause);
}

} // namespace
