/*
 * Fits the camera's picture into an output and maps output points back to the camera's screen.
 * OutputToScreen takes its rectangle from CameraPicture, which calls Letterbox, and hands it to
 * WindowToScreen.
 */
#include "engine/render/sdl/viewport.hpp"

#include <algorithm>
#include <cmath>

#include "engine/camera/camera.hpp"

namespace engine::sdl {

PixelRect Letterbox(int width, int height, float aspect) {
    // Written as !(aspect > 0) so that NaN is caught too; the picture is then the whole output,
    // with negative sizes raised to 0.
    if (width <= 0 || height <= 0 || !(aspect > 0)) return {0, 0, std::max(width, 0), std::max(height, 0)};
    PixelRect r;
    if (static_cast<float>(width) > static_cast<float>(height) * aspect) {
        // Too wide: bars left and right.
        r.h = height;
        // 1000 x 800 at 9:16 gives a picture 450 wide, with x at 275. At least one pixel remains,
        // so WindowToScreen can divide by it.
        r.w = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * aspect)));
    } else {
        r.w = width;
        r.h = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) / aspect)));
    }
    r.x = (width - r.w) / 2;
    r.y = (height - r.h) / 2;
    return r;
}

std::optional<Vec2> WindowToScreen(Vec2 window_point, const PixelRect& picture, Vec2 screen_size,
                                   bool clamp) {
    if (picture.w <= 0 || picture.h <= 0) return std::nullopt;
    Vec2 f{(window_point.x - static_cast<float>(picture.x)) / static_cast<float>(picture.w),
           (window_point.y - static_cast<float>(picture.y)) / static_cast<float>(picture.h)};
    const bool inside = f.x >= 0 && f.x <= 1 && f.y >= 0 && f.y <= 1;
    if (!inside && !clamp) return std::nullopt;
    // Changes only points outside the picture, which get this far only with clamp.
    f = glm::clamp(f, Vec2(0.0f), Vec2(1.0f));
    // The window counts down from the top; the camera's screen counts up from the bottom.
    return Vec2{f.x * screen_size.x, (1.0f - f.y) * screen_size.y};
}

PixelRect CameraPicture(int width, int height) {
    const Camera* camera = Camera::Main();
    return Letterbox(width, height, camera ? camera->Aspect : 9.0f / 16.0f);
}

std::optional<Vec2> OutputToScreen(Vec2 output_point, int width, int height, bool clamp) {
    const PixelRect picture = CameraPicture(width, height);
    const Camera* camera = Camera::Main();
    const Vec2 screen_size =
        camera ? camera->ScreenSize : Vec2(static_cast<float>(picture.w), static_cast<float>(picture.h));
    return WindowToScreen(output_point, picture, screen_size, clamp);
}

}  // namespace engine::sdl
