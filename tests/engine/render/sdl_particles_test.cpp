// The live particles the SDL backend keeps for the scene's particle systems: emission at the
// system's rate up to its cap, counts reported back, pause, stop, clear, and systems that
// leave the world.
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/renderers.hpp"
#include "engine/render/sdl/particles.hpp"

namespace sdl_particles_test {

using engine::GameObject;
using engine::ParticleSystem;

struct Emitter {
    engine::Engine engine;
    engine::sdl::ParticleSimulator simulator;
    ParticleSystem* system = nullptr;

    Emitter() {
        GameObject& g = GameObject::Create("Sparks");
        g.GetTransform().SetPosition({2, 3, 0});
        system = &g.AddComponent<ParticleSystem>();
        system->EmissionRate = 20;
        system->StartLifetime = 1.0f;
    }
    // Steps the simulator alone, at 1/45 s, `frames` times.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) simulator.Step(engine, 1.0f / 45.0f);
    }
};

TEST(SdlParticles, EmitAtTheRateFromTheEmitterAndReportTheCount) {
    Emitter e;
    e.Run(9);  // 0.2 s at 20 a second
    EXPECT_EQ(e.system->ParticleCount, 4);
    const auto& live = e.simulator.ParticlesOf(*e.system);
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

TEST(SdlParticles, PauseFreezesStopLetsThemDieOutClearRemovesThem) {
    Emitter e;
    e.Run(45);
    const auto before = e.simulator.ParticlesOf(*e.system);
    ASSERT_FALSE(before.empty());

    e.system->Pause();
    e.Run(30);
    ASSERT_EQ(e.simulator.ParticlesOf(*e.system).size(), before.size());
    EXPECT_EQ(e.simulator.ParticlesOf(*e.system).front().age, before.front().age) << "paused: nothing ages";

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
    EXPECT_TRUE(e.simulator.ParticlesOf(*e.system).empty());
}

TEST(SdlParticles, SystemsOutOfTheWorldAreForgotten) {
    Emitter e;
    e.Run(20);
    ASSERT_GT(e.system->ParticleCount, 0);
    e.system->Owner().SetActive(false);
    e.Run(1);
    EXPECT_EQ(e.simulator.SystemCount(), 0u);
    EXPECT_EQ(e.system->ParticleCount, 0) << "an inactive system shows nothing";

    e.system->Owner().SetActive(true);
    e.Run(5);
    EXPECT_EQ(e.simulator.SystemCount(), 1u);
    engine::Destroy(&e.system->Owner());
    e.engine.Frame();  // the destruction is carried out at the end of the frame
    e.Run(1);
    EXPECT_EQ(e.simulator.SystemCount(), 0u);
}

}  // namespace sdl_particles_test
