// SPDX-License-Identifier: MIT
// The engine: scenes and their objects, the frame, time, input, physics, the random
// source and the outside services (settings store, sound, drawing). One engine runs the
// game; tests make their own. Main thread only: the thread that made it (calls that change
// the scenes or run the frame check it).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/audio/SoundMix.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Input.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/RunSettings.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"
#include "engine/core/Time.h"
#include "engine/core/Watched.h"
#include "engine/os/Translations.h"

namespace eng {

class AudioBackend;
class Camera;
class Component;
class NetBackend;
class PhysicsWorld;
class Platform;
class Renderer;
class SettingsStore;
class VideoBackend;

struct Screen {
    int width = 1280; // pixels
    int height = 720;
    bool touchPlatform = false; // the game reads touches, as on a phone
    bool keepAwake = false;     // the display should not dim or sleep while the game runs
    // False while a window has yet to put its first frame on screen: start-up work that frame
    // does not need (the desktop's bus, say) waits until it is true. Runs without one start true.
    bool firstFrameShown = true;
    // True while the player has paused the game (in a window its pause key or a pad's Start; in
    // any run the game's own ask, below), as against the pause of a window gone from the screen
    // (minimised, hidden): the game shows the player's pause, and no game time passes. The
    // runner sets it. Watched: what shows it rests until it changes.
    Watched<bool> pausedByPlayer{false};
    // The game's own ask for the player's pause (true) or its end (false): a pause button, the
    // pause screen's Resume. The runner takes it after the frame that asked, as it takes the
    // pause key, and clears it; a run without a runner leaves it unanswered.
    std::optional<bool> playerPauseAsked;
    // Whether the frame waits for work the game hands a worker thread (an icon bundle's
    // checking) in the step that first asks for its result, so a run repeats frame for frame.
    // The window sets it false: its frames go on meanwhile. Runs without one leave it true.
    bool waitsForWorkers = true;
    // The player's UI size: every canvas's scale factor is multiplied by it (1 to 2). The game
    // sets it from the player's setting.
    float uiScale = 1;
    // The keyboard keys that pause the game in a window, besides the Pause key: the game sets
    // them from the player's key binding.
    std::vector<Key> pauseKeys{Key::P};
};

enum class AppEvent { Pause, Resume, Focus, Blur };

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // State that a layer above the engine keeps for this engine alone (the game's context, an
    // SDK's link to its driver): one object of each type, made on first ask with this engine
    // and dropped with the engine, after its scenes. Two engines never share one.
    class Extension {
    public:
        virtual ~Extension() = default;
    };
    template <class T>
    T& extension() {
        static_assert(std::is_base_of_v<Extension, T>, "an engine extension derives from Engine::Extension");
        if (T* found = findExtension<T>()) return *found;
        auto made = std::make_unique<T>(*this);
        T& ref = *made;
        extensions_.emplace_back(std::type_index(typeid(T)), std::move(made));
        return ref;
    }
    // The extension of type T if one was made, else null.
    template <class T>
    T* findExtension() const {
        for (const auto& [type, ext] : extensions_)
            if (type == std::type_index(typeid(T))) return static_cast<T*>(ext.get());
        return nullptr;
    }

    // --- services (owned by the engine; defaults: in-memory store, silent audio, null video, no
    // network, no drawing)
    SettingsStore& store() { return *store_; }
    void setStore(std::unique_ptr<SettingsStore> store);
    AudioBackend& audio() { return *audio_; }
    void setAudio(std::unique_ptr<AudioBackend> audio);
    // The levels of music and effects that sound sources play at (engine/audio/SoundMix.h).
    SoundMix& soundMix() { return soundMix_; }
    VideoBackend& video() { return *video_; }
    void setVideo(std::unique_ptr<VideoBackend> video);
    // Web downloads (engine/net/Net.h); the default reaches no network.
    NetBackend& net() { return *net_; }
    void setNet(std::unique_ptr<NetBackend> net);
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    // The per-user folder that keeps the game's files across runs (settings, caches).
    const std::filesystem::path& dataDirectory() const { return dataDirectory_; }
    void setDataDirectory(std::filesystem::path dir) { dataDirectory_ = std::move(dir); }
    // The run's settings (--set KEY=VALUE over the defaults at each point of use).
    RunSettings& settings() { return settings_; }
    const RunSettings& settings() const { return settings_; }
    // The device: reachability, addresses, device facts, toasts (default: headless).
    Platform& platform() { return *platform_; }
    void setPlatform(std::unique_ptr<Platform> platform);
    // The language the player reads and the catalogues it comes from (engine/os/Translations.h).
    Translations& translations() { return translations_; }
    const Translations& translations() const { return translations_; }
    PhysicsWorld& physics() { return *physics_; }
    const PhysicsWorld& physics() const { return *physics_; }
    // How far the frame's time is past the last physics step, as a share of a step (0..1):
    // drawing interpolates moving bodies by it.
    float physicsAlpha() const { return static_cast<float>(physicsAccumulator_ / Time::kPhysicsStep); }
    Random& random() { return random_; }
    Screen& screen() { return screen_; }
    const Time& time() const { return time_; }
    const Input& input() const { return input_; }
    // This frame's back key, taken from everything that would read it after the caller (a
    // modal canvas in the input step answers it instead).
    void takeBackKey() { input_.takeBack(); }
    SequenceScheduler& sequences() { return sequences_; }

    Camera* mainCamera() const { return mainCamera_.get(); }
    void setMainCamera(Camera* camera);

    // --- scenes: loads happen at the start of the next frame
    void registerScene(int buildIndex, std::string name, SceneBuilder builder);
    // The game's own loads: a scene not in the build is a programmer's error.
    void loadScene(int buildIndex);
    void loadScene(std::string_view name);
    // A load outside input asked for (the command line's scene): one not in the build is
    // refused with a warning. True when the load will happen.
    bool tryLoadScene(int buildIndex);
    bool tryLoadScene(std::string_view name);
    bool hasScene(int buildIndex) const;
    bool hasScene(std::string_view name) const;
    Scene& scene() { return *scene_; }
    Scene& persistentScene() { return *persistent_; }
    bool isBuildingScene() const { return building_; }
    // Called after each load with the new scene (the headless trace records loads).
    std::function<void(const Scene&)> onSceneLoaded;

    // --- objects
    // A new root object of the current scene, or a child of parent.
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    // Copies an object tree with its components into the current scene's roots. Links inside
    // the tree follow the copy; the copy keeps the original's active flags.
    SceneObject& instantiate(const SceneObject& original, Vec3 position, Quat rotation);
    SceneObject& instantiate(const SceneObject& original);
    // Removal at the removal stage of this frame, or the first one delaySeconds later.
    // Removing twice is harmless; the earlier time wins.
    void remove(SceneObject& object, float delaySeconds = 0);
    // Moves a root object to the persistent scene, which scene loads leave alone.
    void keepAcrossScenes(SceneObject& object);
    // Active objects only, current scene first, then the persistent one.
    SceneObject* find(std::string_view name) const;
    SceneObject* findWithTag(std::string_view tag) const;
    template <class T>
    T* findComponent() const {
        T* found = nullptr;
        forEachComponent([&](Component& c) {
            if (!found && c.isActiveAndEnabled()) found = dynamic_cast<T*>(&c);
        });
        return found;
    }

    // --- the frame
    void queueInput(const InputEvent& event) { pendingInput_.push_back(event); }
    void queueAppEvent(AppEvent event) { pendingApp_.push_back(event); }
    // What the next frame will fold in, in order (a recording of the run writes it down).
    const std::vector<InputEvent>& pendingInput() const { return pendingInput_; }
    const std::vector<AppEvent>& pendingAppEvents() const { return pendingApp_; }
    // Runs one frame of dt seconds of game time (see the order in Engine.cpp).
    void runFrame(float dt);
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    bool paused() const { return paused_; }
    bool focused() const { return focused_; }

    // Grows whenever objects are made, removed or reparented, or components added: caches of
    // what hangs where compare it instead of searching the tree every frame.
    std::uint64_t structureVersion() const { return structureVersion_; }
    // The engine time at the last animator stage: animators resting since an earlier one owe
    // the time between.
    double animatedUntil() const { return animatedUntil_; }
    void structureChanged() { ++structureVersion_; }

    // --- for the parts of the engine that hang off components
    void registerComponent(Component& component);
    void forEachComponent(const std::function<void(Component&)>& fn) const;
    void runCreationSteps(SceneObject& object);

private:
    friend class SceneObject;
    friend class Component;

    struct PendingRemoval {
        Handle<SceneObject> object;
        double due;
    };

    std::optional<std::size_t> sceneSlot(int buildIndex) const;
    std::optional<std::size_t> sceneSlot(std::string_view name) const;
    // Asserts that the caller is on the thread that made the engine.
    void expectMainThread(const char* call) const;
    void applySceneLoad();
    void runFrameStages(float dt);
    void unloadScene(Scene& scene);
    // The create step of each of object's components still without one, in order, while the
    // object stays active (a create step may switch it off: the rest wait for it to come back).
    void runCreateSteps(SceneObject& object);
    void runFirstEnabledSteps();
    void runRemovals();
    // The removal steps of every component in the tree, children before their parents, each
    // one's sequences stopped first; the components leave the engine's lists.
    void runRemovalSteps(SceneObject& root);
    void destroyObject(SceneObject& object);
    void objectBecameActive(SceneObject& object);
    void objectBecameInactive(SceneObject& object);
    void compactComponents();
    void unregisterComponent(Component& component);
    // Puts the component in, or takes it out of, each stage's list as it now is (live: active
    // and enabled, and not being removed).
    void relistComponent(Component& component);
    void relistComponent(Component& component, bool live);
    // Runs step on every live component of a stage's list, in creation order.
    template <class Fn>
    void runStage(Component::Stage stage, Fn&& step);
    std::vector<std::unique_ptr<SceneObject>>& siblingsOf(SceneObject& object);

    struct SceneEntry {
        int buildIndex;
        std::string name;
        SceneBuilder builder;
    };

    // Declared first, so they outlive everything a component might call while being removed.
    std::vector<std::pair<std::type_index, std::unique_ptr<Extension>>> extensions_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<AudioBackend> audio_;
    SoundMix soundMix_;
    std::unique_ptr<VideoBackend> video_;
    std::unique_ptr<NetBackend> net_;
    RunSettings settings_;
    std::filesystem::path dataDirectory_;
    std::unique_ptr<Platform> platform_; // after the settings it reads
    std::unique_ptr<PhysicsWorld> physics_;
    Renderer* renderer_ = nullptr;
    Random random_;
    Screen screen_;
    Translations translations_;
    Time time_;
    Input input_;
    SequenceScheduler sequences_;
    Handle<Camera> mainCamera_;

    std::vector<SceneEntry> sceneEntries_;
    std::optional<std::size_t> pendingScene_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Scene> persistent_;
    bool building_ = false;
    bool inFrame_ = false; // runFrame is running: a frame never starts inside another
    std::thread::id mainThread_ = std::this_thread::get_id();

    std::vector<Component*> components_; // creation order; null once freed
    // For each stage, in creation order, the active and enabled components that may still do
    // something in it, so a frame walks only the few that work in each stage: a component
    // leaves a list while it is inactive or disabled, and for good once it has shown it does
    // nothing there. A component taken out keeps its place (null) until the lists are compacted.
    struct StageEntry {
        std::uint64_t serial;
        Component* component;
    };
    std::array<std::vector<StageEntry>, Component::kStageCount> stageLists_;
    // The entry each stage's walk is at, kept here so a component listed during the walk
    // before that point moves the walk along with it.
    std::array<std::size_t, Component::kStageCount> stageCursor_{};
    std::uint64_t nextSerial_ = 1;
    std::vector<Handle<Component>> firstEnabledPending_;
    std::vector<PendingRemoval> removals_;
    std::vector<InputEvent> pendingInput_;
    std::vector<AppEvent> pendingApp_;
    double physicsAccumulator_ = 0;
    bool quitRequested_ = false;
    bool paused_ = false;
    bool focused_ = true;
    int iterating_ = 0;
    std::uint64_t structureVersion_ = 1;
    double animatedUntil_ = 0;
    bool componentsDirty_ = false;
};

} // namespace eng
