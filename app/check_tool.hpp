#pragma once
// `lodestone check`: the level designers' checker. For each level it loads the scene, looks at
// its structure (the shell, the ball, the goal, the bounds, the ability buttons, the hint
// groups), plays its solution through the hint player on the fixed clock and expects the stars
// the level plan gives it, plays it untouched and expects no win, and plays each hint group
// alone and expects it to end cleanly. One line per level, a summary, non-zero on any failure.

#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct CheckOptions {
    std::filesystem::path content_dir;
    // The level plan whose table gives each level's par; empty: docs/levels.md beside the content.
    std::filesystem::path plan;
    std::vector<std::string> levels;  // catalogue names ("4.5") or scene names ("Lvl4.5"); empty: all
    double frame_seconds = 1.0 / 45.0;
};

// The pars of a level plan's table, by level name; nothing for a level whose par is "—".
std::map<std::string, std::optional<int>> ReadPars(std::string_view plan_text);

// What one level's check found.
struct LevelCheck {
    std::string scene;
    bool won = false;
    int stars = 0;
    std::int64_t frames = 0;            // the solution's frames to the win (or to the end of the run)
    std::optional<int> par;             // the plan's stars for it, if it has any
    std::int64_t played = 0;            // frames simulated by all of its runs together
    std::vector<std::string> failures;  // empty: the level passes
};

// Checks one level scene of the content prepared for `options`.
LevelCheck CheckLevel(const CheckOptions& options, const std::string& scene,
                      const std::map<std::string, std::optional<int>>& pars);

// Checks the levels asked for, printing a line for each and the summary; 0 when all pass, 1 when
// any fails, 2 when a name is neither a level of the catalogue nor a scene name.
int RunCheck(const CheckOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
