// SPDX-License-Identifier: MIT
// A scene object: a named, tagged node of a scene with a transform, children and
// components. Objects are owned by their scene (or their parent); everyone else holds
// a Handle. Transforms: position in world units, rotation as a quaternion (Euler angles
// in degrees), scale; local to the parent, with world accessors.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace eng {

class Component;
class Engine;
class Scene;

class SceneObject : public Identity {
public:
    SceneObject(Engine& engine, Scene* scene, std::string name);
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activating runs the creation step of components not yet created, then their enabled
    // steps; deactivating runs their disabled steps and ends their timed sequences.
    void setActive(bool active);

    SceneObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    // Direct child by name, active or not.
    SceneObject* findChild(std::string_view name) const;
    // Moves this object under newParent (nullptr: a root of its scene). With keepWorldPose the
    // world position, rotation and scale stay as they were; otherwise the local values do. A
    // parent that is this object or one below it is a programmer's error (asserted; ignored).
    void setParent(SceneObject* newParent, bool keepWorldPose = true);
    bool isDescendantOf(const SceneObject& other) const;

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        poseChanged(WorldPose::kPosition, WorldPose::kPosition);
    }
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q) {
        localRotation_ = q.normalized();
        poseChanged(WorldPose::kRotation | WorldPose::kEuler,
                    WorldPose::kPosition | WorldPose::kRotation | WorldPose::kEuler);
    }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) {
        localScale_ = s;
        ++scaleVersion_;
        poseChanged(WorldPose::kScale, WorldPose::kPosition | WorldPose::kScale);
    }
    Vec3 localEulerAngles() const { return localRotation_.euler(); }
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(Quat::fromEuler(degrees)); }

    Vec3 position() const;
    void setPosition(Vec3 world);
    Quat rotation() const;
    void setRotation(Quat world);
    Vec3 eulerAngles() const;
    void setEulerAngles(Vec3 degrees) { setRotation(Quat::fromEuler(degrees)); }
    // World scale, ignoring any skew from rotated parents.
    Vec3 lossyScale() const;
    // The object's y axis in world coordinates (an arrow's shaft points along it).
    Vec3 up() const { return rotation().rotate({0, 1, 0}); }
    Vec3 right() const { return rotation().rotate({1, 0, 0}); }
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    // Grows whenever this object's or a parent's local pose is set: while it and the engine's
    // structure version stay the same, the world pose has not changed (no need to recompute).
    std::uint64_t poseStamp() const {
        std::uint64_t stamp = 0;
        for (const SceneObject* o = this; o; o = o->parent_) stamp += o->poseVersion_;
        return stamp;
    }
    // In one walk up: the same stamp for the local poses from this object up to `above` (this
    // object or one of its parents, not counted), which place it within `above`; and one that
    // grows whenever the local scale of `above` or of a parent of it is set.
    std::pair<std::uint64_t, std::uint64_t> placeInAndScaleOf(const SceneObject& above) const {
        std::uint64_t place = 0, scale = 0;
        const SceneObject* o = this;
        for (; o && o != &above; o = o->parent_) place += o->poseVersion_;
        for (; o; o = o->parent_) scale += o->scaleVersion_;
        return {place, scale};
    }

    // Pose watches, for components that rest while nothing moves them (physics bodies and
    // colliders). The watcher's onWatchedPoseChanged() is called once at the next move, turn
    // or scale change of this object or of a parent below `frame` (nullptr: of any parent),
    // at any scale change above too, and when the object is given a new parent; then the watch
    // is gone. A watcher that no longer wants it takes it back with unwatchPose.
    void watchPose(Component& watcher, const SceneObject* frame);
    void unwatchPose(const Component& watcher);

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    // The first component that is a T. Each kind is looked for once (a cast through the
    // components) and remembered, a miss too, until the next component comes.
    template <class T>
    T* getComponent() const {
        const std::type_info* kind = &typeid(T);
        for (const auto& f : found_)
            if (f.kind == kind) return static_cast<T*>(f.component);
        T* found = nullptr;
        for (auto& c : components_)
            if ((found = dynamic_cast<T*>(c.get()))) break;
        found_.push_back({kind, found});
        return found;
    }
    // On this object or the nearest parent that has one.
    template <class T>
    T* getComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    // On this object or any descendant, depth first.
    template <class T>
    T* getComponentInChildren() const {
        if (auto* t = getComponent<T>()) return t;
        for (auto& child : children_)
            if (auto* t = child->getComponentInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    Engine& engine() const { return *engine_; }
    Scene* scene() const { return scene_; }

private:
    friend class Engine;
    void attach(std::unique_ptr<Component> component);
    void refreshActiveInHierarchy(bool parentActive);
    // A local pose change: what it changes of this object's world pose, and of everything's
    // under it (a move moves the children, a turn turns and moves them, and so on).
    void poseChanged(std::uint8_t own, std::uint8_t beneath) {
        ++poseVersion_;
        forgetWorldPose(own, beneath);
        if (watchesReaching_ > 0 || (watchesBelow_ > 0 && (own & WorldPose::kScale)))
            tellWatches((own & WorldPose::kScale) != 0);
    }
    // Calls and ends the watches a change here reaches: those whose frame is above (all of
    // them below, for a scale change or a new parent).
    void tellWatches(bool all);
    void countWatch(const SceneObject* frame, int by);
    // Drops those remembered parts of the world pose of this object and of everything under it.
    void forgetWorldPose(std::uint8_t own = WorldPose::kAll, std::uint8_t beneath = WorldPose::kAll);
    void setSceneRecursive(Scene* scene);

    Engine* engine_;
    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    std::uint64_t poseVersion_ = 0;
    std::uint64_t scaleVersion_ = 0;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    struct Watch {
        Handle<Component> watcher;
        const SceneObject* frame;
    };
    std::vector<Watch> watches_;
    // Watches here and below: all of them, and those whose frame is above this object.
    std::uint32_t watchesBelow_ = 0, watchesReaching_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
    struct Found {
        const std::type_info* kind;
        void* component; // a T* for kind's T, or null
    };
    mutable std::vector<Found> found_;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_{1, 1, 1};
    // The world pose as last worked out, each part computed exactly as from scratch, kept until
    // this object or one above it moves or changes parent. `below` is set on every object that,
    // or one of whose descendants, remembers something, so forgetting stops where nothing is kept.
    struct WorldPose {
        enum : std::uint8_t { kPosition = 1, kRotation = 2, kScale = 4, kEuler = 8 };
        static constexpr std::uint8_t kAll = kPosition | kRotation | kScale | kEuler;
        Vec3 position;
        Quat rotation;
        Vec3 scale;
        Vec3 euler;
        std::uint8_t known = 0;
        bool below = false;
    };
    void remembered(std::uint8_t part) const;
    mutable WorldPose world_;
};

} // namespace eng
