// SPDX-License-Identifier: MIT
// The order of the stages of a frame and the life steps of components around it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/engine/core/CoreFixture.h"

namespace coretest {
namespace {

using ::testing::UnorderedElementsAre;

eng::Sequence noteAcrossNextFrame(Recorder& r) {
    r.note("seq.start");
    // The sequence resumes in the next frame after the frame steps and before the animator steps,
    // as the second expected log below shows.
    co_await eng::NextFrame{};
    r.note("seq.next");
}

// The handle is taken by value, so the coroutine keeps its own copy across the wait. The recorder
// is only referenced and must still exist when the sequence resumes.
eng::Sequence noteAtEndOfFrame(Recorder& r, eng::Handle<eng::SceneObject> watched) {
    co_await eng::EndOfFrame{};
    r.note(watched ? "eof(live)" : "eof(gone)");
}

eng::Sequence waitForever(bool& ended) {
    EndGuard guard(ended);
    // The condition never holds, so the guard can fire only when the sequence is destroyed from
    // outside, not by running to its end.
    co_await eng::WaitUntil{[] { return false; }};
}

class FrameOrder : public CoreTest {};

TEST_F(FrameOrder, StagesOfALoadedSceneRunInOrder) {
    eng::Handle<eng::SceneObject> b;
    engine.registerScene(0, "order", [&](eng::Engine& e) {
        auto& a = record(e.createObject("A"), "A");
        b = &e.createObject("B");
        record(*b, "B");
        a.on("input", [](Recorder& r) {
            if (r.engine().input().buttonDown()) r.note("sees button");
        });
        a.on("first", [](Recorder& r) { r.startSequence(noteAcrossNextFrame(r)); });
        a.on("frame", [&](Recorder& r) {
            if (r.frameCount() != 2) return;
            r.engine().remove(*b);
            r.startSequence(noteAtEndOfFrame(r, b));
        });
    });
    engine.onSceneLoaded = [&](const eng::Scene& s) { log.push_back("loaded " + s.name()); };
    engine.loadScene(0);
    engine.queueInput({eng::InputEvent::Kind::MouseDown, {10, 10}});

    // One fixed physics step per frame at this frame time.
    engine.runFrame(eng::Time::kPhysicsStep);
    EXPECT_EQ(take(), (StepLog{"A.create", "B.create", "A.enabled", "B.enabled", "loaded order", "A.input",
                               "A.sees button", "B.input", "A.first", "A.seq.start", "B.first", "A.physics",
                               "B.physics", "A.frame", "B.frame", "A.animator", "B.animator", "A.after", "B.after"}));

    engine.runFrame(eng::Time::kPhysicsStep);
    EXPECT_EQ(take(),
              (StepLog{"A.input", "B.input", "A.physics", "B.physics", "A.frame", "B.frame", "A.seq.next", "A.animator",
                       "B.animator", "A.after", "B.after", "B.disabled", "B.removed", "A.eof(gone)"}));
}

TEST_F(FrameOrder, PhysicsStepsFollowTheFixedStepAccumulator) {
    struct Case {
        const char* name;
        float dt;
        // One entry per frame, so the length of the list also sets how many frames the row runs.
        std::vector<int> stepsPerFrame;
    };
    // 0.02 s steps: 60 fps gives 5 steps in every 6 frames, 30 fps 5 in every 3, and a
    // 1 s stall is cut to 1/3 s (16 or 17 steps).
    const Case cases[] = {
        {"60 fps", kFrame, {0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1}},
        {"30 fps", 1.0f / 30.0f, {1, 2, 2, 1, 2, 2}},
        {"stall", 1.0f, {16, 17, 17, 16}},
    };
    struct StepCounter : eng::ComponentOf<StepCounter> {
        int steps = 0;
        bool stepSawFixedDt = true;
        float frameDt = 0;
        void onPhysicsStep() override {
            ++steps;
            // The && makes one wrong step spoil the whole row. Exact float comparison fits here
            // because the engine is expected to hand over the constant itself.
            stepSawFixedDt = stepSawFixedDt && engine().time().deltaTime == eng::Time::kPhysicsStep;
        }
        void onFrame() override { frameDt = engine().time().deltaTime; }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row starts with an empty accumulator; a shared one would carry
        // leftover time into the next row's counts.
        TestWorld world;
        auto& counter = world.engine.createObject("counter").addComponent<StepCounter>();
        std::vector<int> seen;
        for (std::size_t i = 0; i < c.stepsPerFrame.size(); ++i) {
            counter.steps = 0;
            world.engine.runFrame(c.dt);
            seen.push_back(counter.steps);
        }
        EXPECT_EQ(seen, c.stepsPerFrame);
        EXPECT_TRUE(counter.stepSawFixedDt);
        // Outside the physics steps deltaTime must be the frame's own time again: 1/60 and 1/30
        // pass unchanged, while the 1 s stall reads as the maximum.
        EXPECT_FLOAT_EQ(counter.frameDt, std::min(c.dt, eng::Time::kMaxFrameTime));
    }
}

TEST_F(FrameOrder, ComponentMadeInAFrameStepIsCreatedAtOnceAndStepsNextFrame) {
    auto& a = recorderOf(recorded("A"));
    a.on("frame", [&](Recorder& r) {
        if (r.frameCount() == 1) recorded("N");
    });
    take();
    const std::vector<std::string_view> lifeSteps{"create", "enabled", "first", "physics", "frame", "after"};

    runFrames(1); // 60 fps: no physics step in frame 1
    // N misses the after stage of this frame although that stage had not begun when N was made. It
    // joins from the next frame, starting with its first-enabled step.
    EXPECT_EQ(only(take(), lifeSteps), (StepLog{"A.first", "A.frame", "N.create", "N.enabled", "A.after"}));
    runFrames(1);
    EXPECT_EQ(only(take(), lifeSteps),
              (StepLog{"N.first", "A.physics", "N.physics", "A.frame", "N.frame", "A.after", "N.after"}));
}

TEST_F(FrameOrder, InactiveObjectStartsWhenActivatedAndRestartsWithoutCreation) {
    eng::SceneObject* sleeper = nullptr;
    bool sequenceEnded = false;
    eng::SequenceRef sequence;
    engine.registerScene(0, "s", [&](eng::Engine& e) {
        sleeper = &e.createObject("I");
        sleeper->setActive(false);
        record(*sleeper, "I").on("first", [&](Recorder& r) { sequence = r.startSequence(waitForever(sequenceEnded)); });
        record(e.createObject("C", sleeper), "C");
    });
    engine.loadScene(0);
    runFrames(2);
    // Not even the create step has run: for an object that has never been active it waits for
    // activation.
    EXPECT_EQ(take(), StepLog{});

    sleeper->setActive(true);
    // Activation finishes the parent's create and enabled before the child's, unlike the scene
    // load above, where creation of both objects came first.
    EXPECT_EQ(take(), (StepLog{"I.create", "I.enabled", "C.create", "C.enabled"}));
    const std::vector<std::string_view> lifeSteps{"create", "enabled", "first", "frame", "disabled"};
    runFrames(1);
    EXPECT_EQ(only(take(), lifeSteps), (StepLog{"I.first", "C.first", "I.frame", "C.frame"}));
    ASSERT_FALSE(sequence.done());

    sleeper->setActive(false);
    // The order of parent and child on disabling is left open on purpose, so code must not rely on
    // it.
    EXPECT_THAT(take(), UnorderedElementsAre("I.disabled", "C.disabled"));
    EXPECT_TRUE(sequenceEnded);
    EXPECT_TRUE(sequence.done());
    runFrames(1);
    EXPECT_EQ(take(), StepLog{});

    sleeper->setActive(true);
    EXPECT_EQ(take(), (StepLog{"I.enabled", "C.enabled"}));
    runFrames(1);
    // The first-enabled step is not repeated, so its hook does not start a second sequence and the
    // one ended by the disabling stays ended.
    EXPECT_EQ(only(take(), lifeSteps), (StepLog{"I.frame", "C.frame"}));
}

// A create step that switches its own object off: the object's later components are not created
// while it is off, whether it started with its scene or was switched on, and all of them run on
// from where they stood once it is on again.
TEST(FrameOrderCreation, CreateStepThatSwitchesItsObjectOffLeavesTheRestForLater) {
    struct Case {
        const char* name;
        bool withScene; // made by the scene's builder, else made off and switched on
    };
    for (const Case c : {Case{"scene load", true}, Case{"switched on", false}}) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        eng::SceneObject* object = nullptr;
        Recorder* second = nullptr;
        auto make = [&](eng::Engine& e) {
            object = &e.createObject("O");
            if (!c.withScene) object->setActive(false);
            w.record(*object, "O1").on("create", [](Recorder& r) { r.object().setActive(false); });
            second = &w.record(*object, "O2");
        };
        if (c.withScene) {
            w.engine.registerScene(0, "s", make);
            w.engine.loadScene(0);
            w.runFrames(1);
        } else {
            make(w.engine);
            object->setActive(true);
        }
        EXPECT_EQ(w.take(), StepLog{"O1.create"});
        EXPECT_FALSE(second->created());

        object->setActive(true);
        EXPECT_EQ(w.take(), (StepLog{"O2.create", "O1.enabled", "O2.enabled"}));
    }
}

// A step that switches others on or off mid-walk: those still ahead of the walk are stepped in
// this frame, those it has passed from the next, all in creation order.
TEST_F(FrameOrder, ObjectsSwitchedDuringAWalkStepWhereTheWalkHasNotPassedInCreationOrder) {
    eng::SceneObject& a = recorded("A");
    eng::SceneObject& b = recorded("B");
    eng::SceneObject& c = recorded("C");
    eng::SceneObject& d = recorded("D");
    runFrames(1);
    a.setActive(false);
    c.setActive(false);
    recorderOf(b).on("frame", [&](Recorder& r) {
        // The switches happen once, in frame 3, from B in the middle of the walk: A is already
        // passed, while C and D are still ahead.
        if (r.frameCount() != 3) return;
        a.setActive(true);
        c.setActive(true);
        recorderOf(d).setEnabled(false);
    });
    const std::vector<std::string_view> frameSteps{"frame"};
    take();
    runFrames(1);
    EXPECT_EQ(only(take(), frameSteps), (StepLog{"B.frame", "D.frame"}));
    runFrames(1);
    EXPECT_EQ(only(take(), frameSteps), (StepLog{"B.frame", "C.frame"}));
    runFrames(1);
    EXPECT_EQ(only(take(), frameSteps), (StepLog{"A.frame", "B.frame", "C.frame"}));
    // These switches fall between two frames, so D and A both step in the next one. A keeps its
    // place at the front although it was activated last.
    recorderOf(d).setEnabled(true);
    a.setActive(false);
    a.setActive(true);
    runFrames(1);
    EXPECT_EQ(only(take(), frameSteps), (StepLog{"A.frame", "B.frame", "C.frame", "D.frame"}));
}

// A component resting in a stage is passed over there, and only there, until woken; a wake
// during the walk steps it this frame only where the walk has not passed it, and a rest ends
// when the component is disabled.
TEST_F(FrameOrder, ARestingStepWaitsForItsWakeAndKeepsItsPlace) {
    eng::SceneObject& a = recorded("A");
    eng::SceneObject& b = recorded("B");
    eng::SceneObject& c = recorded("C");
    eng::SceneObject& d = recorded("D");
    for (eng::SceneObject* o : {&a, &c, &d})
        recorderOf(*o).on("frame", [](Recorder& r) {
            // The rest is asked for from inside the step itself, so frame 2 still logs A, C and D,
            // and frame 3 is the first without them.
            if (r.frameCount() == 2) r.restIn(eng::Component::kFrameStage);
        });
    recorderOf(b).on("frame", [&](Recorder& r) {
        if (r.frameCount() != 4) return;
        recorderOf(a).wakeIn(eng::Component::kFrameStage);
        recorderOf(c).wakeIn(eng::Component::kFrameStage);
    });
    const std::vector<std::string_view> frameSteps{"frame"};
    runFrames(1);
    take();
    runFrames(1);
    EXPECT_EQ(only(take(), frameSteps), (StepLog{"A.frame", "B.frame", "C.frame", "D.frame"}));
    runFrames(1);
    const StepLog third = take();
    EXPECT_EQ(only(third, frameSteps), (StepLog{"B.frame"}));
    EXPECT_EQ(only(third, {"after"}), (StepLog{"A.after", "B.after", "C.after", "D.after"}));
    EXPECT_TRUE(recorderOf(a).restingIn(eng::Component::kFrameStage));
    EXPECT_FALSE(recorderOf(a).restingIn(eng::Component::kAfterFrameStage));
    runFrames(1);
    // B's wakes reach C, still ahead, in this same frame, but A has been passed and steps from
    // frame 5. A is no longer resting all the same, as the next check shows.
    EXPECT_EQ(only(take(), frameSteps), (StepLog{"B.frame", "C.frame"}));
    EXPECT_FALSE(recorderOf(a).restingIn(eng::Component::kFrameStage));
    // D was never woken, so only this off and on can bring it back into frame 5.
    recorderOf(d).setEnabled(false);
    recorderOf(d).setEnabled(true);
    runFrames(1);
    EXPECT_EQ(only(take(), frameSteps), (StepLog{"A.frame", "B.frame", "C.frame", "D.frame"}));
}

} // namespace
} // namespace coretest
