#pragma once
// Touches of one finger as plain data: what a touch script file holds (engine/sceneio reads
// it) and what the touch module plays (engine/input). Kept down here so that the file reader
// and the player need not know each other.

#include <vector>

#include "engine/core/math.hpp"

namespace engine {

enum class TouchPhase { Down, Move, Up };

struct Touch {
    double time = 0;  // seconds of unscaled time after the script starts
    TouchPhase phase = TouchPhase::Down;
    Vec2 point{0, 0};
};

// Timed touches, in order of time.
struct TouchScript {
    bool world_units = false;  // points in world units rather than screen pixels
    std::vector<Touch> touches;
};

}  // namespace engine
