#include "app/demo.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>

#include "app/content.hpp"
#include "app/outcome.hpp"
#include "app/stop_signals.hpp"
#include "engine/camera/camera.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/touch_input.hpp"
#include "engine/platform/data_dir.hpp"
#include "engine/render/sdl/module.hpp"
#include "engine/render/sdl/picture.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "engine/sceneio/touch_script.hpp"
#include "engine/ui/touches.hpp"

namespace app {
namespace {

// How long the demo stays on a level after it ends (the win shows), and how long it waits for
// the level to end after the last touch, in seconds.
constexpr double kLingerSeconds = 1.5;
constexpr double kSettleSeconds = 8.0;
// The picture in play is taken this long after the first touch.
constexpr double kInPlaySeconds = 0.8;

// The number after "Lvl", for ordering; nothing for other names.
bool LevelNumber(const std::string& scene, double& number) {
    if (scene.size() <= 3 || scene.compare(0, 3, "Lvl") != 0) return false;
    const std::string rest = scene.substr(3);
    if (rest.find_first_not_of("0123456789.") != std::string::npos || rest.front() == '.') return false;
    char* end = nullptr;
    number = std::strtod(rest.c_str(), &end);
    return end && *end == '\0';
}

std::string Bar(double fraction, int width) {
    const int filled = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * width + 0.5);
    return std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(width - filled), '-');
}

struct LevelRun {
    std::int64_t frames = 0;
    bool ok = true;
};

LevelRun PlayLevel(engine::Engine& engine, const DemoOptions& options, const std::string& scene,
                   const std::filesystem::path& shots, std::ostream& err) {
    LevelRun run;
    std::string error;
    engine::TouchScript script;
    if (!engine::ReadTouchScriptFile(SolutionFile(options.content_dir, scene), script, &error) ||
        !engine::SceneManager::Of(engine).LoadSceneNow(scene, &error)) {
        err << "lodestone: " << error << "\n";
        run.ok = false;
        return run;
    }
    const double script_seconds = script.touches.empty() ? 0.0 : script.touches.back().time;
    const double first_touch = script.touches.empty() ? 0.0 : script.touches.front().time;
    const auto frames_for = [&options](double seconds) {
        return static_cast<std::int64_t>(seconds / options.frame_seconds + 0.5);
    };
    // A picture in play (a little after the finger first goes down, or half way through the
    // script when that comes first: a short level may be won soon), and one at the end.
    const double play_seconds = std::min(script_seconds * 0.5, first_touch + kInPlaySeconds);
    const std::int64_t play_shot = std::max<std::int64_t>(1, frames_for(play_seconds));
    const std::int64_t expected = frames_for(script_seconds + kLingerSeconds) + 1;
    engine::ui::WidgetTouches::Of(engine);
    engine::TouchInput::Of(engine).Play(std::move(script));
    engine::sdl::RenderModule& render = engine::sdl::RenderModule::Of(engine);
    render.CaptureAt(engine.TimeNow().frame_count + play_shot, shots / (scene + "-play.png"), options.width,
                     options.height);

    std::int64_t ended_at = -1, script_done_at = -1;
    while (run.frames < options.max_frames) {
        engine.Frame();
        ++run.frames;
        if (ended_at < 0 && LevelEnded()) ended_at = run.frames;
        if (script_done_at < 0 && !engine::TouchInput::Of(engine).Playing()) script_done_at = run.frames;
        if (options.progress_bar && (run.frames % 5 == 0))
            err << fmt::format("\r  {:<8} [{}] frame {}", scene,
                               Bar(static_cast<double>(run.frames) / static_cast<double>(expected), 30),
                               run.frames)
                << std::flush;
        if (StopSignals::Caught() != 0) break;
        if (ended_at >= 0 && run.frames - ended_at >= frames_for(kLingerSeconds)) break;
        if (script_done_at >= 0 && run.frames - script_done_at >= frames_for(kSettleSeconds)) break;
    }
    // The finished bar stays, also in a log where the bar was not redrawn on the way.
    err << fmt::format("{}  {:<8} [{}] frame {}\n", options.progress_bar ? "\r" : "", scene, Bar(1, 30),
                       run.frames);
    if (!render.Captured() && !render.CaptureError().empty())
        err << "lodestone: picture of " << scene << " in play: " << render.CaptureError() << "\n";
    if (!engine::sdl::WriteScenePicture(engine, shots / (scene + ".png"), options.width, options.height,
                                        &error)) {
        err << "lodestone: picture of " << scene << ": " << error << "\n";
        run.ok = false;
    }
    return run;
}

}  // namespace

std::vector<std::string> LevelScenes(const std::filesystem::path& content_dir) {
    std::vector<std::pair<double, std::string>> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(content_dir / "scenes", ec)) {
        if (entry.path().extension() != ".json") continue;
        const std::string name = entry.path().stem().string();
        double number = 0;
        if (LevelNumber(name, number) && number > 0) found.emplace_back(number, name);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& [number, name] : found) names.push_back(std::move(name));
    return names;
}

std::string StartScene(const std::filesystem::path& content_dir) {
    if (std::filesystem::exists(content_dir / "scenes" / "Lvl0.json")) return "Lvl0";
    const std::vector<std::string> levels = LevelScenes(content_dir);
    return levels.empty() ? "Demo" : levels.front();
}

std::filesystem::path SolutionFile(const std::filesystem::path& content_dir, const std::string& scene) {
    const std::filesystem::path file = content_dir / "solutions" / (scene + ".json");
    return std::filesystem::is_regular_file(file) ? file : std::filesystem::path();
}

int RunDemo(const DemoOptions& options, std::ostream& out, std::ostream& err) {
    std::vector<std::string> levels;
    for (const std::string& scene : LevelScenes(options.content_dir))
        if (!SolutionFile(options.content_dir, scene).empty()) levels.push_back(scene);
    if (levels.empty()) {
        err << "lodestone: no level in " << (options.content_dir / "scenes").string()
            << " has a touch script in " << (options.content_dir / "solutions").string() << "\n";
        return 1;
    }
    const std::filesystem::path shots = options.shots_dir.empty()
                                            ? std::filesystem::path(engine::PersistentDataPath()) / "demo"
                                            : options.shots_dir;
    std::error_code ec;
    std::filesystem::create_directories(shots, ec);
    if (ec) {
        err << "lodestone: cannot make the folder " << shots.string() << " for the pictures: " << ec.message()
            << "\n";
        return 1;
    }

    // The demo wins levels: its progress is kept beside its pictures, not in the player's save.
    const engine::ScopedPersistentDataPath demo_data((shots / "progress").string());
    engine::Engine engine(std::make_unique<engine::FixedClock>(options.frame_seconds));
    engine::Screen::SetSize(engine, {static_cast<float>(options.width), static_cast<float>(options.height)});
    std::string error;
    if (!PrepareContent(engine, options.content_dir, &error)) {
        err << "lodestone: " << error << "\n";
        return 1;
    }
    AdsCloseThemselves();
    err << fmt::format("lodestone: playing {} level{} with their recorded touches\n", levels.size(),
                       levels.size() == 1 ? "" : "s");
    const StopSignals signals;
    bool all_ok = true;
    for (const std::string& scene : levels) {
        const LevelRun run = PlayLevel(engine, options, scene, shots, err);
        all_ok = all_ok && run.ok;
        if (run.ok) out << OutcomeLine(scene, run.frames) << std::endl;
        if (StopSignals::Caught() != 0) break;
    }
    // The game saves here, with the last level still standing.
    engine.NotifyAppQuit();
    const int stop = StopSignals::Caught();
    err << "lodestone: demo pictures in " << shots.string() << "\n";
    if (stop != 0) return 128 + stop;
    return all_ok ? 0 : 1;
}

}  // namespace app
