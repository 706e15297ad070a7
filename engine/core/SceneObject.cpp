// SPDX-License-Identifier: MIT
#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace eng {

namespace {

// Keeps the tree of scene objects: who owns whom, which objects are active, and where each stands
// in the world. World poses are worked out from the parents on demand and remembered until
// forgetWorldPose drops them. Components can watch a pose relative to a frame object; counters
// along the parent chain let tellWatches skip branches without watches. Changes of activity,
// structure and components are reported to the engine, whose callbacks may change the tree again.
float safeDiv(float a, float b) { return b != 0 ? a / b : 0; }

} // namespace

SceneObject::SceneObject(Engine& engine, Scene* scene, std::string name)
    : engine_(&engine), scene_(scene), name_(std::move(name)) {}

SceneObject::~SceneObject() {
    // Children first, then our own components: the same order as removal callbacks.
    children_.clear();
    found_.clear();
    components_.clear();
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // An object with neither parent nor scene is not in the hierarchy yet, so it stays inactive
    // there whatever its own flag says.
    const bool linked = parent_ || scene_;
    refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : linked);
}

void SceneObject::refreshActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Going active, the parent is announced before its children; going inactive, after them. The
    // loops use an index because a callback may add children, and activeInHierarchy_ is read anew
    // in case one switched this object off.
    if (now) {
        engine_->objectBecameActive(*this);
        for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActiveInHierarchy(activeInHierarchy_);
    } else {
        for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActiveInHierarchy(false);
        engine_->objectBecameInactive(*this);
    }
}

SceneObject* SceneObject::findChild(std::string_view name) const {
    for (auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

bool SceneObject::isDescendantOf(const SceneObject& other) const {
    for (const SceneObject* p = parent_; p; p = p->parent_)
        if (p == &other) return true;
    return false;
}

void SceneObject::setSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_) c->setSceneRecursive(scene);
}

void SceneObject::watchPose(Component& watcher, const SceneObject* frame) {
    watches_.push_back({Handle<Component>(&watcher), frame});
    countWatch(frame, 1);
}

void SceneObject::unwatchPose(const Component& watcher) {
    for (auto it = watches_.begin(); it != watches_.end(); ++it) {
        // Removes the first watch of this component only; one registered twice needs two calls.
        if (it->watcher.get() != &watcher) continue;
        const SceneObject* frame = it->frame;
        watches_.erase(it);
        countWatch(frame, -1);
        return;
    }
}

// Counts a watch on this object and its ancestors. In a chain root, a, b, c, a watch on c with
// frame a adds to watchesBelow_ of all four, but to watchesReaching_ of c and b only. With a null
// frame it reaches the root too. Removing adds -1, which wraps round in unsigned arithmetic to a
// subtraction of one.
void SceneObject::countWatch(const SceneObject* frame, int by) {
    bool reaching = true;
    for (SceneObject* o = this; o; o = o->parent_) {
        if (o == frame) reaching = false;
        o->watchesBelow_ += static_cast<std::uint32_t>(by);
        if (reaching) o->watchesReaching_ += static_cast<std::uint32_t>(by);
    }
}

// Tells the watches here and below, once each: a watch is removed as it is gathered, so a
// component that wants more must call watchPose again. With all set, every watch below is told;
// otherwise only branches with a watch reaching past their top object are entered.
void SceneObject::tellWatches(bool all) {
    // Gathered first, then called: a watcher may move things, and the counts must be right
    // before it does.
    std::vector<Handle<Component>> told;
    auto gather = [&](auto& self, SceneObject& o) -> void {
        if (!o.watches_.empty()) {
            auto watches = std::move(o.watches_);
            o.watches_.clear();
            for (Watch& w : watches) {
                o.countWatch(w.frame, -1);
                told.push_back(std::move(w.watcher));
            }
        }
        for (auto& child : o.children_)
            if (all ? child->watchesBelow_ > 0 : child->watchesReaching_ > 0) self(self, *child);
    };
    gather(gather, *this);
    for (auto& h : told)
        if (Component* c = h.get()) c->onWatchedPoseChanged();
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorldPose) {
    if (newParent == parent_) return;
    if (!ARCHERY_ASSERT(newParent != this && !(newParent && newParent->isDescendantOf(*this)),
                        "\"" + name_ + "\" made a child of itself or of an object below it; the move is ignored"))
        return;
    // The watches below count on the parents they have now.
    if (watchesBelow_ > 0) tellWatches(true);
    // Read while the old parent is still linked, since these values are computed through it.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();

    // The list that owns this object is found through its present parent, so this must come before
    // parent_ changes.
    auto& from = engine_->siblingsOf(*this);
    auto it = std::find_if(from.begin(), from.end(), [this](auto& p) { return p.get() == this; });
    if (it == from.end()) return;
    // Holds ownership between the two lists; without it the erase would destroy this object.
    std::unique_ptr<SceneObject> self = std::move(*it);
    from.erase(it);

    // Remembered world poses here and below were worked out through the old parent.
    forgetWorldPose();
    parent_ = newParent;
    engine_->structureChanged();
    if (newParent) {
        if (newParent->scene_ != scene_) setSceneRecursive(newParent->scene_);
        newParent->children_.push_back(std::move(self));
    } else {
        scene_->roots_.push_back(std::move(self));
    }
    if (keepWorldPose) {
        setPosition(worldPos);
        setRotation(worldRot);
        // World scale 2 under a parent of scale 4 gives local scale 0.5. An axis the parent scales
        // to 0 gets 0.
        const Vec3 ps = newParent ? newParent->lossyScale() : Vec3{1, 1, 1};
        setLocalScale({safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)});
    }
    refreshActiveInHierarchy(newParent ? newParent->activeInHierarchy_ : true);
}

Vec3 SceneObject::transformPoint(Vec3 local) const {
    // Scale, then turn, then move, and the parent does the same to the result. With scale 2 and
    // position 1, unturned, local 3 becomes 7.
    Vec3 p = localPosition_ + localRotation_.rotate(Vec3::scale(localScale_, local));
    return parent_ ? parent_->transformPoint(p) : p;
}

Vec3 SceneObject::inverseTransformPoint(Vec3 world) const {
    // Undoes transformPoint from the root inwards, in reverse order: (7 - 1) / 2 gives 3 again. An
    // axis with scale 0 cannot be undone and gives 0.
    Vec3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
    Vec3 r = localRotation_.inverse().rotate(p - localPosition_);
    return {safeDiv(r.x, localScale_.x), safeDiv(r.y, localScale_.y), safeDiv(r.z, localScale_.z)};
}

void SceneObject::remembered(std::uint8_t part) const {
    world_.known |= part;
    // Whoever remembers a part has below set, and so do all its ancestors. That is why the climb
    // may stop at the first marked object, and why forgetWorldPose may skip an unmarked branch.
    for (const SceneObject* o = this; o && !o->world_.below; o = o->parent_) o->world_.below = true;
}

// Drops the parts in own from this object and those in beneath from everything under it. They
// differ because a change may leave this object's own position alone and still move its children.
void SceneObject::forgetWorldPose(std::uint8_t own, std::uint8_t beneath) {
    if (!world_.below) return;
    world_.known &= static_cast<std::uint8_t>(~own);
    // Still marked while anything here or below keeps a part.
    bool kept = world_.known != 0;
    for (auto& child : children_) {
        child->forgetWorldPose(beneath, beneath);
        kept = kept || child->world_.below;
    }
    world_.below = kept;
}

Vec3 SceneObject::position() const {
    // A root's local pose is its world pose, so nothing is remembered for it here.
    if (!parent_) return localPosition_;
    if (!(world_.known & WorldPose::kPosition)) {
        world_.position = parent_->transformPoint(localPosition_);
        remembered(WorldPose::kPosition);
    }
    return world_.position;
}

void SceneObject::setPosition(Vec3 world) { setLocalPosition(parent_ ? parent_->inverseTransformPoint(world) : world); }

Quat SceneObject::rotation() const {
    if (!parent_) return localRotation_;
    if (!(world_.known & WorldPose::kRotation)) {
        world_.rotation = parent_->rotation() * localRotation_;
        remembered(WorldPose::kRotation);
    }
    return world_.rotation;
}

// Solves world = parent * local for local, the reverse of the product in rotation().
void SceneObject::setRotation(Quat world) { setLocalRotation(parent_ ? parent_->rotation().inverse() * world : world); }

Vec3 SceneObject::eulerAngles() const {
    // Unlike the other parts, this one is remembered for roots too, because the conversion itself
    // is the costly step.
    if (!(world_.known & WorldPose::kEuler)) {
        world_.euler = rotation().euler();
        remembered(WorldPose::kEuler);
    }
    return world_.euler;
}

Vec3 SceneObject::lossyScale() const {
    if (!parent_) return localScale_;
    if (!(world_.known & WorldPose::kScale)) {
        // Multiplied axis by axis, without regard to any turn between parent and child.
        world_.scale = Vec3::scale(parent_->lossyScale(), localScale_);
        remembered(WorldPose::kScale);
    }
    return world_.scale;
}

void SceneObject::attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    // Set before the engine is told, so the component already knows its object when it is
    // registered.
    c.object_ = this;
    components_.push_back(std::move(component));
    found_.clear();
    engine_->structureChanged();
    engine_->registerComponent(c);
    // On an inactive object, or while a scene is being built, the creation steps are not run here.
    if (activeInHierarchy_ && !engine_->isBuildingScene()) engine_->runCreationSteps(*this);
}

} // namespace eng
