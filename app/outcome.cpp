/*
 * Takes a fresh snapshot of the level's ball controller at each call, so the ended test and the
 * JSON line both speak of the moment they are asked.
 */
#include "app/outcome.hpp"

#include <fmt/format.h>

#include "engine/physics/rigidbody2d.hpp"
#include "game/ball/roll_the_ball.hpp"

namespace app {

LevelOutcome CurrentOutcome() {
    LevelOutcome o;
    const game::RollTheBall* level = game::RollTheBall::_CI.Get();
    if (!level) return o;
    o.has_level = true;
    // The win is tested first, so a level with both flags set reports "won". Stars are copied on a
    // win alone; a lost level reports 0.
    if (level->PullUpTheGoal) {
        o.state = "won";
        o.stars = level->StarsGotHere;
    } else if (level->Died) {
        o.state = "died";
    }
    if (const engine::GameObject* ball = level->ActualBall.Get()) {
        const engine::Vec3 p = ball->GetTransform().Position();
        o.ball = {p.x, p.y};
    }
    const engine::Vec3 m = level->CurrentPos();
    o.magnet = {m.x, m.y};
    return o;
}

bool LevelEnded() {
    return CurrentOutcome().state != "running";
}

std::string OutcomeLine(std::string_view scene, std::int64_t frames, int hint) {
    const LevelOutcome o = CurrentOutcome();
    // Scene names are plain file names; quotes and backslashes are escaped all the same.
    std::string name;
    for (char c : scene) {
        if (c == '"' || c == '\\') name += '\\';
        name += c;
    }
    // The member brings its own leading comma, so an empty string leaves the line valid JSON: 0
    // adds nothing, 2 adds ,"hint":2 and 1000 adds ,"hint":"all".
    const std::string hint_member = hint <= 0      ? std::string()
                                    : hint >= 1000 ? std::string(R"(,"hint":"all")")
                                                   : fmt::format(R"(,"hint":{})", hint);
    return fmt::format(
        R"({{"scene":"{}","frames":{},"state":"{}","stars":{},"ball":[{:.3f},{:.3f}],"magnet":[{:.3f},{:.3f}]{}}})",
        name, frames, o.state, o.stars, o.ball.x, o.ball.y, o.magnet.x, o.magnet.y, hint_member);
}

}  // namespace app
