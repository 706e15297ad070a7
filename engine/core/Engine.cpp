// SPDX-License-Identifier: MIT
#include "engine/core/Engine.h"

#include <algorithm>
#include <bit>
#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Assert.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/net/Net.h"
#include "engine/os/Platform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/store/MemorySettingsStore.h"
#include "engine/video/VideoBackend.h"

namespace eng {

namespace {

// Visits an object tree depth first, parents before children.
template <class Fn>
void walk(const std::vector<std::unique_ptr<SceneObject>>& roots, Fn&& fn) {
    // The walk goes by index and reads the size each round, so it stays valid if fn appends to the
    // list; the object itself sits behind a unique_ptr and does not move.
    for (std::size_t i = 0; i < roots.size(); ++i) {
        SceneObject& o = *roots[i];
        fn(o);
        walk(o.children(), fn);
    }
}

SceneObject* findIn(const std::vector<std::unique_ptr<SceneObject>>& roots,
                    const std::function<bool(const SceneObject&)>& match) {
    for (auto& r : roots) {
        // An inactive object hides its whole subtree from the search, as its children are not
        // active in the hierarchy either.
        if (!r->activeInHierarchy()) continue;
        if (match(*r)) return r.get();
        if (auto* f = findIn(r->children(), match)) return f;
    }
    return nullptr;
}

} // namespace

// The services start with built-in defaults, so audio_, store_ and the others can be called before
// a setter replaces them. Both starting scenes carry build index -1, and scene_ exists from the
// start, so createObject has a scene to fill before the first load.
Engine::Engine()
    : store_(std::make_unique<MemorySettingsStore>()), audio_(makeNullAudioBackend()),
      video_(makeNullVideoBackend(*this)), net_(std::make_unique<NullNetBackend>()),
      platform_(makeHeadlessPlatform(settings_)), physics_(std::make_unique<PhysicsWorld>(*this)),
      scene_(std::make_unique<Scene>(-1, "")), persistent_(std::make_unique<Scene>(-1, "persistent")) {}

Engine::~Engine() {
    // Objects go before the services their components may still call while being removed.
    unloadScene(*scene_);
    unloadScene(*persistent_);
}

void Engine::setStore(std::unique_ptr<SettingsStore> store) { store_ = std::move(store); }
// The mix drops its voice records with the backend that issued them, since the new backend does
// not know those ids. Channel levels are kept and apply to the next voices.
void Engine::setAudio(std::unique_ptr<AudioBackend> audio) {
    audio_ = std::move(audio);
    soundMix_.forgetVoices();
}
void Engine::setVideo(std::unique_ptr<VideoBackend> video) { video_ = std::move(video); }
void Engine::setNet(std::unique_ptr<NetBackend> net) { net_ = std::move(net); }
void Engine::setPlatform(std::unique_ptr<Platform> platform) { platform_ = std::move(platform); }
void Engine::setMainCamera(Camera* camera) { mainCamera_ = camera; }

// ---------------------------------------------------------------- scenes

void Engine::expectMainThread(const char* call) const {
    ARCHERY_ASSERT(std::this_thread::get_id() == mainThread_,
                   std::string("Engine::") + call + " called off the thread that made the engine");
}

void Engine::registerScene(int buildIndex, std::string name, SceneBuilder builder) {
    expectMainThread("registerScene");
    sceneEntries_.push_back({buildIndex, std::move(name), std::move(builder)});
}

namespace {

std::string notInBuild(int buildIndex) {
    return "Scene " + std::to_string(buildIndex) + " is not in the build; the load is ignored";
}
std::string notInBuild(std::string_view name) {
    return "Scene \"" + std::string(name) + "\" is not in the build; the load is ignored";
}

} // namespace

// Returns a position in sceneEntries_, not a build index. Entries are searched in the order they
// were registered, so the first one wins when two share an index.
std::optional<std::size_t> Engine::sceneSlot(int buildIndex) const {
    for (std::size_t i = 0; i < sceneEntries_.size(); ++i)
        if (sceneEntries_[i].buildIndex == buildIndex) return i;
    return std::nullopt;
}

std::optional<std::size_t> Engine::sceneSlot(std::string_view name) const {
    for (std::size_t i = 0; i < sceneEntries_.size(); ++i)
        if (sceneEntries_[i].name == name) return i;
    return std::nullopt;
}

// Only records the request; applySceneLoad carries it out at the start of the next frame. Of
// several requests before then the last known scene wins, and an unknown index leaves an earlier
// request standing.
void Engine::loadScene(int buildIndex) {
    expectMainThread("loadScene");
    const auto slot = sceneSlot(buildIndex);
    if (ARCHERY_ASSERT(slot, notInBuild(buildIndex))) pendingScene_ = slot;
}

void Engine::loadScene(std::string_view name) {
    expectMainThread("loadScene");
    const auto slot = sceneSlot(name);
    if (ARCHERY_ASSERT(slot, notInBuild(name))) pendingScene_ = slot;
}

// Differs from loadScene in how it treats an unknown scene: it logs a warning and returns false
// whatever the assert mode. True means the load is pending, not done.
bool Engine::tryLoadScene(int buildIndex) {
    expectMainThread("tryLoadScene");
    const auto slot = sceneSlot(buildIndex);
    if (!slot)
        Log::warning(notInBuild(buildIndex));
    else
        pendingScene_ = slot;
    return slot.has_value();
}

bool Engine::tryLoadScene(std::string_view name) {
    expectMainThread("tryLoadScene");
    const auto slot = sceneSlot(name);
    if (!slot)
        Log::warning(notInBuild(name));
    else
        pendingScene_ = slot;
    return slot.has_value();
}

bool Engine::hasScene(int buildIndex) const { return sceneSlot(buildIndex).has_value(); }
bool Engine::hasScene(std::string_view name) const { return sceneSlot(name).has_value(); }

void Engine::applySceneLoad() {
    if (!pendingScene_) return;
    const SceneEntry& entry = sceneEntries_[*pendingScene_];
    // Cleared before the unload and the builder run, so a load requested by a removal step or by
    // the builder is kept for the next frame instead of being wiped.
    pendingScene_.reset();
    unloadScene(*scene_);
    scene_ = std::make_unique<Scene>(entry.buildIndex, entry.name);

    // While this is set, objectBecameActive only updates the stage lists. That holds back the
    // steps until the whole scene stands, so an onCreate can find objects the builder made later.
    building_ = true;
    entry.builder(*this);
    building_ = false;

    // Every creation step of the new scene, then every enabled step. The persistent scene is
    // walked too, for objects the builder moved there (its started objects are left as they are).
    std::vector<SceneObject*> active;
    auto collect = [&](SceneObject& o) {
        if (o.activeInHierarchy()) active.push_back(&o);
    };
    walk(scene_->roots(), collect);
    walk(persistent_->roots(), collect);
    // Handles instead of pointers, because the steps run code that can change the scene: an entry
    // whose object has gone reads null, and one that was deactivated meanwhile is skipped.
    std::vector<Handle<SceneObject>> handles(active.begin(), active.end());
    for (auto& h : handles)
        if (h && h->activeInHierarchy()) runCreateSteps(*h);
    // runCreationSteps goes through the create steps again, but created_ makes that a no-op except
    // for components added since the first pass.
    for (auto& h : handles)
        if (h && h->activeInHierarchy()) runCreationSteps(*h);
    if (onSceneLoaded) onSceneLoaded(*scene_);
}

void Engine::unloadScene(Scene& scene) {
    // Detach the roots first so callbacks during removal see the scene already empty. Objects
    // those callbacks make land in this scene again and go with it in the next round.
    while (!scene.roots_.empty()) {
        auto roots = std::move(scene.roots_);
        scene.roots_.clear();
        for (auto& r : roots)
            if (r->activeInHierarchy()) r->refreshActiveInHierarchy(false);
        // All the roots are deactivated before the first onRemoved, and none is freed until every
        // root has had its removal steps, so a callback can still reach objects in the other
        // detached trees.
        for (auto& r : roots) runRemovalSteps(*r);
        roots.clear();
    }
    compactComponents();
}

// ---------------------------------------------------------------- objects

std::vector<std::unique_ptr<SceneObject>>& Engine::siblingsOf(SceneObject& object) {
    return object.parent_ ? object.parent_->children_ : object.scene_->roots_;
}

// Without a parent the object becomes a root of the current scene, active at once; a child joins
// its parent's scene, which may be the persistent one, and takes over its active state.
SceneObject& Engine::createObject(std::string name, SceneObject* parent) {
    expectMainThread("createObject");
    Scene* scene = parent ? parent->scene_ : scene_.get();
    auto obj = std::make_unique<SceneObject>(*this, scene, std::move(name));
    SceneObject& ref = *obj;
    structureChanged();
    ref.parent_ = parent;
    (parent ? parent->children_ : scene->roots_).push_back(std::move(obj));
    ref.activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
    return ref;
}

namespace {

// Copies the name, tag and local transform of one object and records the pair in the map. The
// parent, active flag, children and components are left to instantiate.
std::unique_ptr<SceneObject> copyNode(Engine& engine, Scene* scene, const SceneObject& from, CloneMap& map) {
    auto obj = std::make_unique<SceneObject>(engine, scene, from.name());
    map.add(&from, obj.get());
    obj->setTag(from.tag());
    obj->setLocalPosition(from.localPosition());
    obj->setLocalRotation(from.localRotation());
    obj->setLocalScale(from.localScale());
    return obj;
}

} // namespace

// Works in passes: first the objects, then their components, then the links, since a link may
// point at a component cloned later in the list. Links that lead out of the copied tree are not in
// the map and keep their target. The copy goes into the current scene, even when the original is
// in the persistent one.
SceneObject& Engine::instantiate(const SceneObject& original, Vec3 position, Quat rotation) {
    expectMainThread("instantiate");
    CloneMap map;
    std::vector<std::pair<const SceneObject*, SceneObject*>> pairs;
    // Build the copy unlinked (inactive in the hierarchy), so no step runs half-way through.
    std::function<std::unique_ptr<SceneObject>(const SceneObject&, SceneObject*)> copy = [&](const SceneObject& from,
                                                                                             SceneObject* parent) {
        auto obj = copyNode(*this, scene_.get(), from, map);
        obj->parent_ = parent;
        obj->activeSelf_ = from.activeSelf();
        pairs.emplace_back(&from, obj.get());
        for (auto& child : from.children()) obj->children_.push_back(copy(*child, obj.get()));
        return obj;
    };
    auto root = copy(original, nullptr);
    for (auto& [from, to] : pairs) {
        for (auto& c : from->components()) {
            auto clone = c->clone();
            map.add(c.get(), clone.get());
            clone->object_ = to;
            to->components_.push_back(std::move(clone));
        }
    }
    for (auto& [from, to] : pairs)
        for (auto& c : to->components_) {
            // Pairs are listed parents first, so the copies get their serials, and with them their
            // place in each stage, in that order.
            registerComponent(*c);
            c->remapLinks(map);
        }
    structureChanged();
    SceneObject& ref = *root;
    // The copy is placed before it is activated, so its onCreate and onEnabled already see the
    // final position and rotation.
    root->setPosition(position);
    root->setRotation(rotation);
    scene_->roots_.push_back(std::move(root));
    ref.refreshActiveInHierarchy(true);
    return ref;
}

SceneObject& Engine::instantiate(const SceneObject& original) {
    return instantiate(original, original.position(), original.rotation());
}

// Queues the object for the removal stage; a negative delay counts as zero. A repeated request can
// only bring the removal forward: at time 10 a delay of 5 makes it due at 15, a second call with 2
// moves it to 12, and a third with 9 changes nothing.
void Engine::remove(SceneObject& object, float delaySeconds) {
    expectMainThread("remove");
    const double due = time_.time + std::max(0.0f, delaySeconds);
    for (auto& r : removals_)
        if (r.object == &object) {
            r.due = std::min(r.due, due);
            return;
        }
    removals_.push_back({Handle<SceneObject>(&object), due});
}

// Moves a root with its whole tree to the persistent scene. A child object is left where it is,
// since its parent owns it.
void Engine::keepAcrossScenes(SceneObject& object) {
    if (object.parent_ || object.scene_ == persistent_.get()) return;
    auto& roots = object.scene_->roots_;
    auto it = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == &object; });
    // unloadScene detaches the roots before it runs removal steps, so a call from such a step
    // finds nothing here and the object is not rescued.
    if (it == roots.end()) return;
    auto owned = std::move(*it);
    roots.erase(it);
    owned->setSceneRecursive(persistent_.get());
    persistent_->roots_.push_back(std::move(owned));
}

// Sees active objects only, and prefers the current scene to the persistent one when both hold a
// match.
SceneObject* Engine::find(std::string_view name) const {
    auto match = [&](const SceneObject& o) { return o.name() == name; };
    if (auto* f = findIn(scene_->roots(), match)) return f;
    return findIn(persistent_->roots(), match);
}

SceneObject* Engine::findWithTag(std::string_view tag) const {
    auto match = [&](const SceneObject& o) { return o.tag() == tag; };
    if (auto* f = findIn(scene_->roots(), match)) return f;
    return findIn(persistent_->roots(), match);
}

// Deactivates first, so onDisabled comes before onRemoved. The owner's list is searched only after
// those steps, as they may have changed it; the erase then frees the object with its subtree.
void Engine::destroyObject(SceneObject& object) {
    if (object.activeInHierarchy()) object.refreshActiveInHierarchy(false);
    runRemovalSteps(object);
    structureChanged();
    auto& siblings = siblingsOf(object);
    auto pos = std::find_if(siblings.begin(), siblings.end(), [&](auto& p) { return p.get() == &object; });
    if (pos != siblings.end()) siblings.erase(pos);
}

// Collects parents before children and then goes backwards, so children are told before their
// parents. For A with children B and C the list is A, B, C and the steps run C, B, A. A component
// that never had onCreate gets no onRemoved, but is still unregistered.
void Engine::runRemovalSteps(SceneObject& root) {
    std::vector<SceneObject*> all{&root};
    walk(root.children(), [&](SceneObject& o) { all.push_back(&o); });
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        for (auto& c : (*it)->components_) {
            sequences_.stopAll(*c);
            if (c->created_) c->onRemoved();
            unregisterComponent(*c);
        }
}

void Engine::runRemovals() {
    const double now = time_.time;
    // Due objects are gathered first and destroyed after the erase, because their removal steps
    // may call remove() and so append to removals_. Such new requests wait for the next frame's
    // removal stage.
    std::vector<Handle<SceneObject>> due;
    removals_.erase(std::remove_if(removals_.begin(), removals_.end(),
                                   [&](const PendingRemoval& r) {
                                       if (!r.object) return true;
                                       if (r.due > now) return false;
                                       due.push_back(r.object);
                                       return true;
                                   }),
                    removals_.end());
    // Looked up again here: a parent removed first takes its children with it.
    for (auto& h : due)
        if (h) destroyObject(*h);
}

// ---------------------------------------------------------------- components

namespace {

// Turns a stage's bit into its index in stageLists_: kPhysicsStage is 4, the third bit, so its
// slot is 2.
int stageSlot(Component::Stage stage) { return std::countr_zero(static_cast<unsigned>(stage)); }

} // namespace

void Engine::registerComponent(Component& component) {
    component.registryIndex_ = components_.size();
    components_.push_back(&component);
    // Must be set before relisting, as relistComponent ignores a component with serial 0. Serials
    // only grow, which gives the stage lists their order.
    component.listing_.serial = nextSerial_++;
    relistComponent(component);
}

void Engine::unregisterComponent(Component& component) {
    // The slot is emptied, not erased, so walks in progress and the registryIndex_ of other
    // components stay right until compactComponents closes the gap.
    components_[component.registryIndex_] = nullptr;
    relistComponent(component, false);
    componentsDirty_ = true;
}

void Engine::relistComponent(Component& component) { relistComponent(component, component.isActiveAndEnabled()); }

// Brings the component's place in the five stage lists in line with its state; a repeated call
// changes nothing. It is listed where it is live and neither idle nor resting: with idleStages_ 1
// and resting 4, a live component is listed in slots 1, 3 and 4. Each list stays sorted by serial,
// which the binary search relies on.
void Engine::relistComponent(Component& component, bool live) {
    auto& listing = component.listing_;
    if (listing.serial == 0) return;
    // A rest ends when the component stops being live.
    if (!live) listing.resting = 0;
    for (int s = 0; s < Component::kStageCount; ++s) {
        const auto bit = static_cast<std::uint8_t>(1u << s);
        const bool wanted = live && !((component.idleStages_ | listing.resting) & bit);
        if (wanted == ((listing.stages & bit) != 0)) continue;
        auto& list = stageLists_[s];
        auto at = std::lower_bound(list.begin(), list.end(), listing.serial,
                                   [](const StageEntry& e, std::uint64_t serial) { return e.serial < serial; });
        if (wanted) {
            // An entry emptied since the last compaction still holds its serial, so it is filled
            // again; inserting would list the component twice.
            if (at != list.end() && at->serial == listing.serial) {
                at->component = &component; // back in its old place
            } else {
                const auto pos = static_cast<std::size_t>(at - list.begin());
                list.insert(at, StageEntry{listing.serial, &component});
                // An insert at or before the cursor pushes the entry being stepped one place on,
                // so the cursor follows it. With the cursor at 3 and an insert at 1, that entry is
                // now at 4; without this the walk would step it again. In a list not being walked
                // the shift does no harm, as runStage starts from 0.
                if (iterating_ > 0 && pos <= stageCursor_[s]) ++stageCursor_[s];
            }
            listing.stages |= bit;
        } else {
            // Emptied in place, because erasing would shift the entries after it and make a
            // running walk skip one.
            if (at != list.end() && at->serial == listing.serial) at->component = nullptr;
            listing.stages &= static_cast<std::uint8_t>(~bit);
            componentsDirty_ = true;
        }
    }
}

// Visits disabled components and those on inactive objects too. fn must not register components,
// since growing components_ would invalidate this loop.
void Engine::forEachComponent(const std::function<void(Component&)>& fn) const {
    for (auto* c : components_)
        if (c) fn(*c);
}

void Engine::runCreateSteps(SceneObject& object) {
    Handle<SceneObject> keep(&object);
    // An onCreate may add components, deactivate the object or cause it to go, so the size, the
    // handle and the active state are checked before each one. Disabled components get onCreate as
    // well.
    for (std::size_t i = 0; i < object.components_.size() && keep && object.activeInHierarchy(); ++i) {
        Component& c = *object.components_[i];
        if (!c.created_) {
            // Set before the call, so that a nested pass over the same object does not create the
            // component twice.
            c.created_ = true;
            c.onCreate();
        }
    }
}

void Engine::runCreationSteps(SceneObject& object) {
    runCreateSteps(object);
    Handle<SceneObject> keep(&object);
    for (std::size_t i = 0; i < object.components_.size() && keep && object.activeInHierarchy(); ++i) {
        Component& c = *object.components_[i];
        // Looks at enabled_ only now, so a component that was disabled during the create steps
        // gets no onEnabled.
        if (c.created_ && c.enabled_ && !c.enabledStepDone_) {
            c.enabledStepDone_ = true;
            c.onEnabled();
            // The first-enabled step is queued, not run here. Disabling and enabling again before
            // the queue is run can queue a component twice; firstEnabledDone_ makes the second
            // entry harmless.
            if (!c.firstEnabledDone_) firstEnabledPending_.emplace_back(&c);
        }
    }
}

void Engine::objectBecameActive(SceneObject& object) {
    for (auto& c : object.components_) relistComponent(*c);
    // During a scene build the steps are left to applySceneLoad, which runs them when the builder
    // has returned.
    if (!building_) runCreationSteps(object);
}

// Relisting first ends the components' rests. Each one's sequences are stopped before its
// onDisabled; Component::setEnabled, by contrast, stops none.
void Engine::objectBecameInactive(SceneObject& object) {
    for (auto& c : object.components_) relistComponent(*c);
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        sequences_.stopAll(c);
        if (c.enabledStepDone_) {
            c.enabledStepDone_ = false;
            c.onDisabled();
        }
    }
}

void Engine::runFirstEnabledSteps() {
    // Repeats until the queue is empty, because an onFirstEnabled may activate objects that queue
    // more. The queue is moved out first, so these additions do not disturb the loop over pending.
    while (!firstEnabledPending_.empty()) {
        auto pending = std::move(firstEnabledPending_);
        firstEnabledPending_.clear();
        for (auto& h : pending) {
            Component* c = h.get();
            // A component that is inactive or disabled by now drops out of the queue with its flag
            // still unset, so its next onEnabled queues it again.
            if (!c || c->firstEnabledDone_ || !c->isActiveAndEnabled()) continue;
            c->firstEnabledDone_ = true;
            c->onFirstEnabled();
        }
    }
}

void Engine::compactComponents() {
    // Walks hold positions in these lists, so nothing may shift while one runs; the dirty flag
    // stays set and a later call does the work.
    if (!componentsDirty_ || iterating_ > 0) return;
    std::size_t out = 0;
    for (auto* c : components_) {
        if (!c) continue;
        c->registryIndex_ = out;
        // Packs in place: out never passes the slot being read. [A, null, B] becomes [A, B], and
        // B's registryIndex_ goes from 2 to 1.
        components_[out++] = c;
    }
    components_.resize(out);
    for (auto& list : stageLists_) std::erase_if(list, [](const StageEntry& e) { return e.component == nullptr; });
    componentsDirty_ = false;
}

// ---------------------------------------------------------------- the frame

namespace {

// Calls step on every live component of the registry as it stands when the stage begins;
// components made during the stage wait for the next one. Components known to do nothing in
// the stage are passed over.
// Every live component, for the steps any of them may answer (pause, focus).
template <class Fn>
void eachLive(std::vector<Component*>& list, int& iterating, Fn&& step) {
    // Holds off compaction, so index i keeps its meaning. The list is indexed afresh each round,
    // as a step that makes components may reallocate it; those lie past n and are not visited.
    ++iterating;
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c && c->isActiveAndEnabled()) step(*c);
    }
    --iterating;
}

} // namespace

// Walks one stage's list with the cursor kept in stageCursor_, not a local index, so that
// relistComponent can move it when it inserts. A stage must therefore not be walked again from
// inside its own walk.
template <class Fn>
void Engine::runStage(Component::Stage stage, Fn&& step) {
    const int s = stageSlot(stage);
    auto& list = stageLists_[s];
    auto& i = stageCursor_[s];
    ++iterating_;
    // Components made during the walk wait for the next one, as they always have.
    const std::uint64_t madeBefore = nextSerial_;
    // The list is sorted by serial, so the first entry made since the walk began ends it: all
    // entries after that are newer still.
    for (i = 0; i < list.size() && list[i].serial < madeBefore; ++i) {
        Component* c = list[i].component;
        if (!c || !c->isActiveAndEnabled()) continue;
        step(*c);
        // Still listed (the step may have removed it) and now known to do nothing here.
        if (i < list.size() && list[i].component == c && c->idleIn(stage)) {
            // Unlists the component as relistComponent would, but without a search. The base
            // version of a step sets the idle bit, so a component that does not override it is
            // called once and then left out.
            list[i].component = nullptr;
            c->listing_.stages &= static_cast<std::uint8_t>(~stage);
            componentsDirty_ = true;
        }
    }
    --iterating_;
}

void Engine::runFrame(float dt) {
    expectMainThread("runFrame");
    // A frame run from inside one (a step or a scene builder) would walk the stages it is in.
    if (!ARCHERY_ASSERT(!inFrame_, "Engine::runFrame called inside a frame; the call is ignored")) return;
    inFrame_ = true;
    struct FrameEnd {
        bool& inFrame;
        ~FrameEnd() { inFrame = false; } // also when a step throws
    } end{inFrame_};
    runFrameStages(dt);
}

void Engine::runFrameStages(float dt) {
    // After a long stall, game time moves on by kMaxFrameTime at most, which also limits how many
    // physics steps one frame has to catch up on. A negative dt counts as 0.
    dt = std::clamp(dt, 0.0f, Time::kMaxFrameTime);
    ++time_.frameCount;
    time_.deltaTime = dt;
    time_.time += dt;
    // The sequences' clock is set before the scene load, whose steps may already start sequences.
    sequences_.now = time_.time;
    sequences_.frame = time_.frameCount;

    // 1. A scene load asked for in the previous frame.
    applySceneLoad();

    // 2. Platform events: this frame's input, then pause/resume and focus changes.
    input_.beginFrame(pendingInput_);
    pendingInput_.clear();
    // Moved out before the handlers run, so an event queued by one of them waits for the next
    // frame.
    auto appEvents = std::move(pendingApp_);
    pendingApp_.clear();
    for (AppEvent e : appEvents) {
        // pause chooses which state an event changes and on gives its new value: Resume yields
        // pause true and on false, so paused_ is cleared and components get onPause(false).
        const bool pause = e == AppEvent::Pause || e == AppEvent::Resume;
        const bool on = e == AppEvent::Pause || e == AppEvent::Focus;
        if (pause) {
            paused_ = on;
            audio_->pauseAll(on);
        } else {
            focused_ = on;
        }
        eachLive(components_, iterating_, [&](Component& c) {
            if (pause)
                c.onPause(on);
            else
                c.onFocus(on);
        });
    }
    // Unlike the physics and frame steps, this one does not ask for firstEnabledDone_, so a new
    // component can get onInputStep before its onFirstEnabled.
    runStage(Component::kInputStage, [](Component& c) { c.onInputStep(); });

    // 3. First-enabled steps of components that have not had theirs.
    runFirstEnabledSteps();

    // 4. Physics: fixed steps by accumulator; contacts after each world step.
    physicsAccumulator_ += dt;
    // An accumulator of 0.05 runs two steps and carries 0.01 over to the next frame. The small
    // tolerance keeps rounding from putting off a step when the sum falls just short of a whole
    // one.
    while (physicsAccumulator_ + 1e-9 >= Time::kPhysicsStep) {
        physicsAccumulator_ -= Time::kPhysicsStep;
        // Physics steps and contact handlers read the fixed step as deltaTime; the frame's own
        // value is put back before the first-enabled steps.
        time_.deltaTime = Time::kPhysicsStep;
        runStage(Component::kPhysicsStage, [](Component& c) {
            if (c.firstEnabledDone_) c.onPhysicsStep();
        });
        physics_->step(Time::kPhysicsStep);
        physics_->deliverContacts();
        time_.deltaTime = dt;
        // Components enabled by a physics step or a contact get their first-enabled step here, in
        // time for the next physics step and this frame's onFrame.
        runFirstEnabledSteps();
    }

    // 5. Frame steps.
    runStage(Component::kFrameStage, [](Component& c) {
        // A component first enabled during this stage is still waiting in the queue, so it is
        // passed over until a later frame.
        if (c.firstEnabledDone_) c.onFrame();
    });

    // 6. Timed sequences waiting for the next frame, for seconds or for a condition.
    net_->deliver(time_.frameCount); // downloads of earlier frames that have ended, for this step's waits
    store_->deliverReports();
    sequences_.resumeFrameWaits(time_.time, time_.frameCount);

    // 7. Animators advance and fire their events.
    runStage(Component::kAnimatorStage, [dt](Component& c) { c.onAnimatorStep(dt); });
    animatedUntil_ = time_.time;

    // 8. After all frame steps.
    runStage(Component::kAfterFrameStage, [](Component& c) {
        // The same check keeps onAfterFrame from reaching a component before its onFirstEnabled,
        // for instance one made in this frame's onFrame.
        if (c.firstEnabledDone_) c.onAfterFrame();
    });

    // 9. Removals that are due.
    runRemovals();

    // 10. Drawing and sound output.
    audio_->advance(dt);
    video_->advance(dt);
    // Comes after the removals, so objects removed in this frame are no longer drawn. Without a
    // renderer the rest of the frame runs unchanged.
    if (renderer_) renderer_->draw(*this);

    // 11. Sequences waiting for the end of the frame, in the order they began waiting.
    sequences_.resumeEndOfFrame();

    // No stage walk is running at this point, so the entries emptied during the frame can be
    // dropped in one go.
    compactComponents();
}

} // namespace eng
