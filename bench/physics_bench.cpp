// The physics layer's cost on top of Box2D: the stress scene stepped through our engine (one
// fixed step a frame, with transform sync, contact callbacks and joint-break checks) against a
// bare Box2D world holding the same bodies and joints, stepped alone. The ratio benchmark
// times both in the same run and reports engine frame ÷ bare step.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <memory>

#include "engine/core/time.hpp"
#include "tests/scenarios/physics_stress.hpp"

namespace {

constexpr float kStep = 1.0f / 45.0f;

// The same layout as scenarios::BuildPhysicsStress, in a world of its own.
std::unique_ptr<b2World> BareWorld(const scenarios::StressLayout& l) {
    auto world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
    const b2BodyDef ground_def;
    b2Body* ground = world->CreateBody(&ground_def);
    const b2Vec2 pit[] = {{-l.half_width, 40}, {-l.half_width, 0}, {l.half_width, 0}, {l.half_width, 40}};
    for (int i = 1; i < 4; ++i) {
        b2EdgeShape e;
        e.SetTwoSided(pit[i - 1], pit[i]);
        b2FixtureDef f;
        f.shape = &e;
        f.friction = 0.4f;
        ground->CreateFixture(&f);
    }
    std::vector<b2Body*> bodies;
    for (const auto& b : l.bodies) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = b2Vec2(b.position.x, b.position.y);
        b2Body* body = world->CreateBody(&def);
        b2FixtureDef f;
        f.density = 1;
        f.friction = 0.4f;
        b2CircleShape circle;
        circle.m_radius = l.body_size * 0.5f;
        b2PolygonShape box;
        box.SetAsBox(l.body_size * 0.5f, l.body_size * 0.5f);
        f.shape = b.circle ? static_cast<b2Shape*>(&circle) : &box;
        body->CreateFixture(&f);
        bodies.push_back(body);
    }
    for (const auto& j : l.joints) {
        b2Body* a = bodies[j.a];
        b2Body* b = bodies[j.b];
        if (j.fixed) {
            b2WeldJointDef def;
            def.Initialize(a, b, a->GetPosition());
            world->CreateJoint(&def);
        } else {
            b2DistanceJointDef def;
            def.bodyA = a;
            def.bodyB = b;
            def.length = l.spring_distance;
            def.minLength = 0;
            def.maxLength = 1e30f;
            b2LinearStiffness(def.stiffness, def.damping, l.spring_frequency, l.spring_damping, a, b);
            world->CreateJoint(&def);
        }
    }
    return world;
}

struct EngineScene {
    engine::Engine engine;
    EngineScene() {
        engine::Time::SetFixedDeltaTime(kStep);  // one physics step a frame
        engine::physics::Install(engine);
        scenarios::BuildPhysicsStress(scenarios::PhysicsStressLayout());
        engine.Frame();
    }
};

void BM_PhysicsStressEngineFrame(benchmark::State& state) {
    EngineScene scene;
    for (auto _ : state) scene.engine.Frame();
}

void BM_PhysicsStressBareStep(benchmark::State& state) {
    auto world = BareWorld(scenarios::PhysicsStressLayout());
    world->Step(kStep, 8, 3);
    for (auto _ : state) world->Step(kStep, 8, 3);
}

// Both side by side, frame for frame, from the same start: the ratio of their times.
void BM_PhysicsStressRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    EngineScene scene;
    auto world = BareWorld(scenarios::PhysicsStressLayout());
    world->Step(kStep, 8, 3);
    double ours = 0, bare = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        scene.engine.Frame();
        const auto t1 = Clock::now();
        world->Step(kStep, 8, 3);
        const auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        bare += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["engine_frame_us"] = ours * 1e6 / static_cast<double>(state.iterations());
    state.counters["bare_step_us"] = bare * 1e6 / static_cast<double>(state.iterations());
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
}

}  // namespace

BENCHMARK(BM_PhysicsStressEngineFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStressBareStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStressRatio)->Unit(benchmark::kMicrosecond)->Iterations(600);
