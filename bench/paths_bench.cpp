// Objects on paths: a frame of a world where 100 objects ride looping passes along a curved
// path (even speed and turning on, the costliest settings), against the same world standing
// still; what one point of the even-speed curve costs; and a frame of 100 objects slid by one
// timeline record, the other way a level moves its parts.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/tween/path_mover.hpp"
#include "game/events/timeline_tools.hpp"

namespace {

using engine::Vec3;

const std::vector<Vec3> kRide = {Vec3(-2, 0, 0), Vec3(-1, 1.5f, 0), Vec3(0, 0, 0), Vec3(1, -1.5f, 0),
                                 Vec3(2, 0, 0),  Vec3(1, 1.5f, 0),  Vec3(0, 3, 0), Vec3(-1, 1.5f, 0)};

// range(0): objects; range(1): 1 while they ride, 0 standing still.
void BM_PathsFrame(benchmark::State& state) {
    engine::Engine engine;
    auto& path = engine::GameObject::Create("Path").AddComponent<engine::TweenPath>();
    path.PathName = "Ride";
    path.Nodes = kRide;
    engine::PathMoveSettings s;
    s.Time = 4;
    s.Loop = engine::TweenLoop::PingPong;
    s.OrientToPath = true;
    for (int i = 0; i < state.range(0); ++i) {
        auto& g = engine::GameObject::Create("Rider");
        if (state.range(1)) {
            s.Time = 3.0f + 0.01f * static_cast<float>(i);
            engine::MoveAlongPath(g, "Ride", s);
        }
    }
    engine.Frame();
    for (auto _ : state) engine.Frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetLabel(state.range(1) ? "riding" : "standing");
}
BENCHMARK(BM_PathsFrame)->Args({100, 1})->Args({100, 0});

void BM_PathPointEvenSpeed(benchmark::State& state) {
    const engine::PathCurve curve(kRide);
    float t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.PointAtFraction(t));
        t += 0.0137f;
        if (t > 1) t -= 1;
    }
}
BENCHMARK(BM_PathPointEvenSpeed);

// range(0): objects moved by one eased record, long enough never to end while measured.
void BM_TimelineMovesFrame(benchmark::State& state) {
    engine::Engine engine;
    auto object = engine::GameObject::CreateDetached("Timeline");
    auto& timeline = object->AddComponent<game::TimelineTools>();
    game::TimelineToolsObject record;
    record.UseVector3NewPosition = true;
    record.NewPositionV3 = Vec3(2, 3, 0);
    record.ActionDuration = 1e6f;
    record.easeType = game::MyMath::EaseType::easeInOutSine;
    for (int i = 0; i < state.range(0); ++i) record.BulkGos.emplace_back(&engine::GameObject::Create("Part"));
    timeline.ActionsToDO = {record};
    engine.AdoptRoot(std::move(object));
    timeline.JustExecuteAllList();
    engine.Frame();
    for (auto _ : state) engine.Frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TimelineMovesFrame)->Arg(100);

}  // namespace
