#include "app/outcome.hpp"

#include <fmt/format.h>

namespace app {

LevelOutcome CurrentOutcome() { return {}; }

bool LevelEnded() { return CurrentOutcome().state != "running"; }

std::string OutcomeLine(std::string_view scene, std::int64_t frames) {
    const LevelOutcome o = CurrentOutcome();
    return fmt::format(R"({{"scene":"{}","frames":{},"state":"{}","stars":{},"ball":[{},{}],"magnet":[{},{}]}})",
                       scene, frames, o.state, o.stars, o.ball.x, o.ball.y, o.magnet.x, o.magnet.y);
}

}  // namespace app
