// The particle simulation: emission at the system's rate up to its cap, counts reported back,
// play, pause, stop and clear, systems that leave the world, and the draws made in hierarchy
// order, also after an object moves.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/transform.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/particles/simulation.hpp"

namespace particles_test {

using engine::GameObject;
using engine::ParticleSystem;
using engine::particles::ParticleSimulation;

struct Emitter {
    engine::Engine engine;
    ParticleSystem* system = nullptr;

    Emitter() {
        GameObject& g = GameObject::Create("Sparks");
        g.GetTransform().SetPosition({2, 3, 0});
        system = &g.AddComponent<ParticleSystem>();
        system->EmissionRate = 20;
        system->StartLifetime = 1.0f;
    }
    ParticleSimulation& Simulation() { return engine::particles::Install(engine); }
    // Frames of 1/45 s, nothing but the engine's own loop stepping the particles.
    void Run(int frames) { engine.RunFrames(frames); }
};

TEST(Particles, ASystemInstallsTheSimulationOncePerEngine) {
    Emitter e;
    ParticleSimulation* found = e.engine.FindModule<ParticleSimulation>();
    ASSERT_NE(found, nullptr) << "the system's Awake installs it";
    GameObject::Create("More").AddComponent<ParticleSystem>();
    EXPECT_EQ(&e.Simulation(), found);
}

TEST(Particles, EmitAtTheRateFromTheEmitterAndReportTheCount) {
    Emitter e;
    e.Run(9);  // 0.2 s at 20 a second
    EXPECT_EQ(e.system->ParticleCount, 4);
    const auto& live = e.Simulation().ParticlesOf(*e.system);
    ASSERT_EQ(live.size(), 4u);
    // They start at the emitter and fly out in the world.
    for (const auto& p : live) EXPECT_LT(glm::length(p.position - engine::Vec2(2, 3)), 0.3f);
    EXPECT_GT(glm::length(live.front().position - engine::Vec2(2, 3)), 0.05f);
    // After a long while the number alive settles near rate x lifetime, and never above the cap.
    e.Run(180);
    EXPECT_GT(e.system->ParticleCount, 10);
    EXPECT_LE(e.system->ParticleCount, 20);
    e.system->MaxParticles = 5;
    e.Run(90);
    EXPECT_LE(e.system->ParticleCount, 5);
}

TEST(Particles, PauseFreezesStopLetsThemDieOutClearRemovesThem) {
    Emitter e;
    e.Run(45);
    const auto before = e.Simulation().ParticlesOf(*e.system);
    ASSERT_FALSE(before.empty());

    e.system->Pause();
    e.Run(30);
    ASSERT_EQ(e.Simulation().ParticlesOf(*e.system).size(), before.size());
    EXPECT_EQ(e.Simulation().ParticlesOf(*e.system).front().age, before.front().age)
        << "paused: nothing ages";

    e.system->Play();
    e.system->Stop();
    e.Run(10);
    EXPECT_GT(e.system->ParticleCount, 0) << "stopping lets the live ones finish";
    e.Run(50);
    EXPECT_EQ(e.system->ParticleCount, 0);

    e.system->Play();
    e.Run(20);
    ASSERT_GT(e.system->ParticleCount, 0);
    e.system->Clear();
    e.system->SetEmissionEnabled(false);
    e.Run(1);
    EXPECT_EQ(e.system->ParticleCount, 0);
    EXPECT_TRUE(e.Simulation().ParticlesOf(*e.system).empty());
}

TEST(Particles, SystemsOutOfTheWorldAreForgotten) {
    Emitter e;
    e.Run(20);
    ASSERT_GT(e.system->ParticleCount, 0);
    e.system->Owner().SetActive(false);
    e.Run(1);
    EXPECT_EQ(e.Simulation().SystemCount(), 0u);
    EXPECT_EQ(e.system->ParticleCount, 0) << "an inactive system shows nothing";

    e.system->Owner().SetActive(true);
    e.Run(5);
    EXPECT_EQ(e.Simulation().SystemCount(), 1u);
    e.system->SetEnabled(false);
    e.Run(1);
    EXPECT_EQ(e.Simulation().SystemCount(), 0u) << "nor does a disabled one";
    e.system->SetEnabled(true);
    e.Run(5);
    engine::Destroy(&e.system->Owner());
    e.Run(2);  // the destruction is carried out at the end of the first
    EXPECT_EQ(e.Simulation().SystemCount(), 0u);
}

// Two emitting roots, "A" then "B", and a system that makes no particles of its own.
struct TwoEmitters {
    engine::Engine engine;
    ParticleSystem* a = nullptr;
    ParticleSystem* b = nullptr;
    ParticleSystem* idle = nullptr;

    TwoEmitters() {
        a = &GameObject::Create("A").AddComponent<ParticleSystem>();
        b = &GameObject::Create("B").AddComponent<ParticleSystem>();
        a->EmissionRate = b->EmissionRate = 30;
        idle = &GameObject::Create("Idle").AddComponent<ParticleSystem>();
        idle->EmissionEnabled = false;
    }
    std::vector<engine::Vec2> Positions() const {
        std::vector<engine::Vec2> out;
        const auto& simulation = *engine.FindModule<ParticleSimulation>();
        for (const ParticleSystem* s : {a, b})
            for (const auto& p : simulation.ParticlesOf(*s)) out.push_back(p.position);
        return out;
    }
};

TEST(Particles, DrawsFollowTheHierarchyAlsoAfterAnObjectMoves) {
    // The same world twice; the second time an idle system is switched off and on every frame,
    // which makes the simulation look at the hierarchy afresh each time.
    const auto play = [](bool fussy) {
        TwoEmitters w;
        const auto frame = [&] {
            if (fussy) {
                w.idle->SetEnabled(false);
                w.idle->SetEnabled(true);
            }
            w.engine.Frame();
        };
        for (int i = 0; i < 20; ++i) frame();
        std::vector<std::vector<engine::Vec2>> seen{w.Positions()};
        // A goes under B: B's draws now come first.
        w.a->Owner().SetParent(&w.b->Owner());
        for (int i = 0; i < 20; ++i) frame();
        seen.push_back(w.Positions());
        return seen;
    };
    const auto steady = play(false);
    ASSERT_FALSE(steady.front().empty());
    EXPECT_EQ(steady, play(true));
}

TEST(ParticleSystems, PlayPauseStopAndEmission) {
    engine::Engine engine;
    GameObject& g = GameObject::Create("Sparks");
    auto& sparks = g.AddComponent<engine::ParticleSystem>();
    EXPECT_TRUE(sparks.IsPlaying()) << "plays on awake";
    EXPECT_TRUE(sparks.IsEmitting());
    sparks.SetEmissionEnabled(false);
    EXPECT_TRUE(sparks.IsPlaying());
    EXPECT_FALSE(sparks.IsEmitting());
    sparks.Pause();
    EXPECT_TRUE(sparks.IsPaused());
    sparks.Stop();
    EXPECT_TRUE(sparks.IsStopped());
    sparks.Pause();
    EXPECT_TRUE(sparks.IsStopped()) << "a stopped system does not become paused";
    sparks.Play();
    sparks.SetEmissionEnabled(true);
    EXPECT_TRUE(sparks.IsEmitting());
    sparks.SetEnabled(false);
    EXPECT_FALSE(sparks.IsEmitting());

    auto detached = GameObject::CreateDetached("Later");
    auto& later = detached->AddComponent<engine::ParticleSystem>();
    later.PlayOnAwake = false;
    engine.AdoptRoot(std::move(detached));
    EXPECT_TRUE(later.IsStopped());
}

}  // namespace particles_test
