// The tick dispatcher: what a frame costs with many subscribers spread over all periods, what
// one fired subscriber costs, what subscribing costs, and that idle channels cost only a test.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "game/timing/my_cont_time.hpp"

namespace {

using game::MyContTime;

struct Subscriber {
    MyContTime::UpdateType UT = MyContTime::UpdateType::None;
    std::int64_t calls = 0;
    void Tick(float) { ++calls; }
};

// What the game's subscribers are: engine objects, which an event checks for being alive
// before each call.
struct ObjectSubscriber : engine::Object {
    MyContTime::UpdateType UT = MyContTime::UpdateType::None;
    std::int64_t calls = 0;
    void Tick(float) { ++calls; }
};

constexpr MyContTime::UpdateTime kPeriods[] = {
    MyContTime::UpdateTime::Scaled005, MyContTime::UpdateTime::Scaled01,  MyContTime::UpdateTime::Scaled05,
    MyContTime::UpdateTime::Scaled1,   MyContTime::UpdateTime::Unscaled1, MyContTime::UpdateTime::Scaled5,
    MyContTime::UpdateTime::Unscaled5,
};

template <class S>
void SubscribeAll(std::vector<S>& subs) {
    for (std::size_t i = 0; i < subs.size(); ++i)
        MyContTime::Subscribe(engine::Bind<&S::Tick>(&subs[i]), kPeriods[i % 7], subs[i].UT);
}

template <class S>
void UnsubscribeAll(std::vector<S>& subs) {
    for (auto& s : subs) MyContTime::UnSubscribe(engine::Bind<&S::Tick>(&s), s.UT);
}

// A frame of an otherwise empty world with the dispatcher running, against one without it.
void BM_TickFrame_NoSubscribers(benchmark::State& state) {
    engine::Engine engine;
    if (state.range(0)) MyContTime::InitializeMe();
    engine.Frame();
    for (auto _ : state) engine.Frame();
    state.SetLabel(state.range(0) ? "with dispatcher" : "bare frame");
}

template <class S>
void BM_TickFrame_Subscribers(benchmark::State& state) {
    engine::Engine engine;
    std::vector<S> subs(static_cast<std::size_t>(state.range(0)));
    SubscribeAll(subs);
    engine.Frame();
    for (auto& s : subs) s.calls = 0;
    for (auto _ : state) engine.Frame();
    std::int64_t fired = 0;
    for (auto& s : subs) fired += s.calls;
    UnsubscribeAll(subs);
    state.counters["fired_per_frame"] = static_cast<double>(fired) / static_cast<double>(state.iterations());
    state.counters["ns_per_fired"] = benchmark::Counter(
        static_cast<double>(fired), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Subscribing then unsubscribing n components, the work of a scene's activation and teardown.
void BM_SubscribeUnsubscribe(benchmark::State& state) {
    engine::Engine engine;
    std::vector<Subscriber> subs(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        SubscribeAll(subs);
        UnsubscribeAll(subs);
    }
    state.counters["per_component"] =
        benchmark::Counter(static_cast<double>(subs.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_TickFrame_NoSubscribers)->Arg(0)->Arg(1);
BENCHMARK(BM_TickFrame_Subscribers<Subscriber>)->Name("BM_TickFrame_Subscribers")->Arg(10000);
BENCHMARK(BM_TickFrame_Subscribers<ObjectSubscriber>)->Name("BM_TickFrame_ObjectSubscribers")->Arg(10000);
BENCHMARK(BM_SubscribeUnsubscribe)->Arg(10000);
