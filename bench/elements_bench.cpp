// The level elements' cost on top of Box2D: one frame of the element stress level (magnet boxes,
// black holes, sprung crates, belts carrying blocks, lasers and the 200 crates the spawner made;
// tests/scenarios/element_stress.hpp) against a bare Box2D world holding the same bodies,
// shapes and joints, stepped alone. The bare world is copied from the engine's own once the
// spawner has made its count, with the same layer collision rules, so the two start from the
// same poses and speeds. The ratio benchmark times both in the same run and reports element
// frame ÷ bare step.
//
// The copy reads the engine's world through the physics folder's inside header: a benchmark
// may look behind the public headers to build its twin, the game never does.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/physics/detail/world.hpp"
#include "engine/platform/data_dir.hpp"
#include "tests/scenarios/element_stress.hpp"

namespace {

namespace fs = std::filesystem;

constexpr float kStep = 1.0f / 45.0f;

// The layer matrix as Box2D's filter, with each fixture's layer in its user data.
struct LayerFilter : b2ContactFilter {
    std::array<std::uint32_t, 32> collides{};
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        return (collides[a->GetUserData().pointer] >> b->GetUserData().pointer) & 1u;
    }
};

struct BareScene {
    LayerFilter filter;
    std::unique_ptr<b2World> world;
    std::size_t bodies = 0, joints = 0;

    void Step() { world->Step(kStep, 8, 3); }
};

// Box2D keeps its lists newest first; the copy is made oldest first, as the engine made them.
template <class T, class Next>
std::vector<T*> OldestFirst(T* first, Next next) {
    std::vector<T*> all;
    for (T* t = first; t; t = next(t)) all.push_back(t);
    std::reverse(all.begin(), all.end());
    return all;
}

b2Body* CopyBody(b2World& world, b2Body& src) {
    b2BodyDef def;
    def.type = src.GetType();
    def.position = src.GetPosition();
    def.angle = src.GetAngle();
    def.linearVelocity = src.GetLinearVelocity();
    def.angularVelocity = src.GetAngularVelocity();
    def.linearDamping = src.GetLinearDamping();
    def.angularDamping = src.GetAngularDamping();
    def.allowSleep = src.IsSleepingAllowed();
    def.awake = src.IsAwake();
    def.fixedRotation = src.IsFixedRotation();
    def.bullet = src.IsBullet();
    def.enabled = src.IsEnabled();
    def.gravityScale = src.GetGravityScale();
    b2Body* body = world.CreateBody(&def);
    const auto fixtures = OldestFirst(src.GetFixtureList(), [](b2Fixture* f) { return f->GetNext(); });
    for (b2Fixture* f : fixtures) {
        b2FixtureDef fd;
        fd.friction = f->GetFriction();
        fd.restitution = f->GetRestitution();
        fd.restitutionThreshold = f->GetRestitutionThreshold();
        fd.density = f->GetDensity();
        fd.isSensor = f->IsSensor();
        fd.filter = f->GetFilterData();
        fd.userData.pointer = static_cast<std::uintptr_t>(engine::physics::ColliderOf(f)->Owner().Layer());
        b2CircleShape circle;
        b2PolygonShape polygon;
        b2EdgeShape edge;
        switch (f->GetType()) {
            case b2Shape::e_circle:
                circle = *static_cast<b2CircleShape*>(f->GetShape());
                fd.shape = &circle;
                break;
            case b2Shape::e_polygon:
                polygon = *static_cast<b2PolygonShape*>(f->GetShape());
                fd.shape = &polygon;
                break;
            case b2Shape::e_edge:
                edge = *static_cast<b2EdgeShape*>(f->GetShape());
                fd.shape = &edge;
                break;
            default:
                throw std::runtime_error("the element level holds a shape the bare copy cannot make");
        }
        body->CreateFixture(&fd);
    }
    if (src.GetType() == b2_dynamicBody) {
        b2MassData md;
        src.GetMassData(&md);
        body->SetMassData(&md);
    }
    return body;
}

void CopyJoint(b2World& world, b2Joint& src, const std::unordered_map<b2Body*, b2Body*>& copy_of) {
    b2Body* a = copy_of.at(src.GetBodyA());
    b2Body* b = copy_of.at(src.GetBodyB());
    if (src.GetType() == e_weldJoint) {
        auto& w = static_cast<b2WeldJoint&>(src);
        b2WeldJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        def.localAnchorA = w.GetLocalAnchorA();
        def.localAnchorB = w.GetLocalAnchorB();
        def.referenceAngle = w.GetReferenceAngle();
        def.stiffness = w.GetStiffness();
        def.damping = w.GetDamping();
        def.collideConnected = w.GetCollideConnected();
        world.CreateJoint(&def);
    } else if (src.GetType() == e_distanceJoint) {
        auto& d = static_cast<b2DistanceJoint&>(src);
        b2DistanceJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        def.localAnchorA = d.GetLocalAnchorA();
        def.localAnchorB = d.GetLocalAnchorB();
        def.length = d.GetLength();
        def.minLength = d.GetMinLength();
        def.maxLength = d.GetMaxLength();
        def.stiffness = d.GetStiffness();
        def.damping = d.GetDamping();
        def.collideConnected = d.GetCollideConnected();
        world.CreateJoint(&def);
    } else {
        throw std::runtime_error("the element level holds a joint the bare copy cannot make");
    }
}

// A bare world with the same bodies, shapes and joints as `physics` has now.
std::unique_ptr<BareScene> CopyOf(engine::physics::Physics2D& physics) {
    b2World& src = physics.Internal().world;
    auto bare = std::make_unique<BareScene>();
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b)
            if (!physics.GetIgnoreLayerCollision(a, b)) bare->filter.collides[a] |= 1u << b;
    bare->world = std::make_unique<b2World>(src.GetGravity());
    bare->world->SetContactFilter(&bare->filter);
    std::unordered_map<b2Body*, b2Body*> copy_of;
    for (b2Body* body : OldestFirst(src.GetBodyList(), [](b2Body* b) { return b->GetNext(); }))
        copy_of[body] = CopyBody(*bare->world, *body);
    for (b2Joint* joint : OldestFirst(src.GetJointList(), [](b2Joint* j) { return j->GetNext(); }))
        CopyJoint(*bare->world, *joint, copy_of);
    bare->bodies = copy_of.size();
    bare->joints = static_cast<std::size_t>(bare->world->GetJointCount());
    return bare;
}

// The level warmed up until the spawner has made its count, in a data folder of its own.
struct ElementScene {
    fs::path data = fs::temp_directory_path() / ("lodestone-bench-elements-" + std::to_string(::getpid()));
    engine::ScopedPersistentDataPath data_dir{data.string()};
    engine::Engine engine;
    engine::physics::Physics2D& physics = engine::physics::Install(engine);

    ElementScene() {
        engine::Time::SetFixedDeltaTime(kStep);  // one physics step a frame
        const auto level =
            scenarios::BuildElementStress(engine, fs::path(LODESTONE_BENCH_TEST_DATA_DIR) / "stress");
        if (!scenarios::WarmUpElementStress(engine, level))
            throw std::runtime_error("the spawner did not finish");
    }
    ~ElementScene() { fs::remove_all(data); }
};

// The level's frame and the bare step alone, over as many frames as the library takes: most of
// them come after the crowd has gone to sleep, where the bare world has almost nothing left to
// do and the elements (belts pushing their blocks, springs, lasers) are most of the frame.
void BM_ElementStressFrame(benchmark::State& state) {
    ElementScene scene;
    for (auto _ : state) scene.engine.Frame();
    state.counters["bodies"] = static_cast<double>(scene.physics.BodyCount());
}

void BM_ElementStressBareStep(benchmark::State& state) {
    ElementScene scene;
    const auto bare = CopyOf(scene.physics);
    for (auto _ : state) bare->Step();
    state.counters["bodies"] = static_cast<double>(bare->bodies);
}

// Both side by side, frame for frame, from the same start: the ratio of their times. Each round
// times the first frames after the copy, while the spawned crowd settles in both worlds; later
// the two crowds go to sleep at different times (a settling pile is chaotic), and what the
// ratio would then show is which one slept first. A new round builds both again, untimed.
constexpr int kRoundFrames = 200;

void BM_ElementStressRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    std::unique_ptr<ElementScene> scene;
    std::unique_ptr<BareScene> plain;
    int frame = kRoundFrames;
    double ours = 0, bare = 0, touching_ours = 0, touching_bare = 0, awake_ours = 0, awake_bare = 0;
    const auto awake = [](b2World& world) {
        int n = 0;
        for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
            n += b->IsAwake() && b->GetType() == b2_dynamicBody;
        return n;
    };
    for (auto _ : state) {
        if (frame == kRoundFrames) {
            state.PauseTiming();
            plain.reset();
            scene.reset();
            scene = std::make_unique<ElementScene>();
            plain = CopyOf(scene->physics);
            frame = 0;
            state.ResumeTiming();
        }
        ++frame;
        const auto t0 = Clock::now();
        scene->engine.Frame();
        const auto t1 = Clock::now();
        plain->Step();
        const auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        bare += std::chrono::duration<double>(t2 - t1).count();
        // The two worlds' work, to see that they stay alike: touching pairs and bodies awake.
        touching_ours += static_cast<double>(scene->physics.TouchingPairCount());
        for (b2Contact* c = plain->world->GetContactList(); c; c = c->GetNext())
            touching_bare += c->IsTouching() ? 1 : 0;
        awake_ours += awake(scene->physics.Internal().world);
        awake_bare += awake(*plain->world);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["bodies"] = static_cast<double>(plain->bodies);
    state.counters["joints"] = static_cast<double>(plain->joints);
    state.counters["touching_engine"] = touching_ours / frames;
    state.counters["touching_bare"] = touching_bare / frames;
    state.counters["awake_engine"] = awake_ours / frames;
    state.counters["awake_bare"] = awake_bare / frames;
    state.counters["element_frame_us"] = ours * 1e6 / frames;
    state.counters["bare_step_us"] = bare * 1e6 / frames;
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
}

}  // namespace

BENCHMARK(BM_ElementStressFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ElementStressBareStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ElementStressRatio)->Unit(benchmark::kMicrosecond)->Iterations(600);
