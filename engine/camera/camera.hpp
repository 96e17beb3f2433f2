#pragma once
// Camera: an orthographic view of the picture plane. Touch input maps the finger's screen
// points into the world through it and the renderer draws through it, so it stands below both.
// It looks down the Z axis from its object's position (rotation is not taken into account: the
// game's cameras never turn) and shows OrthographicSize world units above and below its centre,
// Aspect times as wide as high.
//
// Screen points are pixels of a screen ScreenSize big, from its bottom-left corner; viewport
// points run 0..1 across the same screen. The phone's screen is 9:16 upright by default.

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Engine;

class Camera : public Component {
  public:
    float OrthographicSize = 5.0f;  // half the view's height, world units
    float Aspect = 9.0f / 16.0f;    // width / height
    Vec2 ScreenSize{1080, 1920};    // pixels
    std::int32_t Depth = 0;         // among several cameras, higher draws later

    // The camera that touches and game code go through: the first active and enabled camera
    // on an object tagged "MainCamera", else the first active and enabled camera, else none.
    static Camera* Main();

    Vec2 ViewportToWorld(Vec2 viewport) const;
    Vec2 WorldToViewport(Vec2 world) const;
    Vec2 ScreenToWorld(Vec2 screen) const;
    Vec2 WorldToScreen(Vec2 world) const;
    // The world size of the whole view.
    Vec2 ViewSize() const { return {2.0f * OrthographicSize * Aspect, 2.0f * OrthographicSize}; }
};

// Screen: the shape of the screen the game is shown on, in pixels: a phone's display, the
// desktop window's drawing area, or the picture a headless run makes. Whoever shows the game
// sets it before a scene loads, so that a camera that fits itself to the screen (the game's
// camera fitter) finds the right shape when it wakes. One per engine; a screen that was never
// set is the default phone, 1080 x 1920 upright (9:16).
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
