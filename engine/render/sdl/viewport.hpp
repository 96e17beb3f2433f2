#pragma once
// Where the game's picture sits in a window of any shape, and how a point of the window maps
// back to the camera's screen. The picture keeps the main camera's aspect and is centred with
// bars on the two sides that are too long: letterboxing. A camera fitted to the screen's shape
// fills the window; one that is not keeps its own shape (9:16 upright by default) with bars.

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

// Where the running engine's main camera puts its picture in an output of `width` x `height`
// pixels (what the scene renderer draws into): Letterbox at the camera's aspect, or at 9:16
// without a camera.
PixelRect CameraPicture(int width, int height);

// A point of such an output (pixels from its top-left corner) on the main camera's screen, as
// WindowToScreen through CameraPicture: what a touch of the window hands the touch module. A
// screen of the picture's size in pixels without a camera.
std::optional<Vec2> OutputToScreen(Vec2 output_point, int width, int height, bool clamp);

}  // namespace engine::sdl
