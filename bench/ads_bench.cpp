// The ads module's share of a frame: the usual frame with nothing due from the simulated
// network, a frame with the house ad on the screen, and a frame that carries one answer across
// from the network's thread (a load answered, the callback posted to the controller's inbox).

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <vector>

#include "engine/ads/ads_module.hpp"
#include "engine/core/engine.hpp"

namespace {

using engine::ads::AdsModule;

// Moves the engine's real clock on by one frame and runs the module's part of it.
void AdsFrame(engine::Engine& engine, AdsModule& ads) {
    engine.TimeNow().unscaled_time += 1.0 / 45.0;
    ads.DeliverInput();
}

void BM_AdsFrame_NothingDue(benchmark::State& state) {
    engine::Engine engine;
    AdsModule& ads = AdsModule::Of(engine);
    for (auto _ : state) AdsFrame(engine, ads);
}
BENCHMARK(BM_AdsFrame_NothingDue);

void BM_AdsFrame_VideoOnScreen(benchmark::State& state) {
    engine::Engine engine;
    AdsModule& ads = AdsModule::Of(engine);
    engine::ads::SimulatedAdConfig config;
    config.LoadLatency = 0;
    config.VideoSeconds = 1e9;
    ads.Network().Configure(config);
    ads.Sdk().Rewarded().Load(engine::ads::AdRequest::Default(), "unit");
    engine.Frame();
    ads.Sdk().Rewarded().Show();
    engine.Frame();
    for (auto _ : state) AdsFrame(engine, ads);
}
BENCHMARK(BM_AdsFrame_VideoOnScreen);

void BM_AdsFrame_OneAnswerAcrossThreads(benchmark::State& state) {
    engine::Engine engine;
    AdsModule& ads = AdsModule::Of(engine);
    engine::ads::SimulatedAdConfig config;
    config.LoadLatency = 0;
    ads.Network().Configure(config);
    std::mutex inbox_mutex;
    std::vector<int> inbox;
    for (auto _ : state) {
        state.PauseTiming();
        auto ad = ads.Sdk().CreateInterstitial("unit");
        ad->AttachCallbacks({[&] {
                                 std::lock_guard lock(inbox_mutex);
                                 inbox.push_back(1);
                             },
                             {},
                             {},
                             {},
                             {}});
        ad->Load(engine::ads::AdRequest::Default());
        state.ResumeTiming();
        AdsFrame(engine, ads);
    }
    benchmark::DoNotOptimize(inbox.size());
}
BENCHMARK(BM_AdsFrame_OneAnswerAcrossThreads);

}  // namespace
