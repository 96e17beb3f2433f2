// The particle simulation's cost per frame: emitters streaming as a level's trails and sparks
// do, among objects without particles (which should cost nothing).

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/transform.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/particles/simulation.hpp"
#include "tests/scenarios/crowd.hpp"

namespace {

// `systems` emitters, each a child of its own object in a row, at 30 particles a second living
// half a second (some fifteen alive each), and 100 objects without particles beside them.
void BM_ParticleFrame(benchmark::State& state) {
    engine::Engine engine;
    const auto systems = static_cast<int>(state.range(0));
    scenarios::Crowd<scenarios::Idle>(100);
    for (int i = 0; i < systems; ++i) {
        engine::GameObject& holder = engine::GameObject::Create("Holder" + std::to_string(i));
        holder.GetTransform().SetPosition({static_cast<float>(i), 0, 0});
        engine::GameObject& trail = engine::GameObject::Create("Trail");
        trail.SetParent(&holder, false);
        auto& system = trail.AddComponent<engine::ParticleSystem>();
        system.EmissionRate = 30;
        system.StartLifetime = 0.5f;
    }
    engine.RunFrames(45);  // a second: the numbers alive have settled
    for (auto _ : state) engine.Frame();
    std::int64_t alive = 0;
    for (const auto& root : engine.Roots())
        for (const auto& child : root->Children())
            if (const auto* s = child->GetComponent<engine::ParticleSystem>()) alive += s->ParticleCount;
    state.counters["alive"] = static_cast<double>(alive);
}

}  // namespace

BENCHMARK(BM_ParticleFrame)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);
