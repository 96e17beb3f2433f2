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

}  // namespace engine
