#pragma once
// The widget layer's side of touch input: it hears every touch of the engine's touch module,
// presses the topmost touchable button under a finger that goes down, releases it when the
// finger lifts (and clicks it when the finger is still over it), and keeps the world point
// that was under the finger last (UICamera::LastHitPoint).
//
// Get it with WidgetTouches::Of(engine): the first call adds it and hooks it into the
// engine's touch module. Buttons and touch cameras make that call when they wake, and the
// game's runners make it before they play, so the hit point follows the finger from the first
// touch. There is one per engine.

#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/input/touch_input.hpp"

namespace engine::ui {

class Button;

class WidgetTouches : public EngineModule, public TouchReceiver {
  public:
    // The widget touches of `engine`, added to it (and to its touch module) on first use.
    static WidgetTouches& Of(Engine& engine);
    explicit WidgetTouches(Engine& engine) : engine_(&engine) {}

    void OnTouch(const TouchEvent& touch) override;
    void OnTouchCancelled() override;
    void BeforeSceneUnload() override;

    // The world point under the finger the last time it touched or moved (kept after it lifts);
    // the origin before the first touch.
    Vec3 LastHitPoint() const { return last_hit_point_; }
    void SetLastHitPoint(Vec3 world_point) { last_hit_point_ = world_point; }

    // The topmost touchable button whose touch area holds the point, or none.
    Button* ButtonAt(Vec2 world_point) const;

  private:
    Engine* engine_;
    Ref<Button> pressed_;
    Vec3 last_hit_point_{0, 0, 0};
};

}  // namespace engine::ui
