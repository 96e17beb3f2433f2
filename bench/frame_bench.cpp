// The frame loop's own cost: objects whose components have no per-frame step should cost
// nothing per frame; objects with one cost a visit each.

#include <benchmark/benchmark.h>

#include "game/register_types.hpp"
#include "tests/scenarios/crowd.hpp"

namespace {

template <class C>
void BM_Frame(benchmark::State& state) {
    engine::Engine engine;
    const auto n = static_cast<std::size_t>(state.range(0));
    scenarios::Crowd<C>(n);
    engine.Frame();  // starts
    for (auto _ : state) engine.Frame();
    state.counters["objects"] = static_cast<double>(n);
    state.counters["per_object"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FrameEmptyWorld(benchmark::State& state) {
    engine::Engine engine;
    for (auto _ : state) engine.Frame();
}

void BM_RoutinesWaitingOneFrame(benchmark::State& state) {
    engine::Engine engine;
    const auto n = static_cast<std::size_t>(state.range(0));
    scenarios::Crowd<scenarios::Waiter>(n);
    engine.Frame();  // Start begins the routines
    for (auto _ : state) engine.Frame();
    state.counters["per_routine"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// What a second call of the game's registration costs (a program may make it from several places).
void BM_RegisterGameTypesAgain(benchmark::State& state) {
    game::RegisterGameTypes();
    for (auto _ : state) game::RegisterGameTypes();
}

}  // namespace

BENCHMARK(BM_FrameEmptyWorld);
BENCHMARK(BM_RegisterGameTypesAgain);
BENCHMARK(BM_Frame<scenarios::Idle>)->Name("BM_Frame/NoFrameStep")->Arg(10000);
BENCHMARK(BM_Frame<scenarios::Ticker>)->Name("BM_Frame/WithUpdate")->Arg(10000);
BENCHMARK(BM_RoutinesWaitingOneFrame)->Arg(10000);

// The benchmark program's main, for every file in bench/: the level benchmarks read scene files,
// so the game's types are registered before anything runs.
int main(int argc, char** argv) {
    game::RegisterGameTypes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
