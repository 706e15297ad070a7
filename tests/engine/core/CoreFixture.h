// SPDX-License-Identifier: MIT
// Shared fixtures of the engine-core tests: a component that writes every step the engine
// calls on it into a shared log, and an engine that owns that log.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace coretest {

using StepLog = std::vector<std::string>;

constexpr float kFrame = 1.0f / 60.0f;

// Logs "name.step" for each engine step; a hook may act right after a step is logged.
class Recorder : public eng::ComponentOf<Recorder> {
public:
    using Hook = std::function<void(Recorder&)>;

    Recorder(StepLog& log, std::string recorderName) : name(std::move(recorderName)), log_(&log) {}

    void on(const std::string& step, Hook hook) { hooks_[step] = std::move(hook); }
    void note(const std::string& what) { log_->push_back(name + "." + what); }
    std::uint64_t frameCount() const { return engine().time().frameCount; }

    std::string name;
    int counter = 0; // plain state, so a test can see that copies carry it

    void onCreate() override { step("create"); }
    void onEnabled() override { step("enabled"); }
    void onFirstEnabled() override { step("first"); }
    void onFrame() override { step("frame"); }
    void onAfterFrame() override { step("after"); }
    void onPhysicsStep() override { step("physics"); }
    void onDisabled() override { step("disabled"); }
    void onRemoved() override { step("removed"); }
    void onInputStep() override { step("input"); }
    void onAnimatorStep(float) override { step("animator"); }

private:
    void step(const std::string& stepName) {
        note(stepName);
        auto it = hooks_.find(stepName);
        if (it != hooks_.end()) it->second(*this);
    }

    StepLog* log_;
    std::map<std::string, Hook> hooks_;
};

// The entries of log whose step (the part after "name.") is one of steps, in order.
inline StepLog only(const StepLog& log, const std::vector<std::string_view>& steps) {
    StepLog kept;
    for (const auto& entry : log) {
        const auto dot = entry.find('.');
        const std::string_view step =
            dot == std::string::npos ? std::string_view(entry) : std::string_view(entry).substr(dot + 1);
        for (auto s : steps)
            if (step == s) kept.push_back(entry);
    }
    return kept;
}

// An engine with a step log; usable as a fixture base or as a fresh world per table row.
// The log is declared first so it outlives the engine's removal steps at teardown.
struct TestWorld {
    StepLog log;
    eng::Engine engine;

    Recorder& record(eng::SceneObject& object, std::string name) {
        return object.addComponent<Recorder>(log, std::move(name));
    }
    // A new object named name carrying a Recorder of the same name.
    eng::SceneObject& recorded(const std::string& name, eng::SceneObject* parent = nullptr) {
        auto& object = engine.createObject(name, parent);
        record(object, name);
        return object;
    }
    static Recorder& recorderOf(const eng::SceneObject& object) { return *object.getComponent<Recorder>(); }
    void runFrames(int count, float dt = kFrame) {
        for (int i = 0; i < count; ++i) engine.runFrame(dt);
    }
    StepLog take() { return std::exchange(log, {}); }
};

class CoreTest : public ::testing::Test, public TestWorld {};

// Sets a flag when a sequence's frame is destroyed (the guard lives inside the coroutine).
struct EndGuard {
    bool* ended;
    explicit EndGuard(bool& flag) : ended(&flag) {}
    EndGuard(const EndGuard&) = delete;
    EndGuard& operator=(const EndGuard&) = delete;
    ~EndGuard() { *ended = true; }
};

} // namespace coretest
