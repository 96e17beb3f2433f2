// Closing a scene of many flat objects (all roots, as a level that spawns thousands of pieces
// leaves them): the whole engine going at quit, and a scene load clearing the running scene.
// Building the objects is outside the timing; the time per object should not grow with their
// number.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

namespace {

void MakeFlat(std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) engine::GameObject::Create("Piece");
}

void BM_TeardownAtQuit(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<engine::Engine> engine;
        engine.emplace();
        MakeFlat(state.range(0));
        state.ResumeTiming();
        engine.reset();
    }
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TeardownAtSceneLoad(benchmark::State& state) {
    engine::Engine engine;
    for (auto _ : state) {
        state.PauseTiming();
        MakeFlat(state.range(0));
        state.ResumeTiming();
        engine.DestroySceneObjects();
    }
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_TeardownAtQuit)
    ->Arg(20000)
    ->Arg(80000)
    ->Arg(320000)
    ->Arg(1280000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TeardownAtSceneLoad)
    ->Arg(20000)
    ->Arg(80000)
    ->Arg(320000)
    ->Arg(1280000)
    ->Unit(benchmark::kMillisecond);
