// SPDX-License-Identifier: MIT
// What a frame of the game costs against the physics it stands on (each game frame has its
// bare Box2D floor beside it), how fast whole games run headless, and how much memory a
// headless run holds at its peak.
// Each game frame is timed beside its floor, a bare Box2D world of the same bodies, in
// interleaved blocks; the counters give both and their ratio.
//
//   build/bench/bench_game --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "Stats.h"
#include "game/Context.h"
#include <box2d/box2d.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Body.h"
#include "engine/render/Camera.h"
#include "game/play/DataManager.h"
#include "game/play/GameManager.h"
#include "game/shooting/Arrow.h"
#include "game/shooting/ArrowHead.h"
#include "game/shooting/BowController.h"
#include "scenes/Scenes.h"

namespace {

using benchsupport::queueMouse;

// 50 frames a second: exactly one physics step a frame, so a frame compares to one world step.
constexpr float kStep = 0.02f;

// Drags the bow's string back along `angle` by `pull` and lets go; runs until the launch.
void shoot(eng::Engine& e, float angleDeg, float pull) {
    auto* bow = game::context(e).bowController.get();
    if (!bow || !bow->currentArrow) return;
    const eng::Vec3 grip = bow->object().position();
    const eng::Vec3 rope = bow->ropeTransform->position();
    const float r = angleDeg * eng::kDegToRad;
    const eng::Vec3 dir{-std::cos(r), -std::sin(r), 0};
    const eng::Vec3 to = grip + dir * ((rope - grip).length() + pull);
    queueMouse(e, eng::InputEvent::Kind::MouseDown, rope);
    e.runFrame(kStep);
    queueMouse(e, eng::InputEvent::Kind::MouseMove, to);
    e.runFrame(kStep);
    queueMouse(e, eng::InputEvent::Kind::MouseUp, to);
    e.runFrame(kStep);
    e.runFrame(kStep);
}

struct GameWorld {
    eng::Engine engine;
    GameWorld() {
        eng::Log::setStderrEnabled(false);
        scenes::registerScenes(engine);
        engine.loadScene(game::kGameScene);
        engine.runFrame(kStep);
    }
};

// A bare Box2D world holding the same bodies as `from`, as they are now: each body's type,
// pose, velocities and flags, each fixture's shape, material and filter. The floor of a game
// frame is this world stepped with the game's step and iterations.
std::unique_ptr<b2World> sameBodies(const b2World& from) {
    auto world = std::make_unique<b2World>(from.GetGravity());
    // Box2D puts each new body first in its list: made last to first, the lists match.
    std::vector<const b2Body*> bodies;
    for (const b2Body* b = from.GetBodyList(); b; b = b->GetNext()) bodies.push_back(b);
    for (auto it = bodies.rbegin(); it != bodies.rend(); ++it) {
        const b2Body* b = *it;
        b2BodyDef def;
        def.type = b->GetType();
        def.position = b->GetPosition();
        def.angle = b->GetAngle();
        def.linearVelocity = b->GetLinearVelocity();
        def.angularVelocity = b->GetAngularVelocity();
        def.linearDamping = b->GetLinearDamping();
        def.angularDamping = b->GetAngularDamping();
        def.allowSleep = b->IsSleepingAllowed();
        def.awake = b->IsAwake();
        def.fixedRotation = b->IsFixedRotation();
        def.bullet = b->IsBullet();
        def.enabled = b->IsEnabled();
        def.gravityScale = b->GetGravityScale();
        b2Body* copy = world->CreateBody(&def);
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            b2FixtureDef fd;
            fd.shape = f->GetShape();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.restitutionThreshold = f->GetRestitutionThreshold();
            fd.density = f->GetDensity();
            fd.isSensor = f->IsSensor();
            fd.filter = f->GetFilterData();
            copy->CreateFixture(&fd);
        }
        b2MassData mass;
        b->GetMassData(&mass);
        copy->SetMassData(&mass);
    }
    return world;
}

// A game body's counterpart in a world made by sameBodies from the game's: the body at the same
// place in the body list as the game body's own Box2D body (whose user data is the game body).
b2Body* counterpart(b2World& from, b2World& to, const eng::Body& body) {
    b2Body* other = to.GetBodyList();
    for (b2Body* b = from.GetBodyList(); b && other; b = b->GetNext(), other = other->GetNext())
        if (b->GetUserData().pointer == reinterpret_cast<std::uintptr_t>(&body)) return other;
    return nullptr;
}

// Times a game's frames beside its floor's steps, interleaved in blocks of `block`: before each
// block `resetGame` (untimed) sets the game's objects where a block starts, which its first frame
// then brings its bodies to; the floor's block starts with `resetFloor` doing the same to its
// bodies (timed alike). Reports the medians of the blocks: µs a frame, the floor's µs a step,
// and their ratio.
template <class ResetGame, class ResetFloor>
void gameBesideFloor(benchmark::State& state, eng::Engine& engine, b2World& floor, int block, ResetGame resetGame,
                     ResetFloor resetFloor) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> game, bare;
    for (auto _ : state) {
        resetGame();
        const auto t0 = Clock::now();
        for (int i = 0; i < block; ++i) engine.runFrame(kStep);
        const auto t1 = Clock::now();
        resetFloor();
        for (int i = 0; i < block; ++i) floor.Step(kStep, 8, 3);
        const auto t2 = Clock::now();
        const double g = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(g);
        game.push_back(g * 1e6 / block);
        bare.push_back(std::chrono::duration<double>(t2 - t1).count() * 1e6 / block);
    }
    const double gameUs = benchstats::median(game), floorUs = benchstats::median(bare);
    state.counters["us_frame"] = gameUs;
    state.counters["floor_us"] = floorUs;
    state.counters["ratio"] = floorUs > 0 ? gameUs / floorUs : 0;
}

// Makes `count` arrows shot from the bow and set down in a column left of the target, each
// drifting at 0.1 mm/s without gravity: their bodies soon sleep, as resting arrows' do.
std::vector<eng::Body*> arrowsInPlay(GameWorld& w, int count) {
    std::vector<eng::Body*> bodies;
    w.engine.physics().setGravity({0, 0});
    game::context(w.engine).setNumberOfArrows(1000);
    auto* bow = game::context(w.engine).bowController.get();
    for (int i = 0; i < count; ++i) {
        if (!bow->currentArrow) bow->createArrow();
        shoot(w.engine, 5, 0.8f);
        auto* arrow = bow->arrowComponent.get();
        if (!arrow || bow->currentArrow) break;
        auto* body = arrow->object().getComponent<eng::Body>();
        arrow->object().setPosition({-3.0f, -4.0f + 0.5f * static_cast<float>(i), 0});
        body->setVelocity({0.0f, 1e-4f});
        bodies.push_back(body);
    }
    return bodies;
}

// 1 and 10 arrows at rest (asleep), with the target and the HUD. Floor: a bare Box2D world of
// the same bodies, asleep alike.
void BM_GameFrameAtRest(benchmark::State& state) {
    GameWorld w;
    const int arrows = static_cast<int>(state.range(0));
    auto bodies = arrowsInPlay(w, arrows);
    if (static_cast<int>(bodies.size()) != arrows) {
        state.SkipWithError("could not launch the arrows");
        return;
    }
    game::context(w.engine).lifeCount = 3;
    for (int i = 0; i < 200; ++i) w.engine.runFrame(kStep); // till they sleep
    const auto floor = sameBodies(w.engine.physics().world());
    gameBesideFloor(
        state, w.engine, *floor, 20, [] {}, [] {});
    state.SetLabel(std::to_string(arrows) + " arrows at rest, target, HUD");
}
BENCHMARK(BM_GameFrameAtRest)->Arg(1)->Arg(10)->UseManualTime();

// Arrows really flying: each shot with a full pull at 45 degrees under the game's gravity, the
// first from the bow and the others from places beside it, and all sent off again every 20
// frames (untimed), long before any could reach the target or leave the view, so none ever
// sleeps. Floor: a bare Box2D world of the same bodies (made from
// the game's world), its arrows sent off again alike.
constexpr int kFlightFrames = 20;

struct Launch {
    eng::Vec3 position;
    eng::Quat rotation;
    eng::Vec2 velocity;
};

// The pose and velocity a full pull at 45 degrees gives an arrow, as the game launches it.
Launch fullPullLaunch(GameWorld& w, eng::Body*& body) {
    auto* bow = game::context(w.engine).bowController.get();
    if (bow && !bow->currentArrow) bow->createArrow();
    shoot(w.engine, 45, 0.8f);
    body = bow && bow->arrowComponent ? bow->arrowComponent->object().getComponent<eng::Body>() : nullptr;
    if (!body) return {};
    return {body->object().position(), body->object().rotation(), body->velocity()};
}

void BM_GameFrame(benchmark::State& state) {
    GameWorld w;
    const int count = static_cast<int>(state.range(0));
    game::context(w.engine).setNumberOfArrows(1000);
    game::context(w.engine).lifeCount = 3;
    std::vector<eng::Handle<eng::Body>> arrows;
    Launch launch;
    // Without gravity while they are shot, so the parked ones stay where they are put.
    const eng::Vec2 gravity = w.engine.physics().gravity();
    w.engine.physics().setGravity({0, 0});
    for (int i = 0; i < count; ++i) {
        eng::Body* body = nullptr;
        const Launch l = fullPullLaunch(w, body);
        if (!body || l.velocity.length() < 1) break;
        if (i == 0) launch = l;
        // Parked far above the field, still, till all are shot.
        body->object().setPosition({-12.0f + 0.2f * static_cast<float>(i), 40.0f, 0});
        body->setVelocity({0, 0});
        arrows.push_back(body);
    }
    if (static_cast<int>(arrows.size()) != count) {
        state.SkipWithError("could not launch the arrows");
        return;
    }
    // Six columns 1.9 apart from the bow leftwards, and rows 2 apart, below and above its own
    // (up to 6 above, 10 below, all inside the widened view at the top of their flight): far
    // enough that no two arrows' boxes in Box2D's broad phase (stretched along their flight)
    // meet, as shots one after another do not.
    const auto place = [&](int i) {
        constexpr float kRowShift[] = {0, -2, 2, -4, 4, -6, 6, -8, -10};
        const int column = i % 6, row = i / 6;
        return launch.position + eng::Vec3{-1.9f * static_cast<float>(column), kRowShift[row], 0};
    };
    const auto relaunch = [&] {
        for (int i = 0; i < count; ++i)
            if (eng::Body* arrow = arrows[static_cast<std::size_t>(i)].get()) {
                arrow->object().setPosition(place(i));
                arrow->object().setRotation(launch.rotation);
                arrow->setVelocity(launch.velocity);
            }
    };
    w.engine.physics().setGravity(gravity);
    relaunch();
    w.engine.runFrame(kStep); // the bodies take their places
    b2World& gameWorld = w.engine.physics().world();
    const auto floor = sameBodies(gameWorld);
    std::vector<b2Body*> bare;
    for (const auto& a : arrows) bare.push_back(counterpart(gameWorld, *floor, *a.get()));
    if (std::find(bare.begin(), bare.end(), nullptr) != bare.end()) {
        state.SkipWithError("an arrow has no Box2D body");
        return;
    }
    const auto relaunchFloor = [&] {
        for (int i = 0; i < count; ++i) {
            const eng::Vec3 p = place(i);
            b2Body* b = bare[static_cast<std::size_t>(i)];
            b->SetTransform({p.x, p.y}, b->GetAngle());
            b->SetLinearVelocity({launch.velocity.x, launch.velocity.y});
        }
    };
    gameBesideFloor(state, w.engine, *floor, kFlightFrames, relaunch, relaunchFloor);
    // Each arrow flew all along: none struck anything or left the field.
    for (const auto& a : arrows)
        if (!a || a->isKinematic()) state.SkipWithError("an arrow struck something or left the field");
    state.counters["speed_m_s"] = launch.velocity.length();
    state.SetLabel(std::to_string(count) + " arrows flying at full pull, target, HUD");
}
// At most 54 arrows: six columns of nine rows.
BENCHMARK(BM_GameFrame)->Arg(1)->Arg(10)->Arg(50)->UseManualTime();

// Whole games: every shot at a fixed spread of angles, until the game ends; frames per second.
void BM_WholeGame(benchmark::State& state) {
    std::int64_t frames = 0;
    for (auto _ : state) {
        GameWorld w;
        const float angles[] = {2, 6, 10, 4, 8, 0, 12, 3, 7, 5, 9, 1};
        int shot = 0;
        auto* bow = game::context(w.engine).bowController.get();
        while (bow && bow->object().activeInHierarchy() && shot < 40) {
            shoot(w.engine, angles[shot % 12], 0.8f);
            ++shot;
            for (int i = 0; i < 200 && !bow->currentArrow && bow->object().activeInHierarchy(); ++i)
                w.engine.runFrame(kStep);
        }
        for (int i = 0; i < 30; ++i) w.engine.runFrame(kStep);
        frames += static_cast<std::int64_t>(w.engine.time().frameCount);
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeGame)->Unit(benchmark::kMillisecond);

// Peak resident memory of a headless run of the executable: the demo script, then frames to
// a minute of game time, with its own settings store in a fresh directory.
void BM_HeadlessPeakMemory(benchmark::State& state) {
    long peakKb = 0;
    char dir[] = "/tmp/archery-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    for (auto _ : state) {
        const pid_t pid = fork();
        if (pid == 0) {
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            execl(ARCHERY_BINARY, ARCHERY_BINARY, "--headless", "--frames", "3600", "--script", ARCHERY_DEMO_SCRIPT,
                  "--trace", "-", "--data-dir", dir, static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the headless run failed");
        peakKb = usage.ru_maxrss;
    }
    std::filesystem::remove_all(dir);
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
}
BENCHMARK(BM_HeadlessPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
