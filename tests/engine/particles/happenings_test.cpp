// What effects drive on the particle simulation: bursts and cycles, streams along a cone in the
// emitter's own frame, gravity, size and colour over life, unscaled time, reading and writing
// live particles, absurd settings, and the happenings the listeners hear (deaths, hits on the
// 2D world by layer, trigger entries).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/particles/simulation.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "tests/support/log_capture.hpp"

namespace particle_happenings_test {

using engine::GameObject;
using engine::ParticleSystem;
using engine::Vec2;
using engine::particles::Particle;

// One emitter at the origin that makes nothing by itself until a test sets it up.
struct Stage {
    // Declared first, so that the engine exists when the constructor body creates the object. The
    // system pointer is only borrowed from that object.
    engine::Engine engine;
    ParticleSystem* system = nullptr;

    Stage() {
        system = &GameObject::Create("Sparks").AddComponent<ParticleSystem>();
        system->EmissionRate = 0;
        // Without drag a particle keeps its speed, so the tests can work out distances as speed
        // times time.
        system->Drag = 0;
        system->StartSpread = 1;
    }
    // Returns copies: changing them does not touch the system.
    std::vector<Particle> Live() const {
        std::vector<Particle> out;
        system->GetParticles(out);
        return out;
    }
};

// Records what a system's listeners hear.
class Ear : public engine::Component, public engine::ParticleListener {
  public:
    int died = 0;
    std::vector<std::string> hit;
    int triggers = 0;
    // Adds up the particles, not the calls, so deaths spread over several frames give the same
    // total. The hits below get one entry per call instead.
    void OnParticlesDied(ParticleSystem&, std::int32_t count) override { died += count; }
    void OnParticleCollision(ParticleSystem&, GameObject& other) override { hit.push_back(other.Name()); }
    void OnParticleTrigger(ParticleSystem&) override { ++triggers; }
};

TEST(ParticleEmission, BurstsFireOncePerCycleAndAShotSystemStopsByItself) {
    Stage s;
    // Each burst is a time within the cycle and a count. A frame lasts about 1/45 s, so the frame
    // counts below translate into seconds.
    s.system->Bursts = {{0, 5}, {0.5f, 3}};
    s.system->Duration = 1;
    s.system->StartLifetime = 0.3f;
    s.engine.RunFrames(1);
    EXPECT_EQ(s.system->ParticleCount, 5) << "the burst at 0 comes in the first step";
    s.engine.RunFrames(22);  // to about 0.51 s
    // The five from time 0 died at 0.3 s, and the three from 0.5 s have just appeared.
    EXPECT_EQ(s.system->ParticleCount, 3);
    s.engine.RunFrames(30);  // past 1 s: a new cycle
    // 53 frames are about 1.18 s: the burst of the new cycle at 1 s is still alive, while the
    // three from 0.5 s died at 0.8 s.
    EXPECT_GE(s.system->ParticleCount, 3);
    EXPECT_TRUE(s.system->IsPlaying());

    // Switched off in the middle of the second cycle, which still runs to its end at about 2 s.
    // The 90 frames reach beyond 3 s, time enough for its last particles to die.
    s.system->Loop = false;
    s.engine.RunFrames(90);
    EXPECT_EQ(s.system->ParticleCount, 0);
    EXPECT_TRUE(s.system->IsStopped()) << "one cycle, then it ends when its last particle has";
    s.system->Play();
    s.engine.RunFrames(1);
    EXPECT_EQ(s.system->ParticleCount, 5) << "playing again starts the cycle over";
}

TEST(ParticleEmission, AConeInLocalSpaceStreamsAlongTheEmitterAndTurnsWithIt) {
    Stage s;
    s.system->ShapeType = ParticleSystem::Shape::Cone;
    // An angle of 0 narrows the cone to its axis, so the particle's path can be foretold exactly.
    s.system->ShapeAngle = 0;
    s.system->SimulationSpace = ParticleSystem::Space::Local;
    s.system->StartSpeed = 2;
    s.system->StartLifetime = 5;
    s.system->GetTransform().SetPosition({1, 1, 0});
    s.system->GetTransform().SetEulerAngles({0, 0, 90});
    s.system->Emit(1);
    s.engine.RunFrames(45);
    const Vec2 local = s.Live().at(0).position;
    // 2 units per second over 45 frames, about one second, gives 2 along the local x axis. The
    // emitter's place and turn do not show in local values.
    EXPECT_NEAR(local.x, 2.0f, 0.01f);
    EXPECT_NEAR(local.y, 0.0f, 1e-4f);
    const Vec2 world = s.system->ToWorld(local);
    // (2,0) turned a quarter is (0,2), and the emitter's (1,1) added gives (1,3).
    EXPECT_NEAR(world.x, 1.0f, 1e-3f);
    EXPECT_NEAR(world.y, 3.0f, 0.01f) << "turned a quarter: the axis points up";
    s.system->GetTransform().SetPosition({-4, 0, 0});
    EXPECT_NEAR(s.system->ToWorld(local).x, -4.0f, 1e-3f) << "a local particle moves with its emitter";
    // The depth scale stretches the stream, as the reach fitting expects.
    s.system->GetTransform().SetLocalScale({1, 1, 3});
    // Emptied first, so that index 0 is the particle emitted under the new scale.
    s.system->Clear();
    s.system->Emit(1);
    // Start speed 2 times the depth scale 3. The length is compared, so the direction does not
    // matter here.
    EXPECT_NEAR(glm::length(s.Live().at(0).velocity), 6.0f, 1e-4f);
}

TEST(ParticleEmission, GravitySizeAndColourOverLifeAndUnscaledTime) {
    Stage s;
    // Without a start speed, gravity alone moves the particle.
    s.system->StartSpeed = 0;
    s.system->GravityModifier = 1;
    s.system->StartLifetime = 2;
    s.system->EndSize = 0;
    s.system->ColorOverLifetime = true;
    s.system->StartColor = {1, 1, 1, 1};
    s.system->EndColor = {1, 0, 0, 0};
    s.system->Emit(1);
    s.engine.RunFrames(45);
    const Particle p = s.Live().at(0);
    EXPECT_LT(p.position.y, -4.0f) << "fell for about a second";
    // One second is half of the 2 s lifetime, so the size has gone half way to 0; 0.05 thus stands
    // for a start size of 0.1. Green falls from 1 to 0 in the same way and is at 0.5.
    EXPECT_NEAR(p.size, 0.05f, 0.002f) << "half way to nothing";
    EXPECT_NEAR(p.color.g, 0.5f, 0.02f);

    // At time scale 0 a scaled system stands still and an unscaled one goes on.
    engine::Time::SetTimeScale(0);
    s.engine.RunFrames(5);
    // Compared exactly: a frame at time scale 0 must add nothing at all to the age.
    EXPECT_EQ(s.Live().at(0).age, p.age);
    s.system->UnscaledTime = true;
    s.engine.RunFrames(5);
    // Five frames of about 1/45 s add 0.11 s, just over the bound.
    EXPECT_GT(s.Live().at(0).age, p.age + 0.1f);
}

TEST(ParticleEmission, LiveParticlesCanBeReadAndWrittenUpToTheCapacity) {
    Stage s;
    s.system->StartLifetime = 5;
    s.system->MaxParticles = 3;
    std::vector<Particle> written(5);
    for (std::size_t i = 0; i < written.size(); ++i) written[i].position = Vec2(static_cast<float>(i), 0);
    // The second argument limits how many are taken, here two of the five.
    s.system->SetParticles(written, 2);
    EXPECT_EQ(s.system->ParticleCount, 2);
    s.system->SetParticles(written);
    EXPECT_EQ(s.system->ParticleCount, 3) << "never beyond the capacity";
    s.engine.RunFrames(1);
    const auto live = s.Live();
    ASSERT_EQ(live.size(), 3u);
    // The first three are kept in their order, and these particles were given no velocity, so a
    // frame leaves them in place.
    EXPECT_EQ(live[2].position, Vec2(2, 0));
    s.system->Emit(10);
    // A full system ignores further emission instead of replacing the particles it has.
    EXPECT_EQ(s.system->ParticleCount, 3);
    s.system->Owner().SetActive(false);
    s.system->Emit(2);
    s.engine.RunFrames(1);
    EXPECT_EQ(s.system->ParticleCount, 0) << "an inactive system keeps nothing";
}

// Absurd numbers cost no more than a full system and leave a word in the log.
TEST(ParticleEmission, AbsurdSettingsNeitherHangNorCrash) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*set)(ParticleSystem&);
        int most;  // live particles at most after a second
        bool logged;
    };
    // With MaxParticles left alone, a rate of 1e9 or a burst of two billion may leave at most 1000
    // alive. Raising MaxParticles to two billion moves the bound to kMostParticles and must be
    // reported in the log.
    const Case cases[] = {
        {"a rate of 1e9", [](ParticleSystem& p) { p.EmissionRate = 1e9f; }, 1000, false},
        {"a count beyond the cap",
         [](ParticleSystem& p) {
             p.EmissionRate = 1e9f;
             p.MaxParticles = 2000000000;
         },
         ParticleSystem::kMostParticles, true},
        {"a rate that is not a number", [](ParticleSystem& p) { p.EmissionRate = std::nanf(""); }, 0, true},
        {"an endless lifetime", [](ParticleSystem& p) { p.StartLifetime = 1e30f; }, 1000, false},
        {"a speed off the world",
         [](ParticleSystem& p) {
             // Close to the largest float, so the particles are far away after one step and must
             // be dropped long before their lifetime ends. The bound of 1 leaves room for one that
             // the rate of 10 has just made.
             p.StartSpeed = 3e38f;
             p.Bursts = {{0, 50}};
         },
         1, false},
        {"a burst of two billion",
         [](ParticleSystem& p) {
             p.Bursts = {{0, 2000000000}};
         },
         1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set up before the stage, so that messages from building the system are caught as well.
        testsupport::LogCapture log;
        Stage s;
        // Set before the case is applied: cases that do not touch the rate still emit, the others
        // overwrite it.
        s.system->EmissionRate = 10;
        c.set(*s.system);
        s.engine.RunFrames(45);
        EXPECT_LE(s.system->ParticleCount, c.most);
        // Checked both ways: cases marked false must leave the log empty.
        EXPECT_EQ(!log.Entries().empty(), c.logged) << log.All();
    }
}

// A stream to the right into a wall on layer 11, with a trigger on the way.
struct Range {
    Stage s;
    Ear* ear = nullptr;
    engine::physics::BoxCollider2D* wall = nullptr;
    engine::physics::BoxCollider2D* gate = nullptr;

    Range() {
        // Physics goes in before the colliders are made, and without gravity in its world.
        engine::physics::Install(s.engine).SetGravity({0, 0});
        // The listener sits on the same object as the particle system it hears.
        ear = &s.system->Owner().AddComponent<Ear>();
        GameObject& w = GameObject::Create("Wall");
        w.SetLayer(11);
        w.GetTransform().SetPosition({3, 0, 0});
        wall = &w.AddComponent<engine::physics::BoxCollider2D>();
        // Centred at 3 and 0.5 wide, the wall shows its near face at 2.75. The gate below spans
        // 1.3 to 1.7, so the stream crosses it first.
        wall->Size = {0.5f, 4};
        GameObject& g = GameObject::Create("Gate");
        g.GetTransform().SetPosition({1.5f, 0, 0});
        gate = &g.AddComponent<engine::physics::BoxCollider2D>();
        gate->IsTrigger = true;
        gate->Size = {0.4f, 4};
        s.system->ShapeType = ParticleSystem::Shape::Cone;
        s.system->ShapeAngle = 0;
        // At 4 units per second the wall is reached after about 0.69 s, well within the lifetime
        // of 2 s.
        s.system->StartSpeed = 4;
        s.system->StartLifetime = 2;
        s.engine.RunFrames(1);  // the colliders take their places
    }
};

TEST(ParticleHappenings, HitsOnTheWorldAreReportedByObjectAndLayerAndBounceBack) {
    Range r;
    r.s.system->CollisionEnabled = true;
    // The mask has one bit per layer, so bit 11 is the wall's layer.
    r.s.system->CollidesWith = engine::LayerMask(1u << 11);
    r.s.system->Bounce = 1;
    r.s.system->Emit(3);
    // Stops at the frame of the first hit, so the events read below belong to it. The 45 is a
    // limit that ends the test if no hit ever comes.
    for (int i = 0; i < 45 && r.ear->hit.empty(); ++i) r.s.engine.Frame();
    ASSERT_EQ(r.ear->hit, std::vector<std::string>{"Wall"})
        << "once for the object, not per particle; the trigger is no wall";
    std::vector<engine::particles::CollisionEvent> events;
    // The listener hears of the object once, but there is one event for each of the three
    // particles.
    EXPECT_EQ(r.s.system->GetCollisionEvents(r.wall->Owner(), events), 3);
    EXPECT_NEAR(events[0].intersection.x, 2.75f, 0.01f);
    // The normal points out of the wall, against the stream.
    EXPECT_NEAR(events[0].normal.x, -1.0f, 1e-3f);
    EXPECT_LT(r.s.Live().at(0).velocity.x, 0) << "bounced back";
    EXPECT_EQ(r.s.engine.FindModule<engine::particles::ParticleSimulation>()->Totals().collided, 3);

    // Off the mask, the wall is not there for them.
    Range other;
    other.s.system->CollisionEnabled = true;
    other.s.system->CollidesWith = engine::LayerMask(1u << 12);
    other.s.system->Emit(3);
    other.s.engine.RunFrames(45);
    EXPECT_TRUE(other.ear->hit.empty());
    // In about one second the particles travel 4 units, past the far face of the wall at 3.25.
    EXPECT_GT(other.s.Live().at(0).position.x, 3.5f);
}

TEST(ParticleHappenings, EntriesIntoTriggersAndDeathsAreHeard) {
    Range r;
    r.s.system->TriggerEnabled = true;
    r.s.system->TriggerColliders = {engine::Ref<engine::physics::Collider2D>(r.gate)};
    // Long enough to reach the gate at 0.33 s and leave it at 0.43 s, and short enough to die
    // before the wall.
    r.s.system->StartLifetime = 0.6f;
    r.s.system->Emit(2);
    int frames = 0;
    for (; frames < 45 && r.ear->triggers == 0; ++frames) r.s.engine.Frame();
    EXPECT_EQ(r.ear->triggers, 1);
    // The near edge at 1.3 divided by the speed of 4 is 0.325 s, or about 15 frames.
    EXPECT_NEAR(static_cast<float>(frames) / 45.0f, 1.3f / 4.0f, 0.05f) << "when they reach the gate";
    std::vector<Particle> entered;
    EXPECT_EQ(r.s.system->GetEnteredParticles(entered), 2);
    // Three frames carry the particles about 0.27 units, less than the gate's width of 0.4, so
    // they are still inside.
    r.s.engine.RunFrames(3);
    EXPECT_EQ(r.ear->triggers, 1) << "inside is not entering again";
    for (int i = 0; i < 45 && r.ear->died == 0; ++i) r.s.engine.Frame();
    EXPECT_EQ(r.ear->died, 2);
    // A listener that is switched off hears nothing.
    r.ear->SetEnabled(false);
    r.s.system->Emit(1);
    r.s.engine.RunFrames(45);
    // The new particle dies at 0.6 s, within these frames, so the unchanged count shows that the
    // disabled listener was passed over.
    EXPECT_EQ(r.ear->died, 2);
}

}  // namespace particle_happenings_test
