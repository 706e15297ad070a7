// SPDX-License-Identifier: MIT
// Timed sequences: when each kind of wait resumes, waiting on another sequence, and the
// end of a sequence when its object goes away.
#include <gtest/gtest.h>

#include "tests/engine/core/CoreFixture.h"

namespace coretest {
namespace {

// Runs coroutine sequences on recorder components, steps the engine frame by frame and checks in
// which frame and in what order they resume or end. The small coroutines report through references
// to a log or flags that the test holds; log lines look like "child ends @2", with the engine's
// frame count after the @. The later tests take a sequence's object away in several ways and watch
// a guard inside the coroutine to learn when its frame is destroyed.
std::string at(const eng::Engine& engine, const std::string& what) {
    return what + " @" + std::to_string(engine.time().frameCount);
}

struct Resumed {
    bool started = false;
    // Stays 0 until the wait is over, so 0 means "not resumed yet"; this works because the waits
    // here are expected to resume in frame 1 or later.
    std::uint64_t frame = 0;
};

template <class Wait>
eng::Sequence resumeAfter(Wait wait, eng::Engine& engine, Resumed& out) {
    // Set before the first suspension, so it tells a sequence whose body never ran from one that
    // is still waiting.
    out.started = true;
    co_await std::move(wait);
    out.frame = engine.time().frameCount;
}

// The name is taken by value because the coroutine outlives the call: a reference to the caller's
// temporary string would dangle after the first wait. With frames at 0 the line is logged without
// any suspension.
eng::Sequence nextFrames(StepLog& log, eng::Engine& engine, int frames, std::string name) {
    for (int i = 0; i < frames; ++i) co_await eng::NextFrame{};
    log.push_back(at(engine, name));
}

eng::Sequence awaitChild(Recorder& host, StepLog& log, int childFrames) {
    auto child = host.startSequence(nextFrames(log, host.engine(), childFrames, "child ends"));
    co_await child;
    log.push_back(at(host.engine(), "parent goes on"));
}

eng::Sequence nextFrameThenEndOfFrame(StepLog& log, eng::Engine& engine) {
    co_await eng::NextFrame{};
    co_await eng::EndOfFrame{};
    log.push_back(at(engine, "started first"));
}

// The second wait begins while the end-of-frame step is already running, and is expected to last
// until the end of the next frame rather than resume again in the same one.
eng::Sequence endOfFrameTwice(StepLog& log, eng::Engine& engine) {
    co_await eng::EndOfFrame{};
    log.push_back(at(engine, "started second"));
    co_await eng::EndOfFrame{};
    log.push_back(at(engine, "started second, again"));
}

// The condition never holds, so the guard can only go when the suspended coroutine frame is
// destroyed from outside.
eng::Sequence guardedForever(bool& ended, bool& resumed) {
    EndGuard guard(ended);
    co_await eng::WaitUntil{[] { return false; }};
    resumed = true;
}

class Sequences : public CoreTest {};

TEST_F(Sequences, EachWaitResumesOnItsFrame) {
    struct Case {
        const char* name;
        std::function<eng::Sequence(eng::Engine&, Resumed&)> make;
        // A start in frame 1 is at 1/60 s, so 0.1 s is 6 frames more (7) and 0.5 s is 30 more
        // (31). A wait of 0 seconds still costs a frame, while a condition that already holds goes
        // on in frame 1.
        std::uint64_t resumeFrame;
    };
    // Started in the frame step of frame 1; frame k's time is k/60 s.
    const Case cases[] = {
        {"seconds 0", [](auto& e, auto& r) { return resumeAfter(eng::WaitSeconds{0}, e, r); }, 2},
        {"next frame", [](auto& e, auto& r) { return resumeAfter(eng::NextFrame{}, e, r); }, 2},
        {"seconds 0.1", [](auto& e, auto& r) { return resumeAfter(eng::WaitSeconds{0.1}, e, r); }, 7},
        {"seconds 0.5", [](auto& e, auto& r) { return resumeAfter(eng::WaitSeconds{0.5}, e, r); }, 31},
        {"until frame 4",
         [](auto& e, auto& r) { return resumeAfter(eng::WaitUntil{[&e] { return e.time().frameCount >= 4; }}, e, r); },
         4},
        {"until already true", [](auto& e, auto& r) { return resumeAfter(eng::WaitUntil{[] { return true; }}, e, r); },
         1},
        {"end of frame", [](auto& e, auto& r) { return resumeAfter(eng::EndOfFrame{}, e, r); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Resumed resumed;
        bool firstStepAtOnce = false;
        // Declared after the flags so that it is destroyed first: the handler and the sequence
        // refer to them.
        TestWorld world;
        world.recorderOf(world.recorded("host")).on("frame", [&](Recorder& r) {
            // The handler is called every frame; without this check each one would start another
            // sequence.
            if (r.frameCount() != 1) return;
            r.startSequence(c.make(r.engine(), resumed));
            // Read straight after the start returns, which shows that the body ran up to its first
            // wait inside that call.
            firstStepAtOnce = resumed.started;
        });
        // The limit of 40 leaves room above the latest expected frame, 31; a wait that never
        // resumes then fails the comparison instead of looping forever.
        for (int i = 0; i < 40 && resumed.frame == 0; ++i) world.runFrames(1);
        EXPECT_TRUE(firstStepAtOnce);
        EXPECT_EQ(resumed.frame, c.resumeFrame);
    }
}

TEST_F(Sequences, EndOfFrameFollowsRemovalsInTheOrderWaitsBegan) {
    StepLog order;
    auto& host = recorded("host");
    auto& victim = recorded("victim");
    recorderOf(victim).on("removed", [&](Recorder&) { order.push_back(at(engine, "victim removed")); });
    recorderOf(host).on("frame", [&](Recorder& r) {
        // Asked for in the frame step, yet the victim's removal must be logged before any
        // end-of-frame wait resumes.
        if (r.frameCount() == 1) engine.remove(victim);
    });
    // The one started first begins its end-of-frame wait later, in frame 1.
    recorderOf(host).startSequence(nextFrameThenEndOfFrame(order, engine));
    // Runs to its first end-of-frame wait right here, before any frame, and so is ahead of the
    // other sequence, which first has to get through its next-frame wait.
    recorderOf(host).startSequence(endOfFrameTwice(order, engine));

    runFrames(1);
    EXPECT_EQ(order, (StepLog{"victim removed @1", "started second @1", "started first @1"}));
    runFrames(1);
    EXPECT_EQ(order.back(), "started second, again @2");
}

TEST_F(Sequences, AwaitingAChildGoesOnWhenItEnds) {
    struct Case {
        const char* name;
        int childFrames;
        StepLog expected;
    };
    // A bystander started after the parent shows the parent goes on in the child's own step.
    const Case cases[] = {
        {"child waits two frames", 2, {"child ends @2", "parent goes on @2", "bystander @2"}},
        {"child ends at its first step", 0, {"child ends @0", "parent goes on @1", "bystander @2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StepLog order;
        TestWorld world;
        auto& host = world.recorderOf(world.recorded("host"));
        // The parent's first step runs inside this call and starts the child in turn, so a child
        // of 0 frames ends @0. Awaiting that finished child still takes the parent to frame 1.
        host.startSequence(awaitChild(host, order, c.childFrames));
        host.startSequence(nextFrames(order, world.engine, 2, "bystander"));
        world.runFrames(3);
        EXPECT_EQ(order, c.expected);
    }
}

TEST_F(Sequences, SequenceOnAnInactiveObjectNeverStarts) {
    auto& sleeper = recorded("sleeper");
    sleeper.setActive(false);
    Resumed resumed;
    auto ref = recorderOf(sleeper).startSequence(resumeAfter(eng::NextFrame{}, engine, resumed));
    EXPECT_TRUE(ref.done());
    // Waking the object and running on shows that the refused sequence was dropped, not put off.
    sleeper.setActive(true);
    runFrames(2);
    EXPECT_FALSE(resumed.started);
}

struct EndCase {
    const char* name;
    std::function<void(TestWorld&, eng::SceneObject& object)> act;
    // Checked right after the act, before another frame runs; when this and the next flag are both
    // false, the sequence is expected to survive.
    bool endsAtOnce;
    bool endsByNextFrame;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
    // raw bytes.
    friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

class SequenceEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(SequenceEnd, FrameIsDestroyedWhenTheObjectGoes) {
    bool ended = false, resumed = false; // outlive the world, whose teardown may end the sequence
    TestWorld w;
    eng::SceneObject* holder = nullptr;
    // The holder is set only when the scene is built, and it sits under a parent so that cases can
    // act on either object.
    w.engine.registerScene(0, "zero", [&](eng::Engine& e) { holder = &w.recorded("inner", &e.createObject("outer")); });
    w.engine.registerScene(1, "one", [](eng::Engine&) {});
    w.engine.loadScene(0);
    w.runFrames(1);
    auto ref = w.recorderOf(*holder).startSequence(guardedForever(ended, resumed));
    ASSERT_FALSE(ref.done());

    GetParam().act(w, *holder);
    EXPECT_EQ(ended, GetParam().endsAtOnce);
    w.runFrames(1);
    EXPECT_EQ(ended, GetParam().endsByNextFrame);
    EXPECT_EQ(ref.done(), GetParam().endsByNextFrame);
    EXPECT_FALSE(resumed);
}

// Deactivating ends the sequence within the call, whereas removal and a scene change end it by the
// next frame. Disabling only the component leaves it running.
INSTANTIATE_TEST_SUITE_P(
    Ways, SequenceEnd,
    ::testing::Values(
        EndCase{"deactivated", [](TestWorld&, eng::SceneObject& o) { o.setActive(false); }, true, true},
        EndCase{"parentDeactivated", [](TestWorld&, eng::SceneObject& o) { o.parent()->setActive(false); }, true, true},
        EndCase{"removed", [](TestWorld& w, eng::SceneObject& o) { w.engine.remove(o); }, false, true},
        EndCase{"parentRemoved", [](TestWorld& w, eng::SceneObject& o) { w.engine.remove(*o.parent()); }, false, true},
        EndCase{"sceneUnloaded", [](TestWorld& w, eng::SceneObject&) { w.engine.loadScene(1); }, false, true},
        EndCase{"keptAcrossScenes",
                [](TestWorld& w, eng::SceneObject& o) {
                    // Has to come before the load; keeping the outer object keeps the inner one
                    // and its sequence too.
                    w.engine.keepAcrossScenes(*o.parent());
                    w.engine.loadScene(1);
                },
                false, false},
        EndCase{"componentDisabled", [](TestWorld& w, eng::SceneObject& o) { w.recorderOf(o).setEnabled(false); },
                false, false}),
    [](const auto& row) { return std::string(row.param.name); });

// Sequences that take their own object away while they run (meant to run under ASan too).
eng::Sequence deactivateSelfThenWait(Recorder& r, bool& ended, bool& resumed) {
    EndGuard guard(ended);
    // The coroutine is running at this moment, and a coroutine may be destroyed only while
    // suspended, so its frame can go no earlier than the wait below.
    r.object().setActive(false);
    co_await eng::NextFrame{};
    resumed = true;
}

// The unnamed flag keeps the signature that the case table's function pointer needs. This one ends
// by returning, with its object already inactive.
eng::Sequence deactivateSelfThenReturn(Recorder& r, bool& ended, bool&) {
    EndGuard guard(ended);
    r.object().setActive(false);
    co_return;
}

eng::Sequence deactivateSelfAtEndOfFrame(Recorder& r, bool& ended, bool& resumed) {
    EndGuard guard(ended);
    co_await eng::EndOfFrame{};
    r.object().setActive(false);
    co_await eng::EndOfFrame{};
    resumed = true;
}

eng::Sequence deactivateInChild(Recorder& r, bool& ended, bool& resumed) {
    EndGuard guard(ended);
    // Lives in the parent's frame while the child's guard refers to it, so the child's frame has
    // to go first.
    bool childEnded = false;
    auto child = r.startSequence(deactivateSelfThenWait(r, childEnded, resumed));
    co_await child;
    resumed = true;
}

eng::Sequence removeSelfThenWait(Recorder& r, bool& ended, bool& resumed) {
    EndGuard guard(ended);
    r.engine().remove(r.object());
    co_await eng::WaitUntil{[] { return false; }};
    resumed = true;
}

TEST_F(Sequences, SequenceThatTakesAwayItsOwnObjectEndsSafely) {
    struct Case {
        const char* name;
        eng::Sequence (*make)(Recorder&, bool&, bool&);
        const char* lastStep;
    };
    const Case cases[] = {
        {"deactivate then wait", deactivateSelfThenWait, "disabled"},
        {"deactivate then return", deactivateSelfThenReturn, "disabled"},
        {"deactivate at end of frame", deactivateSelfAtEndOfFrame, "disabled"},
        {"deactivate from a child", deactivateInChild, "disabled"},
        {"remove then wait", removeSelfThenWait, "removed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool ended = false, resumed = false;
        TestWorld world;
        auto& host = world.recorderOf(world.recorded("host"));
        // Started from a callback, so the object is taken away while the engine is in the middle
        // of calling into it.
        host.on("first", [&](Recorder& r) { r.startSequence(c.make(r, ended, resumed)); });
        world.runFrames(3);
        EXPECT_TRUE(ended);
        EXPECT_FALSE(resumed);
        const StepLog ends = only(world.log, {"disabled", "removed"});
        ASSERT_FALSE(ends.empty());
        EXPECT_EQ(ends.back(), std::string("host.") + c.lastStep);
        // Checks the engine's own bookkeeping as well: an ended sequence must not stay counted as
        // running.
        EXPECT_EQ(world.engine.sequences().runningCount(), 0u);
    }
}

} // namespace
} // namespace coretest
