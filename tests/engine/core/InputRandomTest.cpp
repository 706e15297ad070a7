// SPDX-License-Identifier: MIT
// Input as the engine folds it in each frame, and the seeded random source.
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"

namespace coretest {
namespace {

using Kind = eng::InputEvent::Kind;
using Phase = eng::TouchPhase;

// The fields are filled in the order kind, position, finger, phase; the remaining ones keep their
// defaults.
eng::InputEvent touch(int finger, Phase phase, eng::Vec2 at) { return {Kind::Touch, at, finger, phase}; }

// The rows are consecutive frames of one engine, so each row's expected state builds on the row
// before it.
TEST(Input, TouchGoesThroughItsPhasesAcrossFrames) {
    struct Frame {
        std::vector<eng::InputEvent> events;
        int count;
        Phase phase;
        eng::Vec2 position, delta;
    };
    // The delta is measured against the previous frame, not the previous event. In the third row
    // two moves are folded into one, from (10, 20) by way of (12, 21) to (15, 26), which gives (5,
    // 6). A frame without events turns the touch stationary with a zero delta.
    const Frame frames[] = {
        {{touch(3, Phase::Began, {10, 20})}, 1, Phase::Began, {10, 20}, {0, 0}},
        {{}, 1, Phase::Stationary, {10, 20}, {0, 0}},
        {{touch(3, Phase::Moved, {12, 21}), touch(3, Phase::Moved, {15, 26})}, 1, Phase::Moved, {15, 26}, {5, 6}},
        {{}, 1, Phase::Stationary, {15, 26}, {0, 0}},
        {{touch(3, Phase::Ended, {16, 26})}, 1, Phase::Ended, {16, 26}, {1, 0}},
        {{}, 0, Phase::Ended, {}, {}},
    };
    eng::Engine engine;
    int n = 0;
    for (const auto& f : frames) {
        SCOPED_TRACE(++n);
        for (const auto& e : f.events) engine.queueInput(e);
        engine.runFrame(1.0f / 60.0f);
        const auto& input = engine.input();
        ASSERT_EQ(input.touchCount(), f.count);
        // With no touches there is no touch(0) to read, so the phase and positions in the last row
        // are mere fillers.
        if (f.count == 0) continue;
        EXPECT_EQ(input.touch(0).fingerId, 3);
        EXPECT_EQ(input.touch(0).phase, f.phase);
        EXPECT_EQ(input.touch(0).position, f.position);
        EXPECT_EQ(input.touch(0).deltaPosition, f.delta);
    }
}

TEST(Input, FingersKeepTheOrderTheyWentDown) {
    eng::Engine engine;
    engine.queueInput(touch(7, Phase::Began, {1, 1}));
    engine.runFrame(1.0f / 60.0f);
    engine.queueInput(touch(2, Phase::Began, {5, 5}));
    // Finger 7 ends in the same frame in which finger 2 begins. An ended touch is still listed for
    // that frame and keeps index 0; one frame later it is gone and finger 2 moves from index 1 to
    // 0.
    engine.queueInput(touch(7, Phase::Ended, {1, 1}));
    engine.runFrame(1.0f / 60.0f);
    ASSERT_EQ(engine.input().touchCount(), 2);
    EXPECT_EQ(engine.input().touch(0).fingerId, 7);
    EXPECT_EQ(engine.input().touch(1).fingerId, 2);
    EXPECT_EQ(engine.input().touch(1).phase, Phase::Began);
    engine.runFrame(1.0f / 60.0f);
    ASSERT_EQ(engine.input().touchCount(), 1);
    EXPECT_EQ(engine.input().touch(0).fingerId, 2);
    EXPECT_EQ(engine.input().touch(0).phase, Phase::Stationary);
}

TEST(Input, ButtonAndBackKeyEdgesLastOneFrame) {
    struct State {
        bool down, held, up;
    };
    struct Frame {
        std::vector<Kind> events;
        State button, back;
    };
    // down and up are edges that last one frame, while held is the state after all of the frame's
    // events. A press and release within one frame, as in the sixth row, therefore shows both
    // edges with held false, so a quick tap is not lost.
    const Frame frames[] = {
        {{Kind::MouseDown, Kind::BackDown}, {true, true, false}, {true, true, false}},
        {{}, {false, true, false}, {false, true, false}},
        {{Kind::MouseUp}, {false, false, true}, {false, true, false}},
        {{Kind::BackUp}, {false, false, false}, {false, false, true}},
        {{}, {false, false, false}, {false, false, false}},
        {{Kind::MouseDown, Kind::MouseUp, Kind::BackDown, Kind::BackUp}, {true, false, true}, {true, false, true}},
        {{}, {false, false, false}, {false, false, false}},
    };
    eng::Engine engine;
    int n = 0;
    for (const auto& f : frames) {
        SCOPED_TRACE(++n);
        // The row number serves as x, so the pointer tells which row's events it last followed.
        for (Kind k : f.events) engine.queueInput({k, {static_cast<float>(n), 2}});
        engine.runFrame(1.0f / 60.0f);
        const auto& in = engine.input();
        EXPECT_EQ(in.buttonDown(), f.button.down);
        EXPECT_EQ(in.buttonHeld(), f.button.held);
        EXPECT_EQ(in.buttonUp(), f.button.up);
        EXPECT_EQ(in.backDown(), f.back.down);
        EXPECT_EQ(in.backHeld(), f.back.held);
        EXPECT_EQ(in.backUp(), f.back.up);
    }
    // The seventh row queues nothing, so the pointer stays where the sixth row put it.
    EXPECT_EQ(engine.input().pointer(), (eng::Vec2{6, 2}));
}

// A key's edges are kept by where they came from, the keyboard or a pad's button standing for
// the key, as well as together: bindings read the keyboard alone.
TEST(Input, KeysFromTheKeyboardAndAPadAreToldApart) {
    const auto key = [](Kind kind, eng::Key k, bool fromPad) {
        eng::InputEvent e;
        e.kind = kind;
        e.key = k;
        e.fromPad = fromPad;
        return e;
    };
    using eng::KeySource;
    eng::Engine engine;
    engine.queueInput(key(Kind::KeyDown, eng::Key::Up, true));
    engine.queueInput(key(Kind::KeyDown, eng::Key::Digit9, false));
    engine.runFrame(1.0f / 60.0f);
    // This is a reference, so the checks after the later runFrame calls read the new state through
    // it.
    const auto& in = engine.input();
    // Asked without a source, a key counts as down or held although just the pad pressed it.
    EXPECT_TRUE(in.keyDown(eng::Key::Up) && in.keyHeld(eng::Key::Up));
    EXPECT_TRUE(in.keyDown(eng::Key::Up, KeySource::Pad) && in.keyHeld(eng::Key::Up, KeySource::Pad));
    EXPECT_FALSE(in.keyDown(eng::Key::Up, KeySource::Keyboard) || in.keyHeld(eng::Key::Up, KeySource::Keyboard));
    EXPECT_TRUE(in.keyHeld(eng::Key::Digit9, KeySource::Keyboard));
    EXPECT_FALSE(in.keyHeld(eng::Key::Digit9, KeySource::Pad));
    // Up alone is released here. Digit9 gets no event, so it must still read as held in the next
    // frame.
    engine.queueInput(key(Kind::KeyUp, eng::Key::Up, true));
    engine.runFrame(1.0f / 60.0f);
    EXPECT_TRUE(in.keyUp(eng::Key::Up, KeySource::Pad));
    EXPECT_FALSE(in.keyDown(eng::Key::Up, KeySource::Pad) || in.keyHeld(eng::Key::Up, KeySource::Pad));
    EXPECT_FALSE(in.keyUp(eng::Key::Up, KeySource::Keyboard));
    EXPECT_TRUE(in.keyHeld(eng::Key::Digit9, KeySource::Keyboard)) << "held until let go";
    engine.runFrame(1.0f / 60.0f);
    EXPECT_FALSE(in.keyUp(eng::Key::Up, KeySource::Pad)) << "an edge lasts one frame";
}

// Every key has a script name that finds it again.
TEST(Input, EveryKeyIsFoundByItsName) {
    // Walks the key values from 0 to kKeyCount - 1, so a key added without a name of its own makes
    // the round trip fail.
    for (int k = 0; k < eng::kKeyCount; ++k) {
        const auto key = static_cast<eng::Key>(k);
        EXPECT_EQ(eng::keyNamed(eng::keyName(key)), key) << eng::keyName(key);
    }
    // An unknown name gives an empty optional rather than some default key.
    EXPECT_EQ(eng::keyNamed("escape"), std::nullopt);
    EXPECT_EQ(eng::keyNamed("P"), std::nullopt) << "names are lower case";
}

TEST(Random, SameSeedGivesTheSameSequence) {
    eng::Random a(42), b(42), other(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const auto x = a.nextU32();
        EXPECT_EQ(x, b.nextU32());
        // One differing draw out of 1000 is enough, since two seeds may agree on single values.
        // Once a difference is found, other is no longer advanced.
        differs = differs || x != other.nextU32();
    }
    EXPECT_TRUE(differs);
    // Reseeding in mid-sequence must put both generators in the same state again.
    a.setSeed(7);
    b.setSeed(7);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.range(-3, 9), b.range(-3, 9));
}

TEST(Random, RangeStaysWithinItsEndsInEitherOrder) {
    const struct { float lo, hi; } cases[] = {{0, 1}, {-5, 5}, {3, -2}, {0.1f, 0.7f}, {-1000, 0.001f}, {4, 4}};
    eng::Random random(2024);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lo << ".." << c.hi);
        // The ends may come in either order: {3, -2} is checked as -2 to 3.
        const float lo = std::min(c.lo, c.hi), hi = std::max(c.lo, c.hi);
        // Each extreme starts at the opposite end, so the draws can pull it towards its own.
        float seenLo = hi, seenHi = lo;
        for (int i = 0; i < 20000; ++i) {
            const float v = random.range(c.lo, c.hi);
            ASSERT_GE(v, lo);
            // The upper end itself is allowed here, unlike in rangeInt, and {4, 4} can give
            // nothing but 4.
            ASSERT_LE(v, hi);
            seenLo = std::min(seenLo, v);
            seenHi = std::max(seenHi, v);
        }
        // The draws spread over the range rather than sticking to one end.
        EXPECT_LE(seenLo, lo + (hi - lo) * 0.01f);
        // For -5 to 5 one hundredth of the width is 0.1, so the highest of the 20000 draws must
        // reach 4.9 and the lowest -4.9.
        EXPECT_GE(seenHi, hi - (hi - lo) * 0.01f);
    }
}

TEST(Random, RangeIntStaysBelowItsUpperEnd) {
    const struct { int lo, hi; } cases[] = {{0, 3}, {-4, 2}, {5, 6}};
    eng::Random random(9);
    for (const auto& c : cases) {
        // One counter per possible value, shifted to start at 0: for {-4, 2} there are six, and a
        // draw of -4 lands in the first.
        std::vector<int> seen(static_cast<std::size_t>(c.hi - c.lo), 0);
        for (int i = 0; i < 3000; ++i) {
            const int v = random.rangeInt(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LT(v, c.hi);
            ++seen[static_cast<std::size_t>(v - c.lo)];
        }
        // No counter may be left at zero, so each value turns up, the lower end included. For {5,
        // 6} that is 5 alone.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 0), 0);
    }
}

} // namespace
} // namespace coretest
