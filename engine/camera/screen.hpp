#pragma once
// Screen: the shape of the screen the game is shown on, in pixels: a phone's display, the
// desktop window's drawing area, or the picture a headless run makes. Whoever shows the game
// sets it before a scene loads, so that a camera that fits itself to the screen (the game's
// camera fitter) finds the right shape when it wakes. One per engine; a screen that was never
// set is the default phone, 1080 x 1920 upright (9:16).

#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Screen {
  public:
    static constexpr Vec2 kDefaultSize{1080, 1920};

    // The running engine's screen; the default without an engine.
    static Vec2 Size();
    // Width / height.
    static float Aspect();
    // Sets `engine`'s screen; a size that is not positive both ways is ignored (a minimised
    // window reports 0 x 0).
    static void SetSize(Engine& engine, Vec2 pixels);
    static Vec2 SizeOf(Engine& engine);
};

}  // namespace engine
