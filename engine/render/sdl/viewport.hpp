#pragma once
// Where the game's picture sits in a window of any shape, and how a point of the window maps
// back to the camera's screen. The picture keeps the camera's aspect (9:16 upright on a phone)
// and is centred with bars on the two sides that are too long: letterboxing.

#include <optional>

#include "engine/core/math.hpp"

namespace engine::sdl {

// A rectangle of the output in pixels, from its top-left corner (the way windows count).
struct PixelRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The largest rectangle of `aspect` (width / height) that fits an output of `width` x
// `height` pixels, centred.
PixelRect Letterbox(int width, int height, float aspect);

// A window point (pixels from the top-left) as a point of a camera screen `screen_size`
// pixels big (from its bottom-left corner), through the picture rectangle `picture`. Nothing
// for a point on the bars, unless `clamp`, which pulls it onto the picture's edge (a drag
// that leaves the picture keeps following along the edge).
std::optional<Vec2> WindowToScreen(Vec2 window_point, const PixelRect& picture, Vec2 screen_size, bool clamp);

}  // namespace engine::sdl
