// The physics layer's cost on top of Box2D: the stress scene stepped through our engine (one
// fixed step a frame, with transform sync, contact callbacks and joint-break checks) against a
// bare Box2D world holding the same bodies and joints, stepped alone. In both the ball is moved
// each frame to its body position plus a displacement (in the engine by its driver component
// through MovePosition, in the bare world by setting the body's transform, which is what
// MovePosition comes to). The ratio benchmark times both in the same run and reports engine
// frame ÷ bare step; the listened frame shows what contact callbacks to every body add.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "engine/core/time.hpp"
#include "engine/physics/contact_listener.hpp"
#include "tests/scenarios/physics_stress.hpp"

namespace {

constexpr float kStep = 1.0f / 45.0f;

// The same layout as scenarios::BuildPhysicsStress, in a world of its own, with the ball
// driven as its driver component drives it.
struct BareScene {
    scenarios::StressLayout layout;
    std::unique_ptr<b2World> world;
    b2Body* ball = nullptr;
    int frame = 0;

    // A step, then the ball's move for the next one: the engine's frame steps the world and
    // then runs the driver, whose MovePosition takes effect at the next step.
    void Step() {
        world->Step(kStep, 8, 3);
        if (!ball) return;
        const b2Vec2 p = ball->GetPosition();
        const engine::Vec2 d = scenarios::StressBallDisplacement(layout, frame++, {p.x, p.y});
        ball->SetTransform(b2Vec2(p.x + d.x, p.y + d.y), ball->GetAngle());
        ball->SetAwake(true);
    }
};

// The given mass whatever the shape, the inertia scaled to match, and the default angular drag:
// as Rigidbody2D makes its bodies.
void LikeARigidbody(b2Body* body, float mass = 1) {
    b2MassData md;
    body->GetMassData(&md);
    md.I *= mass / md.mass;
    md.mass = mass;
    body->SetMassData(&md);
    body->SetAngularDamping(0.05f);
}

BareScene BareWorld(const scenarios::StressLayout& l) {
    BareScene scene;
    scene.layout = l;
    scene.world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
    b2World* world = scene.world.get();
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
        LikeARigidbody(body);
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
    if (l.ball) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = b2Vec2(l.ball_start.x, l.ball_start.y);
        def.bullet = true;
        def.gravityScale = 0;
        def.linearDamping = l.ball_linear_drag;
        scene.ball = world->CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = l.ball_radius;
        b2FixtureDef f;
        f.shape = &circle;
        f.density = 1;
        f.friction = 0.4f;
        scene.ball->CreateFixture(&f);
        LikeARigidbody(scene.ball, l.ball_mass);
    }
    return scene;
}

// Hears every contact of its object and counts them, as a level element would listen.
struct ContactCounter : engine::Component, engine::physics::ContactListener2D {
    std::int64_t heard = 0;
    void OnCollisionEnter2D(const engine::physics::Collision2D&) override { ++heard; }
    void OnCollisionStay2D(const engine::physics::Collision2D&) override { ++heard; }
    void OnCollisionExit2D(const engine::physics::Collision2D&) override { ++heard; }
};

struct EngineScene {
    engine::Engine engine;
    engine::physics::Physics2D& physics = engine::physics::Install(engine);
    explicit EngineScene(bool listening = false) {
        engine::Time::SetFixedDeltaTime(kStep);  // one physics step a frame
        scenarios::BuildPhysicsStress(scenarios::PhysicsStressLayout());
        if (listening)
            for (const auto& root : engine.Roots())
                if (root->GetComponent<engine::physics::Rigidbody2D>()) root->AddComponent<ContactCounter>();
        engine.Frame();
    }
};

void BM_PhysicsStressEngineFrame(benchmark::State& state) {
    EngineScene scene;
    for (auto _ : state) scene.engine.Frame();
}

// The same with a listener on every body: each touching pair is handed to both objects every
// step.
void BM_PhysicsStressListenedFrame(benchmark::State& state) {
    EngineScene scene(true);
    for (auto _ : state) scene.engine.Frame();
    std::int64_t heard = 0;
    for (const auto& root : scene.engine.Roots())
        if (auto* c = root->GetComponent<ContactCounter>()) heard += c->heard;
    state.counters["calls_per_frame"] =
        static_cast<double>(heard) / static_cast<double>(state.iterations() + 1);
}

void BM_PhysicsStressBareStep(benchmark::State& state) {
    BareScene bare = BareWorld(scenarios::PhysicsStressLayout());
    bare.Step();
    for (auto _ : state) bare.Step();
}

// Both side by side, frame for frame, from the same start: the ratio of their times.
void BM_PhysicsStressRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    EngineScene scene;
    BareScene plain = BareWorld(scenarios::PhysicsStressLayout());
    plain.Step();
    double ours = 0, bare = 0, touching_ours = 0, touching_bare = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        scene.engine.Frame();
        const auto t1 = Clock::now();
        plain.Step();
        const auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        bare += std::chrono::duration<double>(t2 - t1).count();
        // The two worlds' work, to see that they stay alike: touching pairs on each side.
        touching_ours += static_cast<double>(scene.physics.TouchingPairCount());
        for (b2Contact* c = plain.world->GetContactList(); c; c = c->GetNext())
            touching_bare += c->IsTouching() ? 1 : 0;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["touching_engine"] = touching_ours / frames;
    state.counters["touching_bare"] = touching_bare / frames;
    state.counters["engine_frame_us"] = ours * 1e6 / static_cast<double>(state.iterations());
    state.counters["bare_step_us"] = bare * 1e6 / static_cast<double>(state.iterations());
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
}

}  // namespace

BENCHMARK(BM_PhysicsStressEngineFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStressListenedFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStressBareStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStressRatio)->Unit(benchmark::kMicrosecond)->Iterations(600);
