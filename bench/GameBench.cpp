// What a frame of the game costs against the physics it stands on (each game frame has its
// bare Box2D floor beside it), how fast whole games run headless, and how much memory a
// headless run holds at its peak.
// Floors: BM_BareBox2DWorld for BM_GameFrame, BM_BareBox2DFlight for BM_GameFrameFlying.
//
//   build/bench/bench_game --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "game/Context.h"
#include <box2d/box2d.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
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

// Makes `count` arrows shot from the bow and set down in a column left of the target, each
// drifting at 0.1 mm/s without gravity: their bodies soon sleep, as resting arrows' do (the
// 10-arrow case is 10 arrows at rest). Floor: BM_BareBox2DWorld, the same bodies asleep.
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

void BM_GameFrame(benchmark::State& state) {
    GameWorld w;
    const int arrows = static_cast<int>(state.range(0));
    auto bodies = arrowsInPlay(w, arrows);
    if (static_cast<int>(bodies.size()) != arrows) {
        state.SkipWithError("could not launch the arrows");
        return;
    }
    game::context(w.engine).lifeCount = 3;
    for (auto _ : state) w.engine.runFrame(kStep);
    state.SetLabel(std::to_string(arrows) + " arrows at rest, target, HUD");
}
BENCHMARK(BM_GameFrame)->Arg(1)->Arg(10);

// The same bodies in a bare Box2D world, stepped alone: one bullet circle per arrow, the
// ring and rim boxes on static bodies, the world settings of the game.
void BM_BareBox2DWorld(benchmark::State& state) {
    b2World world({0, -9.81f});
    auto staticBox = [&](float x, float y, float hw, float hh) {
        b2BodyDef def;
        def.position = {x, y};
        b2Body* b = world.CreateBody(&def);
        b2PolygonShape shape;
        shape.SetAsBox(hw, hh);
        b->CreateFixture(&shape, 1);
    };
    const float ringHalf[] = {0.2f, 0.45f, 0.7f, 0.95f, 1.2f};
    for (int i = 0; i < 5; ++i) {
        const float inner = i == 0 ? 0 : ringHalf[i - 1];
        const float h = i == 0 ? 0.2f : (ringHalf[i] - inner) / 2;
        staticBox(4.925f, i == 0 ? 0 : inner + h, 0.075f, h);
        if (i > 0) staticBox(4.925f, -(inner + h), 0.075f, h);
    }
    staticBox(5.1f, 0, 0.1f, 1.3f);
    staticBox(4.925f, 1.25f, 0.075f, 0.05f);
    staticBox(4.925f, -1.25f, 0.075f, 0.05f);
    const int arrows = static_cast<int>(state.range(0));
    for (int i = 0; i < arrows; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.bullet = true;
        def.fixedRotation = true;
        def.gravityScale = 0;
        def.position = {-3.0f, -4.0f + 0.5f * static_cast<float>(i)};
        def.linearVelocity = {0, 1e-4f};
        b2Body* b = world.CreateBody(&def);
        b2CircleShape c;
        c.m_radius = 0.06f;
        b->CreateFixture(&c, 1);
    }
    for (auto _ : state) world.Step(kStep, 8, 3);
}
BENCHMARK(BM_BareBox2DWorld)->Arg(1)->Arg(10);

// One arrow really flying: shot with a full pull at 45 degrees under the game's gravity, and
// sent off again from the bow every 20 frames (untimed), long before it could reach the
// target or leave the view. Floor: BM_BareBox2DFlight.
constexpr int kFlightFrames = 20;

struct Launch {
    eng::Vec3 position;
    eng::Quat rotation;
    eng::Vec2 velocity;
};

// The pose and velocity a full pull at 45 degrees gives an arrow, as the game launches it.
Launch fullPullLaunch(GameWorld& w, eng::Body*& body) {
    auto* bow = game::context(w.engine).bowController.get();
    shoot(w.engine, 45, 0.8f);
    body = bow->arrowComponent ? bow->arrowComponent->object().getComponent<eng::Body>() : nullptr;
    if (!body) return {};
    return {body->object().position(), body->object().rotation(), body->velocity()};
}

void BM_GameFrameFlying(benchmark::State& state) {
    GameWorld w;
    game::context(w.engine).lifeCount = 3;
    eng::Body* body = nullptr;
    const Launch launch = fullPullLaunch(w, body);
    if (!body || launch.velocity.length() < 1) {
        state.SkipWithError("could not launch the arrow");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        if (++frame % kFlightFrames == 0) {
            state.PauseTiming();
            body->object().setPosition(launch.position);
            body->object().setRotation(launch.rotation);
            body->setVelocity(launch.velocity);
            state.ResumeTiming();
        }
        w.engine.runFrame(kStep);
    }
    state.counters["speed_m_s"] = launch.velocity.length();
    state.SetLabel("1 arrow flying at full pull, target, HUD");
}
BENCHMARK(BM_GameFrameFlying);

// Floor of BM_GameFrameFlying: the target's boxes and one bullet circle in a bare Box2D world
// under the same gravity, made anew every 20 steps (untimed) with the game's launch velocity.
void BM_BareBox2DFlight(benchmark::State& state) {
    eng::Vec2 velocity, gravity;
    {
        GameWorld w;
        eng::Body* body = nullptr;
        velocity = fullPullLaunch(w, body).velocity;
        gravity = w.engine.physics().gravity();
    }
    b2World world({gravity.x, gravity.y});
    const float ringHalf[] = {0.2f, 0.45f, 0.7f, 0.95f, 1.2f};
    for (int i = 0; i < 5; ++i) {
        b2BodyDef def;
        def.position = {4.925f, 0};
        b2Body* b = world.CreateBody(&def);
        b2PolygonShape shape;
        shape.SetAsBox(0.075f, ringHalf[i]);
        b->CreateFixture(&shape, 1);
    }
    const auto launch = [&] {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.bullet = true;
        def.position = {-6.5f, -1.5f};
        def.linearVelocity = {velocity.x, velocity.y};
        b2Body* b = world.CreateBody(&def);
        b2CircleShape c;
        c.m_radius = 0.06f;
        b->CreateFixture(&c, 1);
        return b;
    };
    b2Body* arrow = launch();
    int step = 0;
    for (auto _ : state) {
        if (++step % kFlightFrames == 0) {
            state.PauseTiming();
            world.DestroyBody(arrow);
            arrow = launch();
            state.ResumeTiming();
        }
        world.Step(kStep, 8, 3);
    }
    state.counters["speed_m_s"] = velocity.length();
}
BENCHMARK(BM_BareBox2DFlight);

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
