#include "app/demo.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>

#include "app/content.hpp"
#include "app/outcome.hpp"
#include "app/stop_signals.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/camera/camera.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/touch_input.hpp"
#include "engine/platform/data_dir.hpp"
#include "engine/render/sdl/module.hpp"
#include "engine/render/sdl/picture.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "engine/sceneio/touch_script.hpp"
#include "engine/ui/touches.hpp"
#include "game/ball/roll_the_ball.hpp"
#include "game/hints/class_hint_cp.hpp"
#include "game/progress/level_control.hpp"

namespace app {
namespace {

// How long the demo stays on a level after it ends (the win shows), and how long it waits for
// the level to end after its hints have played, in seconds.
constexpr double kLingerSeconds = 1.5;
constexpr double kSettleSeconds = 8.0;
// The picture in play is taken this long after the magnet first moves.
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
    bool played = true;  // false: the level has no hints
};

constexpr std::int16_t kAllHints = 1000;

// The level's hint steps, as its hint player holds them once the scene is in; none without one.
const game::ClassHint_CP* HintPlayer() {
    const game::ClassHint_CP* player = game::ClassHint_CP::_CI.Get();
    return player && player->AvailabeHint > 0 ? player : nullptr;
}

LevelRun PlayLevel(engine::Engine& engine, const DemoOptions& options, const std::string& scene,
                   const std::filesystem::path& shots, std::ostream& err) {
    LevelRun run;
    std::string error;
    // What the level let the player hear, beside its pictures.
    if (!engine::audio::AudioSystem::Of(engine).OpenEventLog(shots / (scene + "-sounds.jsonl")))
        err << "lodestone: cannot write the sound log of " << scene << " in " << shots.string() << "\n";
    // As the game does when the player asks for a hint: the request, then the level.
    game::ClassHint_CP::ShowHint = kAllHints;
    if (!engine::SceneManager::Of(engine).LoadSceneNow(scene, &error)) {
        err << "lodestone: " << error << "\n";
        run.ok = false;
        return run;
    }
    // A level before it left with its replay cut short clears the request as it goes.
    game::ClassHint_CP::ShowHint = kAllHints;
    const game::ClassHint_CP* player = HintPlayer();
    if (!player) {
        err << "lodestone: " << scene << " has no hints to play\n";
        run.played = false;
        return run;
    }
    const std::size_t steps = player->Hints.size();
    const auto frames_for = [&options](double seconds) {
        return static_cast<std::int64_t>(seconds / options.frame_seconds + 0.5);
    };
    engine::ui::WidgetTouches::Of(engine);
    const engine::Vec3 magnet_start =
        game::RollTheBall::_CI ? game::RollTheBall::_CI->CurrentPos() : engine::Vec3(0, 0, 0);

    // A picture in play (a little after the magnet first moves, or half way through the steps
    // when that comes first: a short level may be won soon; at the latest when the replay ends),
    // and one at the end.
    std::int64_t ended_at = -1, replay_done_at = -1, moved_at = -1;
    bool play_shot = false;
    while (run.frames < options.max_frames) {
        engine.Frame();
        ++run.frames;
        player = game::ClassHint_CP::_CI.Get();
        const bool playing = player && player->HintShowed;
        if (ended_at < 0 && LevelEnded()) ended_at = run.frames;
        if (replay_done_at < 0 && !playing) replay_done_at = run.frames;
        if (moved_at < 0 && game::RollTheBall::_CI && game::RollTheBall::_CI->CurrentPos() != magnet_start)
            moved_at = run.frames;
        const bool half_way = player && static_cast<std::size_t>(player->IndexCurHint) * 2 >= steps;
        if (!play_shot && ((moved_at >= 0 && run.frames - moved_at >= frames_for(kInPlaySeconds)) ||
                           (playing && half_way) || ended_at >= 0 || !playing)) {
            play_shot = true;
            if (!engine::sdl::WriteScenePicture(engine, shots / (scene + "-play.png"), options.width,
                                                options.height, &error))
                err << "lodestone: picture of " << scene << " in play: " << error << "\n";
        }
        if (options.progress_bar && (run.frames % 5 == 0)) {
            const double done =
                !playing ? 1.0 : static_cast<double>(player->IndexCurHint) / static_cast<double>(steps);
            err << fmt::format("\r  {:<8} [{}] frame {}", scene, Bar(done, 30), run.frames) << std::flush;
        }
        if (StopSignals::Caught() != 0) break;
        if (ended_at >= 0 && run.frames - ended_at >= frames_for(kLingerSeconds)) break;
        if (replay_done_at >= 0 && run.frames - replay_done_at >= frames_for(kSettleSeconds)) break;
    }
    // The finished bar stays, also in a log where the bar was not redrawn on the way.
    err << fmt::format("{}  {:<8} [{}] frame {}\n", options.progress_bar ? "\r" : "", scene, Bar(1, 30),
                       run.frames);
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

bool HasLevelScene(const std::filesystem::path& content_dir, const std::string& scene) {
    std::error_code ec;
    return std::filesystem::is_regular_file(content_dir / "scenes" / (scene + ".json"), ec);
}

std::string NamedLevelScene(const std::filesystem::path& content_dir, const std::string& asked) {
    std::string scene = asked.starts_with("Lvl") ? asked : "Lvl" + asked;
    if (!engine::SceneManager::IsValidSceneName(scene)) return {};
    const auto& levels = game::LevelControl::Levels;
    const bool in_catalogue = std::find(levels.begin(), levels.end(), scene.substr(3)) != levels.end();
    return in_catalogue || HasLevelScene(content_dir, scene) ? scene : std::string();
}

std::string StartScene(const std::filesystem::path& content_dir) {
    if (std::filesystem::exists(content_dir / "scenes" / "Lvl0.json")) return "Lvl0";
    const std::vector<std::string> levels = LevelScenes(content_dir);
    return levels.empty() ? "Demo" : levels.front();
}

int RunDemo(const DemoOptions& options, std::ostream& out, std::ostream& err) {
    const std::vector<std::string> levels = LevelScenes(options.content_dir);
    if (levels.empty()) {
        err << "lodestone: no level in " << (options.content_dir / "scenes").string() << "\n";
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
    err << fmt::format("lodestone: playing {} level{} through their hints\n", levels.size(),
                       levels.size() == 1 ? "" : "s");
    const StopSignals signals;
    bool all_ok = true;
    int played = 0;
    for (const std::string& scene : levels) {
        const LevelRun run = PlayLevel(engine, options, scene, shots, err);
        all_ok = all_ok && run.ok;
        if (run.ok && run.played) {
            out << OutcomeLine(scene, run.frames, kAllHints) << std::endl;
            ++played;
        }
        if (StopSignals::Caught() != 0) break;
    }
    if (played == 0 && StopSignals::Caught() == 0) {
        err << "lodestone: no level in " << (options.content_dir / "scenes").string()
            << " has hints to play\n";
        all_ok = false;
    }
    // The game saves here, with the last level still standing.
    engine.NotifyAppQuit();
    const int stop = StopSignals::Caught();
    err << "lodestone: demo pictures in " << shots.string() << "\n";
    if (stop != 0) return 128 + stop;
    return all_ok ? 0 : 1;
}

}  // namespace app
