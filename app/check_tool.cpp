/*
 * Plays levels on a fixed clock with nobody at the controls and turns whatever goes wrong into
 * failure strings. RunCheck reads the pars, settles the list of scenes and hands each existing one
 * to CheckLevel, which plays it several times and gathers the findings in one LevelCheck. Each of
 * those runs gets a new engine from MakeEngine, destroyed at the end of its block. The level being
 * played is reached through the static _CI handles of the game classes, so it is inspected while
 * that run's engine still stands. Later runs build on the solution run: its frame count sets the
 * length of the untouched run, and its group count the number of hint runs.
 */
#include "app/check_tool.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>

#include "app/content.hpp"
#include "app/demo.hpp"
#include "app/hint_replay.hpp"
#include "app/outcome.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/log.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "engine/ui/label.hpp"
#include "game/ball/board_edges.hpp"
#include "game/ball/btn_actives.hpp"
#include "game/ball/level_properties.hpp"
#include "game/ball/roll_the_ball.hpp"
#include "game/hints/class_hint_cp.hpp"
#include "game/progress/level_control.hpp"

namespace app {
namespace {

namespace fs = std::filesystem;

// The longest a solution or one hint group may play before it counts as never ending, and how
// long past the solution's win the untouched level must stay unwon.
constexpr double kPlaySeconds = 60.0;
constexpr double kUntouchedMarginSeconds = 10.0;
// How long the ball may roll on once the solution's last step is played.
constexpr double kSettleSeconds = 10.0;

// The objects of the level shell the game finds by name.
constexpr std::string_view kShellObjects[] = {
    "EndGame",        "EndVictory",        "Stars",       "Star1",       "Star2",        "Star3",
    "BtnNextLevel",   "ResetBtn",          "BtnMainMenu", "BtnShowHint", "HintPanel",    "BtnCloseHint",
    "TotalHintCount", "AvailabeHintCount", "BtnX0",       "BtnX2",       "BtnaPassWall", "BtnBang"};

// What the engine reports as an error while it is alive; the rest of the log is kept quiet.
class ErrorLog {
  public:
    // Swaps in a handler that captures this and keeps the one it replaced in previous_. Messages
    // of other kinds are dropped, not passed on to the earlier handler.
    ErrorLog()
        : previous_(engine::SetLogHandler([this](engine::LogKind kind, std::string_view message) {
              if (kind == engine::LogKind::Error || kind == engine::LogKind::Assert ||
                  kind == engine::LogKind::Exception)
                  errors_.emplace_back(message);
          })) {}
    // Puts the earlier handler back, so that nothing logged afterwards reaches a destroyed object.
    // Nested logs must therefore end in reverse order of their creation.
    ~ErrorLog() { engine::SetLogHandler(std::move(previous_)); }
    // The installed handler holds this object's address, and a copy would restore the earlier
    // handler a second time. Deleting the copy operations also leaves the class without implicit
    // moves.
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;

    // The first error since the last call, if any, and forgets them all.
    std::optional<std::string> TakeFirst() {
        // Copied out before the clear. Emptying the list keeps errors already reported for one run
        // from being counted against the next.
        std::optional<std::string> first;
        if (!errors_.empty()) first = errors_.front();
        errors_.clear();
        return first;
    }

  private:
    engine::LogHandler previous_;
    std::vector<std::string> errors_;
};

// Depth first, a parent before its children. It does not filter by active state, so callers that
// care must ask ActiveInHierarchy themselves.
void ForEachObject(const engine::GameObject& object,
                   const std::function<void(const engine::GameObject&)>& f) {
    f(object);
    for (const auto& child : object.Children()) ForEachObject(*child, f);
}

// Returns the first match in root order, then depth first, or null when there is none. The walk
// cannot stop early, so the test of found keeps a later object of the same name from replacing the
// first.
const engine::GameObject* FindNamed(const engine::Engine& engine, std::string_view name) {
    const engine::GameObject* found = nullptr;
    for (const auto& root : engine.Roots())
        ForEachObject(*root, [&](const engine::GameObject& o) {
            if (!found && o.Name() == name) found = &o;
        });
    return found;
}

// Pairs the ability that selects a budget with the field name printed in failures. Nullopt means
// the object is not one of the four ability buttons. The names must match the scene objects letter
// for letter.
std::optional<std::pair<game::BtnActivesAbilities, std::string>> AbilityOfButton(std::string_view name) {
    using A = game::BtnActivesAbilities;
    if (name == "BtnX0") return std::pair{A::X0, std::string("X0")};
    if (name == "BtnX2") return std::pair{A::X2, std::string("X2")};
    if (name == "BtnaPassWall") return std::pair{A::PassWall, std::string("PassWall")};
    if (name == "BtnBang") return std::pair{A::Bang, std::string("Bang")};
    return std::nullopt;
}

// Carriage returns count as blanks because ReadPars splits on the newline alone: a last cell of "
// 3 \r" must still come out as "3".
std::string Trim(std::string_view s) {
    const auto begin = s.find_first_not_of(" \t\r");
    // Blank input has no first character to keep, and substr would throw if given npos as its
    // start.
    if (begin == std::string_view::npos) return {};
    const auto end = s.find_last_not_of(" \t\r");
    return std::string(s.substr(begin, end - begin + 1));
}

// The catalogue name of a scene ("Lvl4.5" -> "4.5").
std::string LevelName(std::string_view scene) {
    return std::string(scene.starts_with("Lvl") ? scene.substr(3) : scene);
}

// 1-based position in the catalogue, 0 when it is not there.
int CatalogueIndex(std::string_view name) {
    const auto& levels = game::LevelControl::Levels;
    const auto it = std::find(levels.begin(), levels.end(), name);
    // The offset from the start plus one: the first entry gives 1, which leaves 0 free to mean
    // absent.
    return it == levels.end() ? 0 : static_cast<int>(it - levels.begin()) + 1;
}

// Owns one engine whose clock steps by frame_seconds, so run lengths can be counted in frames
// whatever the speed of the machine.
struct CheckEngine {
    explicit CheckEngine(double frame_seconds)
        : engine(std::make_unique<engine::FixedClock>(frame_seconds)) {}
    engine::Engine engine;
};

// Returns null after adding the reason to failures, so callers only need to stop. The caller owns
// the engine, and with it the level loaded into it.
std::unique_ptr<CheckEngine> MakeEngine(const CheckOptions& options, std::vector<std::string>& failures) {
    auto made = std::make_unique<CheckEngine>(options.frame_seconds);
    std::string error;
    if (!PrepareContent(made->engine, options.content_dir, &error)) {
        failures.push_back(error);
        return nullptr;
    }
    // Repeated for each new engine, because the setting applies to the running one.
    AdsCloseThemselves();
    return made;
}

// The shell, the ball, the goal, the bounds, the buttons' budgets and the hint groups, looked at
// once the level has had its first frame.
void CheckStructure(const engine::Engine& engine, const std::string& scene,
                    std::vector<std::string>& failures) {
    // Gathers every absent name first, so that a broken shell gives one failure listing them all.
    std::vector<std::string> missing;
    for (std::string_view name : kShellObjects)
        if (!FindNamed(engine, name)) missing.emplace_back(name);
    if (!missing.empty()) failures.push_back(fmt::format("the shell lacks {}", fmt::join(missing, ", ")));

    // A missing controller skips only the checks that read it; the properties and hints below are
    // still looked at.
    const game::RollTheBall* level = game::RollTheBall::_CI.Get();
    if (!level) {
        failures.push_back("no ball controller (a RollTheBall)");
    } else {
        const engine::GameObject* ball = level->ActualBall.Get();
        const engine::GameObject* goal = level->Goal.Get();
        if (!ball)
            failures.push_back(
                fmt::format("{}: RollTheBall.ActualBall (the ball) is not set", level->Owner().Path()));
        if (!goal) failures.push_back(fmt::format("{}: RollTheBall.Goal is not set", level->Owner().Path()));
        const bool bounds =
            level->UpRestrict && level->DownRestrict && level->RightRestrict && level->LeftRestrict;
        if (!bounds)
            failures.push_back(
                fmt::format("{}: RollTheBall's bound markers are not all set", level->Owner().Path()));
        if (goal) {
            // The board's walls must close round the goal, or the ball could be drawn off the
            // board on its way there.
            const engine::GameObject* top = &level->Owner();
            while (top->Parent()) top = top->Parent();
            // Filled as left, bottom, right, top, the order in which the comparison below reads
            // it. The comparison is strict: with a board of -3, -5, 3, 5 a goal at x 3 lies on the
            // wall and fails.
            float board[4] = {};
            const engine::Vec3 g = goal->GetTransform().Position();
            if (!game::BoardRectangle(*top, board))
                failures.push_back(fmt::format("{}: the level has no walls round its board", top->Path()));
            else if (!(g.x > board[0] && g.x < board[2] && g.y > board[1] && g.y < board[3]))
                failures.push_back(fmt::format(
                    "{}: the goal at ({:.2f}, {:.2f}) lies outside the board's walls (x {:.2f} to "
                    "{:.2f}, y {:.2f} to {:.2f})",
                    goal->Path(), g.x, g.y, board[0], board[2], board[1], board[3]));
        }
    }

    game::LevelProperties* properties = game::LevelProperties::_CI.Get();
    if (!properties) failures.push_back("no LevelProperties");
    for (const auto& root : engine.Roots())
        ForEachObject(*root, [&](const engine::GameObject& o) {
            const game::BtnActives* button = o.GetComponent<game::BtnActives>();
            // Returning from the lambda skips just this object. Missing properties were reported
            // once above and are not repeated for each button.
            if (!button || !properties) return;
            // By its name, as the button takes its ability: a button never woken has not read it.
            const auto ability = AbilityOfButton(o.Name());
            if (!ability) return;
            const std::int16_t* budget = properties->Budget(ability->first);
            if (!budget) return;
            const std::string field = ability->second;
            // With no uses left the button has to be hidden, so a hidden one passes and its label
            // is not read.
            if (*budget <= 0) {
                if (o.ActiveInHierarchy())
                    failures.push_back(fmt::format("{} shows where LevelProperties.{} is {} (no uses)",
                                                   o.Path(), field, *budget));
                return;
            }
            // The text the label should carry: a budget of 3 gives "3" and 999 gives "999", while
            // 1000 and above give the infinity sign.
            const std::string expected = *budget >= 1000 ? "\u221E" : std::to_string(*budget);
            const engine::ui::Label* label = button->lbl.Get();
            // A button without a label reads as "nothing", which can never equal the expected
            // text, so it fails below like a wrong number.
            const std::string shown = label ? label->PlainText() : std::string("nothing");
            if (!o.ActiveInHierarchy() || shown != expected)
                failures.push_back(fmt::format("{} shows {} where LevelProperties.{} is {}", o.Path(),
                                               o.ActiveInHierarchy() ? "\"" + shown + "\"" : "nothing", field,
                                               *budget));
        });

    const game::ClassHint_CP* player = game::ClassHint_CP::_CI.Get();
    if (!player) {
        failures.push_back("no hint player (the root object \"Hints\" with a ClassHint_CP)");
        return;
    }
    // The rules for the groups: their numbers never fall from one step to the next, start at 1 and
    // leave no gap.
    const std::vector<game::ClHint>& steps = player->Hints;
    const std::string where = player->Owner().Path() + ": ClassHint_CP.Hints";
    // Compares each step with the one before, so an empty list or a single step passes. Groups 1,
    // 1, 2, 1 fail at i = 3, printed as step 4, and only the first drop is reported.
    for (std::size_t i = 1; i < steps.size(); ++i)
        if (steps[i].HintGroup < steps[i - 1].HintGroup) {
            failures.push_back(fmt::format("{}: step {} is in group {} after a step of group {}", where,
                                           i + 1, steps[i].HintGroup, steps[i - 1].HintGroup));
            break;
        }
    // Looks for gaps up to the highest group: steps in groups 1 and 3 only are reported for group
    // 2.
    const int groups = game::ClassHint_CP::HighestGroup(steps);
    for (int g = 1; g <= groups; ++g)
        if (std::none_of(steps.begin(), steps.end(),
                         [g](const game::ClHint& h) { return h.HintGroup == g; })) {
            failures.push_back(fmt::format("{}: group {} has no step", where, g));
            break;
        }
    // The loop above starts at group 1 and would not notice a step in group 0 or a negative one.
    if (std::any_of(steps.begin(), steps.end(), [](const game::ClHint& h) { return h.HintGroup < 1; }))
        failures.push_back(fmt::format("{}: a step's group is below 1", where));
    // The rule goes by position in the catalogue, not by the number in the name. Positions 1 to 4
    // need exactly 3 groups; later ones, and scenes outside the catalogue with index 0, need 2 or
    // more.
    const int index = CatalogueIndex(LevelName(scene));
    if (index >= 1 && index <= 4 && groups != 3)
        failures.push_back(
            fmt::format("{}: {} groups where the first four levels offer 3 hints", where, groups));
    else if (!(index >= 1 && index <= 4) && groups < 2)
        failures.push_back(fmt::format("{}: {} group{} where a level offers at least 2 hints", where, groups,
                                       groups == 1 ? "" : "s"));
}

}  // namespace

// Takes in every line that starts with a bar and has at least seven cells, wherever it stands in
// the text; header and separator rows are skipped by their first cell.
std::map<std::string, std::optional<int>> ReadPars(std::string_view plan_text) {
    std::map<std::string, std::optional<int>> pars;
    std::size_t from = 0;
    while (from < plan_text.size()) {
        std::size_t end = plan_text.find('\n', from);
        // The last line may lack a newline and then runs to the end of the text.
        if (end == std::string_view::npos) end = plan_text.size();
        const std::string line = Trim(plan_text.substr(from, end - from));
        from = end + 1;
        if (!line.starts_with("|")) continue;
        std::vector<std::string> cells;
        // Starting past the leading bar avoids an empty first cell, and a closing bar ends the
        // loop without adding one. So "| 1 | 4.5 | a | b | c | d | 2 |" gives seven cells, with
        // the level in cells[1] and the par in cells[6].
        std::size_t at = 1;
        while (at < line.size()) {
            std::size_t bar = line.find('|', at);
            if (bar == std::string::npos) bar = line.size();
            cells.push_back(Trim(std::string_view(line).substr(at, bar - at)));
            at = bar + 1;
        }
        // | # | level | stage | idea | elements | abilities | par |
        if (cells.size() < 7 || cells[0] == "#" || cells[0].starts_with("-")) continue;
        const std::string& par = cells[6];
        std::optional<int> stars;
        // Only a single digit from 0 to 3 counts as a par. A dash, "4" or "10" leaves it empty,
        // though the level still gets its entry.
        if (par.size() == 1 && par[0] >= '0' && par[0] <= '3') stars = par[0] - '0';
        // Plain assignment, so if a level appears twice the later row wins.
        pars[cells[1]] = stars;
    }
    return pars;
}

// Runs the structure check, the solution, the untouched level and then each hint group. A failure
// normally lets the next run go ahead; it returns early when the first load fails, when there is
// no ball controller, or when an engine cannot be prepared outside the solution run.
LevelCheck CheckLevel(const CheckOptions& options, const std::string& scene,
                      const std::map<std::string, std::optional<int>>& pars) {
    LevelCheck check;
    check.scene = scene;
    // A level absent from the plan and one listed without a par both leave check.par empty, and
    // then its stars are not compared.
    if (const auto it = pars.find(LevelName(scene)); it != pars.end()) check.par = it->second;
    auto& failures = check.failures;
    // Installed before the first engine, so that errors logged while a scene loads are caught too.
    ErrorLog log;
    // Rounded up so that a partial frame counts as a whole one: 60 s at 0.25 s a frame gives 240
    // frames, at 0.7 s it gives 86.
    const auto play_frames = static_cast<std::int64_t>(std::ceil(kPlaySeconds / options.frame_seconds));

    // The structure, after the level's first frame.
    {
        auto made = MakeEngine(options, failures);
        if (!made) return check;
        // The request is static and outlives the engine it was made for, so it is cleared before
        // the load to keep a leftover one from starting a replay here.
        game::ClassHint_CP::ShowHint = 0;
        std::string error;
        if (!engine::SceneManager::Of(made->engine).LoadSceneNow(scene, &error)) {
            failures.push_back(error);
            return check;
        }
        made->engine.Frame();
        check.played += 1;
        CheckStructure(made->engine, scene, failures);
        if (auto logged = log.TakeFirst()) failures.push_back("the level logs an error: " + *logged);
        // CheckStructure has already recorded the missing controller, and the runs below would
        // have no ball to play.
        if (!game::RollTheBall::_CI) return check;
    }

    // The whole solution.
    const int groups = [&] {
        // The lambda gives the number of hint groups to try later. Returning 0 on a failure skips
        // the hint runs but not the untouched one.
        auto made = MakeEngine(options, failures);
        if (!made) return 0;
        HintReplayRequest request;
        request.scene = scene;
        request.max_frames = play_frames;
        request.frames_after_playback =
            static_cast<std::int64_t>(std::ceil(kSettleSeconds / options.frame_seconds));
        std::string error;
        const HintReplay run = ReplayHints(made->engine, request, &error);
        if (!run.loaded) {
            failures.push_back(error);
            return 0;
        }
        check.frames = run.frames;
        check.played += run.frames;
        check.won = run.outcome.state == "won";
        // Compared for equality once the level is won, so winning 3 stars where the plan says 2
        // fails just as winning 1 does.
        check.stars = run.outcome.stars;
        if (!check.won)
            failures.push_back(fmt::format(
                "the solution ends {} after {} frames{}: {}", run.outcome.state, run.frames,
                run.playback_ended ? fmt::format(" (its hints ended at frame {})", run.playback_ended_at)
                                   : "",
                run.line));
        else if (check.par && check.stars != *check.par)
            failures.push_back(
                fmt::format("the solution wins {} stars where the plan says {}", check.stars, *check.par));
        if (auto logged = log.TakeFirst()) failures.push_back("the solution logs an error: " + *logged);
        // Read before the lambda returns, because the engine holding the level is destroyed with
        // it.
        const game::ClassHint_CP* player = game::ClassHint_CP::_CI.Get();
        return player ? game::ClassHint_CP::HighestGroup(player->Hints) : 0;
    }();

    // Untouched, for as long as the solution took and a margin.
    {
        auto made = MakeEngine(options, failures);
        if (!made) return check;
        HintReplayRequest request;
        request.scene = scene;
        request.group = 0;
        // A level that wins by itself might do so later than the solution, hence the margin. At
        // 0.25 s a frame, a solution won after 400 frames gives 400 + 40 = 440; without a win the
        // full limit of 240 is used, giving 280.
        request.max_frames =
            (check.won ? check.frames : play_frames) +
            static_cast<std::int64_t>(std::ceil(kUntouchedMarginSeconds / options.frame_seconds));
        std::string error;
        const HintReplay run = ReplayHints(made->engine, request, &error);
        check.played += run.frames;
        // Only a win counts against the level here; losing or still running when left alone is
        // accepted.
        if (run.outcome.state == "won")
            failures.push_back(fmt::format("won untouched after {} frames", run.frames));
        if (auto logged = log.TakeFirst())
            failures.push_back("untouched, the level logs an error: " + *logged);
    }

    // Each hint as the player asks for it: it plays to its end and hands the level back.
    for (int group = 1; group <= groups; ++group) {
        // A new engine for each group, so that a hint is judged from the level's start and not
        // from where the last one left it.
        auto made = MakeEngine(options, failures);
        if (!made) return check;
        HintReplayRequest request;
        request.scene = scene;
        request.group = group;
        request.max_frames = play_frames;
        request.until_playback_ends = true;
        std::string error;
        const HintReplay run = ReplayHints(made->engine, request, &error);
        check.played += run.frames;
        // Fails a hint that never began, or one still playing in a running level at the frame
        // limit. If the level ended before the playback did, the hint is not reported as stuck.
        if (!run.playback_started)
            failures.push_back(fmt::format("hint {} never starts", group));
        else if (!run.playback_ended && run.outcome.state == "running")
            failures.push_back(fmt::format("hint {} still plays after {} frames", group, run.frames));
        if (auto logged = log.TakeFirst())
            failures.push_back(fmt::format("hint {} logs an error: {}", group, *logged));
    }
    return check;
}

// Settles the plan and all the scene names before playing anything, so a bad argument ends the run
// at once. After that a failing level is only counted, and the rest are still checked.
int RunCheck(const CheckOptions& options, std::ostream& out, std::ostream& err) {
    // The default is worked out on the path text alone: /a/content/.. becomes /a/, giving
    // /a/docs/levels.md. A symbolic link in the path is not resolved first.
    const fs::path plan = options.plan.empty()
                              ? (options.content_dir / "..").lexically_normal() / "docs" / "levels.md"
                              : options.plan;
    const engine::TextResult plan_text = engine::ReadAllText(plan);
    if (!plan_text) {
        err << "lodestone check: cannot read the level plan " << plan.string()
            << " (--plan FILE): " << plan_text.error << "\n";
        // The same status as for an unknown level name: nothing has been checked yet.
        return 2;
    }
    const auto pars = ReadPars(plan_text.value);

    std::vector<std::string> scenes;
    if (options.levels.empty()) {
        // The numbered scenes found in the folder, in ascending order and without Lvl0. A
        // catalogue level that has no scene file does not show up here.
        scenes = LevelScenes(options.content_dir);
    } else {
        for (const std::string& asked : options.levels) {
            // A catalogue name is accepted even without a scene file; the loop below then reports
            // that level as failed.
            const std::string scene = NamedLevelScene(options.content_dir, asked);
            if (scene.empty()) {
                err << "lodestone check: \"" << asked
                    << "\" is neither a level of the catalogue nor a level scene\n";
                return 2;
            }
            scenes.push_back(scene);
        }
    }
    // Counts over the whole catalogue whichever levels were asked for, as the summary shows how
    // much of it the content covers.
    int in_content = 0;
    for (std::string_view name : game::LevelControl::Levels)
        if (HasLevelScene(options.content_dir, "Lvl" + std::string(name))) ++in_content;

    const ScratchDataDir scratch("check");
    using Clock = std::chrono::steady_clock;
    // Real elapsed time, apart from the engines' fixed clock. A steady clock keeps a change of the
    // system time from distorting the speeds.
    const auto seconds_since = [](Clock::time_point from) {
        return std::chrono::duration<double>(Clock::now() - from).count();
    };
    const Clock::time_point all_start = Clock::now();
    std::int64_t all_played = 0;
    int passed = 0;
    for (const std::string& scene : scenes) {
        const Clock::time_point level_start = Clock::now();
        LevelCheck check;
        if (!HasLevelScene(options.content_dir, scene)) {
            check.scene = scene;
            check.failures.push_back("no " + scene + ".json in " + (options.content_dir / "scenes").string());
        } else {
            check = CheckLevel(options, scene, pars);
        }
        const bool ok = check.failures.empty();
        if (ok) ++passed;
        all_played += check.played;
        // How fast the level simulates on the fixed clock, every run of its check together.
        const double level_seconds = seconds_since(level_start);
        // Guards against dividing by a zero time. 900 frames in 3 s print as 300 frames/s, and
        // that time includes making the engines and loading the scenes.
        const std::string speed = level_seconds > 0
                                      ? fmt::format("{:>6} played, {:>7.0f} frames/s", check.played,
                                                    static_cast<double>(check.played) / level_seconds)
                                      : fmt::format("{:>6} played", check.played);
        std::string note;
        // Without a par nothing was compared, so the passing line shows the stars that were won.
        if (ok && check.won && !check.par)
            note = fmt::format(" (no par in the plan: it wins {})", check.stars);
        out << fmt::format("{:<8} {:<4} {} stars {:>5} frames  {}{}{}\n", check.scene, ok ? "ok" : "FAIL",
                           check.stars, check.frames, speed, note,
                           ok ? "" : "  " + fmt::format("{}", fmt::join(check.failures, "; ")));
        // Makes each line appear as soon as its level is done, even when the output goes to a file
        // or a pipe.
        out.flush();
    }
    const int failed = static_cast<int>(scenes.size()) - passed;
    out << fmt::format(
        "lodestone check: {} level{} checked, {} passed, {} failed; {} of {} levels in the content; "
        "{} frames played in {:.1f} s\n",
        scenes.size(), scenes.size() == 1 ? "" : "s", passed, failed, in_content,
        game::LevelControl::Levels.size(), all_played, seconds_since(all_start));
    return failed == 0 ? 0 : 1;
}

}  // namespace app
