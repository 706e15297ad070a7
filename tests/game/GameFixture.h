// SPDX-License-Identifier: MIT
// A loaded game scene with helpers to drive the bow as a player would (mouse or touch in
// world units), to aim at the target, and to reach the scene's objects. The helpers are a
// player of one engine (GamePlayer): GameFixture is one over its own engine, and a test that
// runs engines side by side makes one for each.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "game/Context.h"
#include "game/play/DataManager.h"
#include "game/play/GameManager.h"
#include "game/shooting/Arrow.h"
#include "game/shooting/ArrowHead.h"
#include "game/shooting/BowController.h"
#include "game/shooting/DirectionManager.h"
#include "game/shooting/Target.h"
#include "scenes/Scenes.h"

namespace testing_game {

inline constexpr float kFrame = 1.0f / 60.0f;
inline constexpr float kFullPull = 0.8f;

// Plays the game scene loaded in one engine.
class GamePlayer {
public:
    explicit GamePlayer(eng::Engine& engine) : engine_(engine) {}

    // Runs after each of this player's frames, with its time step: another engine's frame, so
    // that two engines run side by side, frame for frame.
    std::function<void(float dt)> alongside;

    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) {
            engine_.runFrame(dt);
            if (alongside) alongside(dt);
        }
    }

    eng::SceneObject& named(const std::string& name) {
        eng::SceneObject* o = engine_.find(name);
        if (!o) throw std::runtime_error("no active object " + name);
        return *o;
    }
    game::BowController& bow() { return *game::context(engine_).bowController.get(); }
    game::GameManager& manager() { return *game::context(engine_).gameManager.get(); }
    game::Target& target() { return *game::context(engine_).target.get(); }
    eng::SceneObject* arrowOnBow() { return bow().currentArrow.get(); }
    int score() { return game::context(engine_).currentScore(); }
    int arrows() { return game::context(engine_).numberOfArrows(); }

    eng::Vec2 toScreen(eng::Vec3 world) {
        eng::Vec3 s = engine_.mainCamera()->worldToScreen(world);
        return {s.x, s.y};
    }
    void mouse(eng::InputEvent::Kind kind, eng::Vec3 world) {
        eng::InputEvent e;
        e.kind = kind;
        e.position = toScreen(world);
        engine_.queueInput(e);
    }
    void touch(eng::TouchPhase phase, eng::Vec3 world, int finger = 0) {
        eng::InputEvent e;
        e.kind = eng::InputEvent::Kind::Touch;
        e.phase = phase;
        e.fingerId = finger;
        e.position = toScreen(world);
        engine_.queueInput(e);
    }

    // The string's rest point: a touch held here leaves the arrow at rest.
    eng::Vec3 ropePoint() { return bow().ropeTransform->position(); }

    // Presses at the string, drags to `pull` (world), holds, releases there, and runs frames
    // until the physics step has taken the launch request (at 60 frames a second some frames
    // have no physics step).
    void pullAndRelease(eng::Vec3 pull) {
        mouse(eng::InputEvent::Kind::MouseDown, ropePoint());
        frames(1);
        mouse(eng::InputEvent::Kind::MouseMove, pull);
        frames(2);
        mouse(eng::InputEvent::Kind::MouseUp, pull);
        frames(1);
        for (int i = 0; i < 3 && bow().launchRequested; ++i) frames(1);
    }

    // A pull point `distance` units behind the string along the aim `angle` (degrees).
    eng::Vec3 pullPoint(float angleDeg, float distance) {
        const eng::Vec3 bowPos = bow().object().position();
        const float r = angleDeg * eng::kDegToRad;
        // The aim angle is that of the touch seen from the bow, mirrored: pull behind the bow.
        const eng::Vec3 dir{-std::cos(r), -std::sin(r), 0};
        // The string lies this far behind the grip whatever the bow's turn.
        const float stringOffset = (ropePoint() - bowPos).length();
        return bowPos + dir * (stringOffset + distance);
    }

    // Runs frames until the shot in flight has ended (next arrow on the bow, game over or
    // a stuck arrow's hide), at most `limit` frames.
    void untilShotEnds(int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            frames(1);
            if (arrowOnBow() || !bow().object().activeInHierarchy()) return;
        }
    }

    // Where a launch at `angle` with a full pull crosses the plane x = faceX: the arrow's y.
    // Steps like the physics does (velocity first, then position, 0.02 s).
    float heightAt(float angleDeg, float faceX) {
        const float r = angleDeg * eng::kDegToRad;
        const eng::Vec2 dir{std::cos(r), std::sin(r)};
        const float mass = 1.25f;
        const float dt = 0.02f;
        const eng::Vec3 bowPos = bow().object().position();
        // The tip rests 1.4 ahead of the grip; a full pull draws it back by 0.8.
        eng::Vec2 p{bowPos.x + dir.x * (1.4f - kFullPull), bowPos.y + dir.y * (1.4f - kFullPull)};
        eng::Vec2 v = dir * (kFullPull * 2000 / mass * dt);
        v.y -= 9.81f * dt;
        p = p + v * dt;
        for (int i = 0; i < 500 && p.x < faceX; ++i) {
            const eng::Vec2 before = p;
            v.y -= 9.81f * dt;
            p = p + v * dt;
            if (p.x >= faceX) return before.y + (p.y - before.y) * (faceX - before.x) / (p.x - before.x);
        }
        return p.y;
    }

    // The low-arc aim that brings a full-pull arrow to height y at the target's face.
    float aimAt(float y) {
        const float faceX = named("Target").position().x - 0.15f - 0.06f;
        float lo = -20, hi = 40;
        for (int i = 0; i < 40; ++i) {
            const float mid = (lo + hi) / 2;
            (heightAt(mid, faceX) < y ? lo : hi) = mid;
        }
        return (lo + hi) / 2;
    }

    // Shoots at the given height above the target's centre and waits for the shot to end.
    void shootAt(float aboveCentre) {
        const float angle = aimAt(named("Target").position().y + aboveCentre);
        pullAndRelease(pullPoint(angle, kFullPull));
        ASSERT_EQ(arrowOnBow(), nullptr) << "no launch at angle " << angle;
        untilShotEnds();
    }
    void missOffScreen() {
        pullAndRelease(pullPoint(0, 0.15f));
        untilShotEnds();
    }

private:
    eng::Engine& engine_;
};

// The engine of a GameFixture, a base of its own so that it is made before the player.
struct FixtureEngine {
    eng::Engine engine;
};

class GameFixture : public ::testing::Test, protected FixtureEngine, public GamePlayer {
protected:
    GameFixture() : GamePlayer(engine) {}

    eng::LogCapture log;

    void SetUp() override {
        eng::Log::setStderrEnabled(false);
        scenes::registerScenes(engine);
        engine.loadScene(game::kGameScene);
        frames(1);
    }
};

} // namespace testing_game
