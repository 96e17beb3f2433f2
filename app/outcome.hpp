#pragma once
// The outcome of the level that is playing, as the runner and the demo report it: one JSON line
//   {"scene":"Lvl1","frames":240,"state":"won","stars":2,"ball":[1.5,2.25],"magnet":[0.5,1]}
// "state" is "won", "died" or "running"; a scene without a ball controller reports "running"
// with no stars and both points at the origin. A run that replays the level's hints ends the line
// with the hint group it plays up to: ,"hint":2 (or "all").

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/math.hpp"

namespace app {

struct LevelOutcome {
    bool has_level = false;  // the scene has a ball controller
    std::string state = "running";
    int stars = 0;
    engine::Vec2 ball{0, 0};
    engine::Vec2 magnet{0, 0};
};

// What the running level's ball controller says now.
LevelOutcome CurrentOutcome();
// Whether the running level has been won or lost.
bool LevelEnded();
// The outcome line (without the newline); `hint` 0 for a run without hints, 1000 for all of them.
std::string OutcomeLine(std::string_view scene, std::int64_t frames, int hint = 0);

}  // namespace app
