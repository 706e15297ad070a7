// SPDX-License-Identifier: MIT
// Scene loads (when they happen, unknown scenes) and removal of objects (delays, repeats,
// whole subtrees).
#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "tests/engine/core/CoreFixture.h"

namespace coretest {
namespace {

using ::testing::UnorderedElementsAre;

// The unnamed namespace keeps this apart from the function of the same name in HandleTest.cpp. fn
// is stored in the coroutine, but what it refers to has to outlive the wait.
eng::Sequence callAtEndOfFrame(std::function<void()> fn) {
    co_await eng::EndOfFrame{};
    fn();
}

// Two registered scenes; scene "one" is loaded by frame 1.
struct TwoScenes : TestWorld {
    // Frame 1 is used up in here, so the next frame a test runs is frame 2. The callbacks capture
    // this, so the object must stay where it was built.
    TwoScenes() {
        engine.registerScene(1, "one", [this](eng::Engine& e) {
            builtAt.push_back(e.time().frameCount);
            recorded("first");
        });
        engine.registerScene(2, "two", [this](eng::Engine& e) {
            builtAt.push_back(e.time().frameCount);
            recorded("second");
        });
        // Set before the first load, so that "one" is recorded as well.
        engine.onSceneLoaded = [this](const eng::Scene& s) { loaded.push_back(s.name()); };
        engine.loadScene(1);
        runFrames(1);
    }
    // The frame numbers in which the builders ran, which show when a load took place and not just
    // that it did.
    std::vector<std::uint64_t> builtAt;
    std::vector<std::string> loaded;
};

// The load is asked for in frame 2's frame step. Scene "one" stays current to the end of that
// frame with its objects alive, and frame 3 makes the switch, hence the builds in frames 1 and 3.
TEST(SceneLoading, ByIndexOrNameHappensAtTheNextFrame) {
    struct Case {
        const char* name;
        std::function<void(eng::Engine&)> load;
    };
    const Case cases[] = {
        {"by index", [](eng::Engine& e) { e.loadScene(2); }},
        {"by name", [](eng::Engine& e) { e.loadScene("two"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwoScenes w;
        eng::Handle<eng::SceneObject> first(w.engine.find("first"));
        ASSERT_TRUE(first);
        std::string sceneAtEndOfFrame;
        w.recorderOf(*first).on("frame", [&](Recorder& r) {
            // Frame 2 is the first one run after the constructor, and the guard makes the request
            // happen once.
            if (r.frameCount() != 2) return;
            c.load(r.engine());
            r.startSequence(callAtEndOfFrame([&] { sceneAtEndOfFrame = w.engine.scene().name(); }));
        });
        w.runFrames(1);
        EXPECT_EQ(sceneAtEndOfFrame, "one");
        EXPECT_TRUE(first);

        w.runFrames(1);
        EXPECT_EQ(w.engine.scene().name(), "two");
        EXPECT_EQ(w.engine.scene().buildIndex(), 2);
        EXPECT_EQ(w.builtAt, (std::vector<std::uint64_t>{1, 3}));
        EXPECT_EQ(w.loaded, (std::vector<std::string>{"one", "two"}));
        EXPECT_FALSE(first);
        EXPECT_NE(w.engine.find("second"), nullptr);
    }
}

// A scene not in the build is logged and ignored: a warning when outside input asked for it
// (tryLoadScene), an error when the game itself did, in a player's build where the assertion
// logs and goes on (tests/engine/core/AssertTest.cpp has it abort).
TEST(SceneLoading, UnknownSceneIsLoggedAndIgnored) {
    struct Case {
        const char* what;
        bool outside;
        eng::LogLevel level;
    };
    for (const Case& c : {Case{"outside input", true, eng::LogLevel::Warning},
                          Case{"the game's own load, logging", false, eng::LogLevel::Error}}) {
        SCOPED_TRACE(c.what);
        // In this mode loadScene returns after logging an unknown scene, so the checks that follow
        // are reached.
        eng::ScopedAssertMode mode(eng::AssertMode::LogAndGoOn);
        TwoScenes w;
        // Generic, because scenes are asked for by index and by name. For outside input the result
        // has to agree with hasScene, which lets the same helper load the unknown scenes and later
        // the known "two".
        auto load = [&](auto scene) {
            if (c.outside)
                EXPECT_EQ(w.engine.tryLoadScene(scene), w.engine.hasScene(scene));
            else
                w.engine.loadScene(scene);
        };
        eng::Handle<eng::SceneObject> first(w.engine.find("first"));
        std::vector<std::pair<eng::LogLevel, std::string>> logged;
        // The sink writes to logged by reference, so it has to be removed before the iteration
        // ends and logged is destroyed.
        const int sink =
            eng::Log::addSink([&](eng::LogLevel level, std::string_view text) { logged.emplace_back(level, text); });
        load(7);
        load("nowhere");
        w.runFrames(1);
        EXPECT_EQ(w.engine.scene().name(), "one");
        EXPECT_TRUE(first);
        EXPECT_EQ(w.loaded, (std::vector<std::string>{"one"}));
        // Level and text must match in the same line; the right text at another level does not
        // count.
        auto mentions = [&](const std::string& text) {
            return std::any_of(logged.begin(), logged.end(), [&](const auto& line) {
                return line.first == c.level && line.second.find(text) != std::string::npos;
            });
        };
        EXPECT_TRUE(mentions("Scene 7 is not in the build; the load is ignored"));
        EXPECT_TRUE(mentions("Scene \"nowhere\" is not in the build; the load is ignored"));

        // An unknown load does not cancel a known one asked for before it.
        load("two");
        // The unknown request comes second and must leave the pending load of "two" in place.
        load(9);
        w.runFrames(1);
        EXPECT_EQ(w.engine.scene().name(), "two");
        eng::Log::removeSink(sink);
    }
}

// A component that leaves something behind when removed, here while its scene unloads.
TEST(SceneLoading, ObjectsMadeAsASceneUnloadsGoWithIt) {
    TwoScenes w;
    // The new object is made while its scene is already being torn down, so the unloading has to
    // pick up objects added along the way.
    w.recorderOf(*w.engine.find("first")).on("removed", [&](Recorder&) { w.recorded("leftover"); });
    w.engine.loadScene(2);
    // Frame 2 makes the switch, and frame 3 would show a leftover that had slipped into the new
    // scene.
    w.runFrames(2);
    EXPECT_EQ(w.engine.find("leftover"), nullptr);
    // leftover is removed before second is created, so the old scene is fully gone before the next
    // builder runs.
    EXPECT_EQ(only(w.log, {"create", "removed"}),
              (StepLog{"first.create", "first.removed", "leftover.create", "leftover.removed", "second.create"}));
}

// A scene builder that sets up a long-lived object (music) and keeps it.
TEST(SceneLoading, ObjectKeptAcrossScenesWhileBuildingStillStarts) {
    TestWorld w;
    w.engine.registerScene(0, "zero", [&](eng::Engine& e) {
        auto& music = w.recorded("music");
        w.recorded("track", &music);
        // Called while the builder is still running, before either object has had its create step.
        // The move must not drop them from the objects still to be started.
        e.keepAcrossScenes(music);
    });
    w.engine.loadScene(0);
    w.runFrames(1);
    // For a scene being built, create runs for both objects before enabled does, unlike an
    // activated copy, where each object gets the two together.
    EXPECT_EQ(only(w.log, {"create", "enabled", "first", "frame"}),
              (StepLog{"music.create", "track.create", "music.enabled", "track.enabled", "music.first", "track.first",
                       "music.frame", "track.frame"}));
}

class Removal : public CoreTest {};

TEST_F(Removal, HappensAtTheFirstRemovalStageDueAndOnlyOnce) {
    struct Case {
        const char* name;
        std::vector<float> delays; // remove() calls in frame 1's frame step
        std::uint64_t removedIn;
    };
    // Frame k's time is k/60 s, so 0.1 s after frame 1 is frame 7 and 0.5 s is frame 31.
    const Case cases[] = {
        {"now", {0}, 1},
        {"0.1 s", {0.1f}, 7},
        {"0.5 s", {0.5f}, 31},
        {"twice now", {0, 0}, 1},
        {"later then now", {1, 0}, 1},
        {"now then later", {0, 1}, 1},
        {"two delays", {0.5f, 0.1f}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint64_t> removedIn;
        bool liveAtAfterFrame = false;
        // Declared after the variables its handlers write to, so it is destroyed before them. A
        // new world for each case also starts the frame count afresh.
        TestWorld world;
        auto& target = world.recorded("target");
        world.recorderOf(target).on("removed", [&](Recorder& r) { removedIn.push_back(r.frameCount()); });
        // Each after step overwrites the flag, so it ends up true only if the target's last one
        // ran in the very frame of its removal.
        world.recorderOf(target).on("after", [&](Recorder& r) { liveAtAfterFrame = r.frameCount() == c.removedIn; });
        world.recorderOf(world.recorded("host")).on("frame", [&](Recorder& r) {
            if (r.frameCount() != 1) return;
            // The earliest due time wins, whatever the order of the calls: {1, 0} is not held back
            // by the first delay, and {0, 1} is not put off by the second.
            for (float d : c.delays) r.engine().remove(target, d);
        });
        // Forty frames go past frame 31, so the case with 0.5 s and 0.1 s also passes its later
        // due time and must still record a single removal.
        world.runFrames(40);
        EXPECT_EQ(removedIn, std::vector<std::uint64_t>{c.removedIn});
        EXPECT_TRUE(liveAtAfterFrame);
    }
}

TEST_F(Removal, RemovingAParentRemovesItsSubtree) {
    auto& parent = recorded("parent");
    auto& child = recorded("child", &parent);
    auto& grandchild = recorded("grandchild", &child);
    eng::Handle<eng::SceneObject> hp(&parent), hc(&child), hg(&grandchild);
    eng::Handle<Recorder> grandchildRecorder(&recorderOf(grandchild));
    // Each object is named by itself and also covered by its parent's removal, with the calls in
    // mixed order, yet each must be removed once.
    engine.remove(grandchild);
    engine.remove(parent);
    engine.remove(child);
    take();
    runFrames(1);
    EXPECT_FALSE(hp);
    EXPECT_FALSE(hc);
    EXPECT_FALSE(hg);
    EXPECT_FALSE(grandchildRecorder);
    // The order within the subtree is left open here; just the set and the number of removals
    // count.
    EXPECT_THAT(only(take(), {"removed"}),
                UnorderedElementsAre("parent.removed", "child.removed", "grandchild.removed"));
    EXPECT_TRUE(engine.scene().roots().empty());
    // A further frame shows that the repeated calls left nothing waiting.
    runFrames(1);
    EXPECT_EQ(take(), StepLog{});
}

} // namespace
} // namespace coretest
