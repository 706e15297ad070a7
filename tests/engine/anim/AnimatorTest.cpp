// SPDX-License-Identifier: MIT
// Animator states, transitions and events, including events that tear down their object
// and copies of an animated object tree.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"

namespace {

constexpr float kFrame = 1 / 60.f;

struct Counter : eng::ComponentOf<Counter> {
    int hits = 0;
};

void runFrames(eng::Engine& engine, int frames, float dt = kFrame) {
    for (int i = 0; i < frames; ++i) engine.runFrame(dt);
}

eng::AnimationEvent countOn(float time, int& count) {
    return {time, [&count](eng::SceneObject&) { ++count; }};
}

TEST(Animator, TriggersBoolsAndClipEndsMoveBetweenStates) {
    eng::Engine engine;
    auto& a = engine.createObject("panel").addComponent<eng::Animator>();
    a.addState({"Idle", 1, true, {}, {}});
    a.addState({"Show", 0.5f, false, {}, {}});
    a.addState({"Hidden", 1, true, {}, {}});
    a.addTransition({"Idle", "Show", "Show", true, false});
    a.addTransition({"Show", "Idle", "", true, true});
    a.addTransition({"Idle", "Hidden", "Hide", true, false});
    a.setTrigger("Show"); // before the animator's first step
    EXPECT_EQ(a.currentState(), "Idle");

    runFrames(engine, 1);
    EXPECT_EQ(a.currentState(), "Show");
    EXPECT_NEAR(a.stateTime(), kFrame, 1e-5f);
    runFrames(engine, 28);
    EXPECT_EQ(a.currentState(), "Show");
    runFrames(engine, 2); // past 0.5 s: the end transition
    EXPECT_EQ(a.currentState(), "Idle");
    runFrames(engine, 5); // the trigger was used up
    EXPECT_EQ(a.currentState(), "Idle");

    a.setBool("Hide", true);
    runFrames(engine, 1);
    EXPECT_EQ(a.currentState(), "Hidden");
    EXPECT_TRUE(a.getBool("Hide"));
}

TEST(Animator, EventsFireOnceEachTimeTheClipPassesThem) {
    for (bool loop : {false, true}) {
        eng::Engine engine;
        int middle = 0, end = 0;
        auto& a = engine.createObject("target").addComponent<eng::Animator>();
        a.addState({"Hit", 0.5f, loop, {countOn(0.5f, end), countOn(0.25f, middle)}, {}});
        runFrames(engine, 10); // 0.17 s
        EXPECT_EQ(middle, 0);
        runFrames(engine, 10); // 0.33 s
        EXPECT_EQ(middle, 1);
        EXPECT_EQ(end, 0);
        runFrames(engine, 52); // 1.2 s
        EXPECT_EQ(middle, loop ? 2 : 1) << "loop " << loop;
        EXPECT_EQ(end, loop ? 2 : 1) << "loop " << loop;
    }
}

TEST(Animator, EventThatDeactivatesAndRemovesItsObjectStopsTheStep) {
    eng::Engine engine;
    int later = 0;
    auto& o = engine.createObject("arrow");
    auto& a = o.addComponent<eng::Animator>();
    eng::AnimationEvent vanish{0.1f, [&engine](eng::SceneObject& self) {
                                   engine.remove(self);
                                   self.setActive(false);
                               }};
    a.addState({"Fly", 1, false, {vanish, countOn(0.2f, later)}, {}});
    const eng::Handle<eng::SceneObject> handle(&o);
    runFrames(engine, 3, 0.3f); // the first step passes both events
    EXPECT_FALSE(handle);
    EXPECT_EQ(later, 0);
}

TEST(Animator, CopiedTreeCallsItsOwnComponents) {
    eng::Engine engine;
    auto& root = engine.createObject("score");
    auto& counter = root.addComponent<Counter>();
    auto& child = engine.createObject("label", &root);
    auto& a = child.addComponent<eng::Animator>();
    a.addState({"Pop",
                0.5f,
                false,
                {{0.1f, [](eng::SceneObject& self) { ++self.parent()->getComponent<Counter>()->hits; }}},
                {}});
    auto& copy = engine.instantiate(root);
    runFrames(engine, 12);
    EXPECT_EQ(counter.hits, 1);
    EXPECT_EQ(copy.getComponent<Counter>()->hits, 1);
}

TEST(Animator, DisabledAnimatorHoldsUntilEnabledAndPlayChoosesTheFirstState) {
    eng::Engine engine;
    int fired = 0;
    float lastT = -1;
    auto& a = engine.createObject("panel").addComponent<eng::Animator>();
    a.addState({"Idle", 1, true, {}, {}});
    a.addState({"In", 0.5f, false, {countOn(0.1f, fired)}, {{[&lastT](eng::SceneObject&, float t) { lastT = t; }}}});
    a.play("In");
    a.setEnabled(false);
    runFrames(engine, 30);
    EXPECT_EQ(a.currentState(), "In");
    EXPECT_EQ(a.stateTime(), 0);
    EXPECT_EQ(fired, 0);

    a.setEnabled(true);
    runFrames(engine, 15); // 0.25 s: half way
    EXPECT_EQ(fired, 1);
    EXPECT_NEAR(lastT, 0.5f, 1e-4f);
}

// A looping state with nothing to call and only a trigger out rests after its first step. It
// still takes a change at the next step, its time comes out as if it had stepped all along,
// and the frames it spends disabled are not counted.
TEST(Animator, AnIdleStateRestsYetKeepsItsTimeAndTakesItsTrigger) {
    eng::Engine engine;
    auto& a = engine.createObject("arrow").addComponent<eng::Animator>();
    a.addState({"Idle", 1, true, {}, {}});
    a.addState({"Hide", 0.6f, false, {}, {}});
    a.addTransition({"", "Hide", "Hide", true, false});
    runFrames(engine, 1);
    EXPECT_TRUE(a.restingIn(eng::Component::kAnimatorStage));

    runFrames(engine, 99); // 100 frames: 1.667 s, 0.667 s into the second round
    a.setBool("Unrelated", true);
    EXPECT_FALSE(a.restingIn(eng::Component::kAnimatorStage));
    runFrames(engine, 1);
    EXPECT_EQ(a.currentState(), "Idle");
    EXPECT_NEAR(a.stateTime(), 101 * kFrame - 1, 1e-4f);
    EXPECT_TRUE(a.restingIn(eng::Component::kAnimatorStage));

    runFrames(engine, 19); // 120 frames: 0 s into the third round
    a.setEnabled(false);
    runFrames(engine, 30);
    a.setEnabled(true);
    runFrames(engine, 15);
    EXPECT_NEAR(a.stateTime(), 15 * kFrame, 1e-4f);

    a.setTrigger("Hide");
    runFrames(engine, 1);
    EXPECT_EQ(a.currentState(), "Hide");
    EXPECT_NEAR(a.stateTime(), kFrame, 1e-5f);
}

} // namespace
