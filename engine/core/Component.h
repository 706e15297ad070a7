// SPDX-License-Identifier: MIT
// A component: behaviour attached to a scene object. The engine calls the steps below;
// the order within a frame is written once, in Engine::runFrame.
//
// Steps, and when they run:
//   onCreate        once, when the object is first active in the hierarchy (in a loaded
//                   scene: every creation step runs before any first-enabled step)
//   onEnabled       each time the component becomes active and enabled
//   onFirstEnabled  once, before the component's first frame step
//   onFrame         each frame step;  onAfterFrame after every frame step of the frame
//   onPhysicsStep   each fixed 0.02 s physics step, before the world step
//   onContact       after the world step, once for each collider pair that began touching
//   onPause/onFocus when the app is paused or resumed / gains or loses focus
//   onDisabled      when it stops being active and enabled;  onRemoved before it is freed
// A step may create, activate, deactivate or remove objects; removal happens at the
// removal stage of the frame.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/core/Contact.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"

namespace eng {

class Engine;
class SceneObject;

// Old-to-new identities of a copied object tree, so links inside the tree follow the copy.
class CloneMap {
public:
    void add(const Identity* from, Identity* to) { map_[from] = to; }
    template <class T>
    void remap(Handle<T>& handle) const {
        if (T* old = handle.get()) {
            auto it = map_.find(old);
            if (it != map_.end()) handle = Handle<T>(static_cast<T*>(it->second));
        }
    }

private:
    std::unordered_map<const Identity*, Identity*> map_;
};

class Component : public Identity {
public:
    Component() = default;
    Component(const Component& other) : Identity(other), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    SceneObject& object() const { return *object_; }
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }
    bool created() const { return created_; }
    bool hadFirstEnabled() const { return firstEnabledDone_; }

    // Starts a timed sequence owned by this component; its first step runs at once. On an
    // object that is not active the sequence is not started and the ref reads done.
    SequenceRef startSequence(Sequence sequence);

    // A copy of this component for a copied object tree (ComponentOf<T> provides it).
    virtual std::unique_ptr<Component> clone() const = 0;
    // After a tree copy: point links into the original tree at the copy.
    virtual void remapLinks(const CloneMap&) {}

    virtual void onCreate() {}
    virtual void onEnabled() {}
    virtual void onFirstEnabled() {}
    // The per-frame steps below mark themselves unused when the base version runs, so the
    // engine stops calling them on components that do not override them.
    virtual void onFrame() { idleStages_ |= kFrameStage; }
    virtual void onAfterFrame() { idleStages_ |= kAfterFrameStage; }
    virtual void onPhysicsStep() { idleStages_ |= kPhysicsStage; }
    // Called after the world step has returned, never inside it, once for each collider
    // pair that began touching in that step. The handler may change body types, move, make
    // or remove objects (changes to a body apply at once; removals at the removal stage); the
    // contact's data is a copy and stays valid for the call.
    virtual void onContact(const Contact&) {}
    virtual void onPause(bool) {}
    virtual void onFocus(bool) {}
    virtual void onDisabled() {}
    virtual void onRemoved() {}
    // A pose watch this component set (SceneObject::watchPose) has fired.
    virtual void onWatchedPoseChanged() {}
    // Engine stages: UI controls read this frame's input right after it is folded in;
    // animators advance after the sequences step.
    virtual void onInputStep() { idleStages_ |= kInputStage; }
    virtual void onAnimatorStep(float) { idleStages_ |= kAnimatorStage; }

    enum Stage : std::uint8_t {
        kFrameStage = 1,
        kAfterFrameStage = 2,
        kPhysicsStage = 4,
        kInputStage = 8,
        kAnimatorStage = 16,
    };
    static constexpr int kStageCount = 5;
    // True once the component has shown it does nothing in that stage.
    bool idleIn(Stage stage) const { return (idleStages_ & stage) != 0; }
    // A component with nothing to do in a stage until something happens rests there: the
    // engine stops calling that step until wakeIn() (or until the component is disabled and
    // enabled again, or leaves the hierarchy and comes back). A wake puts it back in its
    // place in the stage's order; woken during that stage's walk, it still takes this
    // frame's step if its place has not been passed.
    void restIn(Stage stage);
    void wakeIn(Stage stage);
    bool restingIn(Stage stage) const { return (listing_.resting & stage) != 0; }

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool firstEnabledDone_ = false;
    bool enabledStepDone_ = false; // onEnabled ran and onDisabled has not yet
    std::size_t registryIndex_ = 0;
    // The engine's bookkeeping of its stage walks; a copy starts without any, until registered.
    struct StageListing {
        std::uint64_t serial = 0; // creation order, as the engine walks components; 0: not registered
        std::uint8_t stages = 0;  // the stages whose walk lists the component now
        std::uint8_t resting = 0; // the stages it rests in (see restIn)
        StageListing() = default;
        StageListing(const StageListing&) {}
        StageListing& operator=(const StageListing&) { return *this; }
    };
    StageListing listing_;
    std::uint8_t idleStages_ = 0;
};

// Base for concrete components: supplies clone() through the copy constructor.
template <class T>
class ComponentOf : public Component {
public:
    std::unique_ptr<Component> clone() const override { return std::make_unique<T>(static_cast<const T&>(*this)); }
};

} // namespace eng
