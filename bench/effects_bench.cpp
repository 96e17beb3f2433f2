// What the visual effects cost: the particle simulation's step over 10,000 live particles (the
// goal is 20 ns a particle with collisions off), the same with collisions against a few walls,
// and a frame of the effects level with its effects against the same frame with them switched
// off (the ball, belt, hole and laser still at work).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/transform.hpp"
#include "engine/input/touch_input.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/particles/simulation.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/platform/data_dir.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "engine/sceneio/touch_script.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kLive = 10000;

// One system holding kLive particles that live far longer than the run, drifting, falling
// a little, growing and changing colour, as a busy effect does.
void BM_LiveParticles(benchmark::State& state) {
    engine::Engine engine;
    const bool collide = state.range(0) != 0;
    auto& system = engine::GameObject::Create("Dust").AddComponent<engine::ParticleSystem>();
    system.EmissionRate = 0;
    system.MaxParticles = kLive;
    system.GravityModifier = 0.1f;
    system.EndSize = 0.5f;
    system.ColorOverLifetime = true;
    system.CollisionEnabled = collide;
    if (collide)
        for (int i = 0; i < 4; ++i) {
            engine::GameObject& wall = engine::GameObject::Create("Wall" + std::to_string(i));
            wall.GetTransform().SetPosition(
                {i < 2 ? (i == 0 ? -50.0f : 50.0f) : 0.0f, i >= 2 ? (i == 2 ? -50.0f : 50.0f) : 0.0f, 0});
            wall.AddComponent<engine::physics::BoxCollider2D>().Size =
                i < 2 ? engine::Vec2(1, 100) : engine::Vec2(100, 1);
        }
    std::vector<engine::particles::Particle> live(kLive);
    for (int i = 0; i < kLive; ++i) {
        auto& p = live[static_cast<std::size_t>(i)];
        p.position = {static_cast<float>(i % 100) * 0.1f, static_cast<float>(i / 100) * 0.1f};
        p.velocity = {0.3f, -0.2f};
        p.lifetime = 1e6f;
    }
    system.SetParticles(live);
    auto& simulation = engine::particles::Install(engine);
    engine.RunFrames(1);
    for (auto _ : state) simulation.Step(1.0f / 45.0f);
    state.counters["alive"] = static_cast<double>(system.ParticleCount);
    state.counters["per_particle"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kLive,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The names of Lvl11's objects that carry nothing but effects.
const char* const kEffectObjects[] = {"Level/BlackHole/Infall", "Level/Laser/Arc", "Level/Laser/Sparks"};

void BM_EffectsLevelFrame(benchmark::State& state) {
    const bool effects = state.range(0) != 0;
    const fs::path data = fs::temp_directory_path() / ("lodestone-bench-fx-" + std::to_string(::getpid()));
    const engine::ScopedPersistentDataPath data_dir(data.string());
    {
        engine::Engine engine;
        const fs::path content = LODESTONE_BENCH_CONTENT_DIR;
        engine::SceneManager::Of(engine).SetContentDir(content);
        engine::TouchScript script;
        std::string error;
        if (!engine::ReadTouchScriptFile(content / "solutions" / "Lvl11.json", script, &error))
            throw std::runtime_error(error);
        const auto restart = [&] {
            std::string why;
            if (!engine::SceneManager::Of(engine).LoadSceneNow("Lvl11", &why)) throw std::runtime_error(why);
            if (!effects)
                for (const char* path : kEffectObjects)
                    if (engine::GameObject* g = engine.Find(path)) g->SetActive(false);
            engine::TouchInput::Of(engine).Play(script);
        };
        restart();
        int frames = 0;
        for (auto _ : state) {
            engine.Frame();
            // Before the win at about frame 190: the frames of play, not of the end.
            if (++frames >= 180) {
                state.PauseTiming();
                restart();
                frames = 0;
                state.ResumeTiming();
            }
        }
    }
    std::error_code ec;
    fs::remove_all(data, ec);
}

}  // namespace

BENCHMARK(BM_LiveParticles)->ArgName("collisions")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectsLevelFrame)->ArgName("effects")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
