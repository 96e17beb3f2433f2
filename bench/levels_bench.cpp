// One headless frame of each shipped level while its recorded touches play: the magnet
// dragged, the ball moved, pushes and triggers, the tick dispatcher and the widgets, with the
// null renderer. A run that reaches the end of its touches (or 300 frames) starts the level
// again, outside the timing.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/input/touch_input.hpp"
#include "engine/platform/data_dir.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "engine/sceneio/touch_script.hpp"
#include "game/ball/roll_the_ball.hpp"
#include "game/progress/level_control.hpp"
#include "game/progress/sts.hpp"

namespace {

namespace fs = std::filesystem;

struct LevelRun {
    engine::Engine engine;
    std::string scene;
    engine::TouchScript script;
    int frames = 0;

    explicit LevelRun(std::string name) : scene(std::move(name)) {
        const fs::path content = LODESTONE_BENCH_CONTENT_DIR;
        engine::SceneManager::Of(engine).SetContentDir(content);
        std::string error;
        if (!engine::ReadTouchScriptFile(content / "solutions" / (scene + ".json"), script, &error))
            throw std::runtime_error(error);
        Restart();
    }
    void Restart() {
        std::string error;
        if (!engine::SceneManager::Of(engine).LoadSceneNow(scene, &error)) throw std::runtime_error(error);
        engine::TouchInput::Of(engine).Play(script);
        frames = 0;
    }
};

void BM_LevelFrame(benchmark::State& state, const char* scene) {
    const fs::path data = fs::temp_directory_path() / ("lodestone-bench-" + std::to_string(::getpid()));
    const engine::ScopedPersistentDataPath data_dir(data.string());
    {
        LevelRun run(scene);
        for (auto _ : state) {
            run.engine.Frame();
            if (++run.frames >= 300) {
                state.PauseTiming();
                run.Restart();
                state.ResumeTiming();
            }
        }
        state.counters["objects"] = static_cast<double>(run.engine.ObjectCount());
    }
    fs::remove_all(data);
}

BENCHMARK_CAPTURE(BM_LevelFrame, Lvl1, "Lvl1")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LevelFrame, Lvl2, "Lvl2")->Unit(benchmark::kMicrosecond);

}  // namespace
