// A loaded game scene with helpers to drive the bow as a player would (mouse or touch in
// world units) and to reach the scene's objects.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/Engine.h"
#include "game/Context.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "game/play/DataManager.h"
#include "game/play/GameManager.h"
#include "game/shooting/Arrow.h"
#include "game/shooting/DirectionManager.h"
#include "game/shooting/ArrowHead.h"
#include "game/shooting/BowController.h"
#include "game/shooting/Target.h"
#include "scenes/Scenes.h"

namespace testing_game {

inline constexpr float kFrame = 1.0f / 60.0f;

class GameFixture : public ::testing::Test {
protected:
    eng::Engine engine;
    eng::LogCapture log;

    void SetUp() override {
        eng::Log::setStderrEnabled(false);
        scenes::registerScenes(engine);
        engine.loadScene(game::kGameScene);
        frames(1);
    }

    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) engine.runFrame(dt);
    }

    eng::SceneObject& named(const std::string& name) {
        eng::SceneObject* o = engine.find(name);
        if (!o) throw std::runtime_error("no active object " + name);
        return *o;
    }
    game::BowController& bow() { return *game::context(engine).bowController.get(); }
    game::GameManager& manager() { return *game::context(engine).gameManager.get(); }
    game::Target& target() { return *game::context(engine).target.get(); }
    eng::SceneObject* arrowOnBow() { return bow().currentArrow.get(); }

    eng::Vec2 toScreen(eng::Vec3 world) {
        eng::Vec3 s = engine.mainCamera()->worldToScreen(world);
        return {s.x, s.y};
    }
    void mouse(eng::InputEvent::Kind kind, eng::Vec3 world) {
        eng::InputEvent e;
        e.kind = kind;
        e.position = toScreen(world);
        engine.queueInput(e);
    }
    void touch(eng::TouchPhase phase, eng::Vec3 world, int finger = 0) {
        eng::InputEvent e;
        e.kind = eng::InputEvent::Kind::Touch;
        e.phase = phase;
        e.fingerId = finger;
        e.position = toScreen(world);
        engine.queueInput(e);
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
        for (int i = 0; i < 3 && bow().lanuchTheArrow; ++i) frames(1);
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
};

} // namespace testing_game
