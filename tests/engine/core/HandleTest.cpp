// SPDX-License-Identifier: MIT
// Handles and copies: when a handle reads empty, what survives a scene load, and how a
// copied tree gets its own identities and links.
#include <gtest/gtest.h>

#include "tests/engine/core/CoreFixture.h"

namespace coretest {
namespace {

// fn is taken by value, so the coroutine holds its own copy while suspended. Anything fn captured
// by reference must still be alive at the end of the frame.
eng::Sequence callAtEndOfFrame(std::function<void()> fn) {
    co_await eng::EndOfFrame{};
    fn();
}

// A component that links to objects and components, inside and outside its own tree.
class Linker : public eng::ComponentOf<Linker> {
public:
    eng::Handle<eng::SceneObject> object;
    eng::Handle<Recorder> recorder;
    // The map swaps a link whose target was copied along for that target's copy, and leaves a link
    // to something outside the tree as it was.
    void remapLinks(const eng::CloneMap& map) override {
        map.remap(object);
        map.remap(recorder);
    }
};

class Handles : public CoreTest {};

// The object is removed in frame 1's frame step, yet both handles still read full there and in the
// after step. They are empty by the end of the frame, so the removal falls between those two
// points, for object and component together.
TEST_F(Handles, ReadEmptyFromTheRemovalStageOn) {
    auto& target = recorded("target");
    eng::Handle<eng::SceneObject> object(&target);
    eng::Handle<Recorder> component(&recorderOf(target));
    StepLog seen;
    // Each live handle adds a suffix, so the bare "end of frame" entry means that both read empty.
    auto look = [&](const std::string& when) {
        seen.push_back(when + (object ? " object" : "") + (component ? " component" : ""));
    };
    auto& host = recorderOf(recorded("host"));
    host.on("frame", [&](Recorder& r) {
        if (r.frameCount() != 1) return;
        r.engine().remove(*object);
        look("frame");
        // The sequence belongs to host, which is not removed, so the last look does not depend on
        // the target still being there.
        r.startSequence(callAtEndOfFrame([&] { look("end of frame"); }));
    });
    host.on("after", [&](Recorder& r) {
        if (r.frameCount() == 1) look("after frame");
    });
    runFrames(1);
    EXPECT_EQ(seen, (StepLog{"frame object component", "after frame object component", "end of frame"}));
}

TEST_F(Handles, SceneLoadEmptiesOldObjectsButNotKeptOnes) {
    engine.registerScene(0, "zero", [&](eng::Engine&) {
        recorded("old");
        recorded("keptChild", &recorded("kept"));
    });
    engine.registerScene(1, "one", [&](eng::Engine&) { recorded("new"); });
    engine.loadScene(0);
    runFrames(1);
    eng::Handle<eng::SceneObject> old(engine.find("old")), kept(engine.find("kept")),
        keptChild(engine.find("keptChild"));
    eng::Handle<Recorder> oldRecorder(&recorderOf(*old)), keptRecorder(&recorderOf(*kept));
    // Naming the root is enough: keptChild moves to the persistent scene with it.
    engine.keepAcrossScenes(*kept);
    // Empties the log of scene zero's steps, so the comparison below covers just the switch.
    take();

    engine.loadScene(1);
    runFrames(1);
    EXPECT_FALSE(old);
    EXPECT_FALSE(oldRecorder);
    ASSERT_TRUE(kept);
    ASSERT_TRUE(keptChild);
    EXPECT_TRUE(keptRecorder);
    EXPECT_EQ(kept->scene(), &engine.persistentScene());
    EXPECT_EQ(keptChild->scene(), &engine.persistentScene());
    EXPECT_EQ(engine.find("kept"), kept.get());
    // The kept objects run on without a second start or any stop.
    EXPECT_EQ(only(take(), {"create", "enabled", "first", "frame", "disabled", "removed"}),
              (StepLog{"old.disabled", "old.removed", "new.create", "new.enabled", "new.first", "kept.frame",
                       "keptChild.frame", "new.frame"}));
}

TEST_F(Handles, CopiesHaveTheirOwnIdentities) {
    auto& original = recorded("original");
    recorded("child", &original);
    auto& copy = engine.instantiate(original);
    eng::Handle<eng::SceneObject> toOriginal(&original), toCopy(&copy);
    EXPECT_FALSE(toOriginal == toCopy);
    EXPECT_NE(copy.handleId(), original.handleId());
    EXPECT_NE(recorderOf(copy).handleId(), recorderOf(original).handleId());
    ASSERT_EQ(copy.children().size(), 1u);
    EXPECT_NE(copy.children()[0]->handleId(), original.children()[0]->handleId());

    engine.remove(copy);
    runFrames(1);
    EXPECT_FALSE(toCopy);
    EXPECT_EQ(toOriginal.get(), &original);
}

TEST_F(Handles, StaleHandleDoesNotSeeANewObjectInItsSlot) {
    auto& victim = engine.createObject("victim");
    // Held by value, since victim refers to a removed object once the frame below has run.
    const eng::HandleId oldId = victim.handleId();
    eng::Handle<eng::SceneObject> stale(&victim);
    engine.remove(victim);
    runFrames(1);
    ASSERT_FALSE(stale);

    eng::SceneObject* reuser = nullptr;
    // The freed slot need not be the next one handed out, so up to 1000 objects are made until one
    // reports the old index.
    for (int i = 0; i < 1000 && !reuser; ++i) {
        auto& o = engine.createObject("new");
        if (o.handleId().index == oldId.index) reuser = &o;
    }
    ASSERT_NE(reuser, nullptr) << "no new object took the freed slot";
    // An index alone does not identify an object: the slot is in use again, yet the old handle
    // must stay empty.
    EXPECT_FALSE(stale);
    EXPECT_FALSE(stale == reuser);
    EXPECT_EQ(eng::Handle<eng::SceneObject>(reuser).get(), reuser);
}

class Copies : public CoreTest {};

TEST_F(Copies, CopyOfAnInactiveTemplateWaitsForActivation) {
    auto& prefab = engine.createObject("prefab");
    // Switched off before the recorders are added, so the template logs no steps of its own.
    prefab.setActive(false);
    record(prefab, "copy").counter = 7;
    record(engine.createObject("part", &prefab), "copyPart");

    auto& copy = engine.instantiate(prefab, {3, 4, 0}, eng::Quat::aroundZ(90));
    EXPECT_FALSE(copy.activeSelf());
    EXPECT_FALSE(copy.activeInHierarchy());
    EXPECT_EQ(recorderOf(copy).counter, 7);
    EXPECT_EQ(copy.position(), (eng::Vec3{3, 4, 0}));
    EXPECT_NEAR(copy.eulerAngles().z, 90, 1e-3);
    runFrames(2);
    EXPECT_EQ(take(), StepLog{});

    copy.setActive(true);
    runFrames(1);
    // Activation goes down the tree with create and enabled together for each object; first then
    // runs for both, and frame after that.
    EXPECT_EQ(only(take(), {"create", "enabled", "first", "frame"}),
              (StepLog{"copy.create", "copy.enabled", "copyPart.create", "copyPart.enabled", "copy.first",
                       "copyPart.first", "copy.frame", "copyPart.frame"}));
    EXPECT_FALSE(prefab.activeInHierarchy());
}

TEST_F(Copies, ActiveCopyStartsAtOnceWithItsOwnState) {
    auto& original = recorded("r");
    recorderOf(original).counter = 3;
    runFrames(1);
    take();
    auto& copy = engine.instantiate(original);
    // create and enabled have already run inside instantiate, with no further frame. first waits
    // for one, which is why hadFirstEnabled is still false below.
    EXPECT_EQ(take(), (StepLog{"r.create", "r.enabled"}));
    EXPECT_EQ(recorderOf(copy).counter, 3);
    recorderOf(copy).counter = 4;
    EXPECT_EQ(recorderOf(original).counter, 3);
    EXPECT_TRUE(recorderOf(copy).created());
    EXPECT_FALSE(recorderOf(copy).hadFirstEnabled());
}

TEST_F(Copies, LinksInsideTheTreeFollowTheCopy) {
    auto& outside = recorded("outside");
    auto& root = engine.createObject("root");
    auto& part = recorded("part", &root);
    // inner sits on the root and points into the tree, while outer sits on the child and points
    // out of it, so one copy tries both kinds of link.
    auto& inner = root.addComponent<Linker>();
    inner.object = &part;
    inner.recorder = &recorderOf(part);
    auto& outer = part.addComponent<Linker>();
    outer.object = &outside;
    outer.recorder = &recorderOf(outside);

    auto& copy = engine.instantiate(root);
    auto* copiedPart = copy.findChild("part");
    ASSERT_NE(copiedPart, nullptr);
    ASSERT_NE(copiedPart, &part);
    auto& copiedInner = *copy.getComponent<Linker>();
    EXPECT_EQ(copiedInner.object.get(), copiedPart);
    EXPECT_EQ(copiedInner.recorder.get(), copiedPart->getComponent<Recorder>());
    auto& copiedOuter = *copiedPart->getComponent<Linker>();
    EXPECT_EQ(copiedOuter.object.get(), &outside);
    EXPECT_EQ(copiedOuter.recorder.get(), &recorderOf(outside));
    // Making the copy must not redirect the original's own link.
    EXPECT_EQ(inner.object.get(), &part);
}

} // namespace
} // namespace coretest
