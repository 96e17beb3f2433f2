#pragma once
// Touch input: one finger, from a script of timed touches (tests, the headless runner and
// replays) or from code. The touch module turns the finger's moves into the widget layer's
// presses, releases and clicks and keeps the state game code reads through Input.
//
// A touch script is a list of touches, each at a time in seconds of real (unscaled) time since
// the script started playing, in order:
//
//   down at a point   the finger goes down: presses the button under it
//   move to a point   the finger moves (only while down)
//   up at a point     the finger lifts: releases the button it pressed, and clicks it when the
//                     finger is still over it
//
// The script's clock reads 0 in the first frame after Play and runs on unscaled time. Each
// frame, before Update, the module delivers every touch whose time has come, in order, so a
// down and an up in the same frame still make a click. (At 1/45 s frames a touch at 0.2 s
// lands in the tenth frame.) Points are screen pixels (from the
// bottom-left corner, through the main Camera) or world units, as the script says.

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/touch.hpp"

namespace engine {

namespace ui {
class Button;
}

class TouchInput : public EngineModule {
  public:
    // The touch module of `engine`, added to it on first use.
    static TouchInput& Of(Engine& engine);

    // Plays `script` from now on, replacing any script still playing; a finger it left down is
    // lifted first (its button hears the release, not a click).
    void Play(TouchScript script);
    // Whether touches of the script are still to come.
    bool Playing() const { return next_ < script_.touches.size(); }

    // Delivers one touch at once (its time is not looked at).
    void Deliver(const Touch& touch, bool world_units);

    void DeliverInput() override;
    void BeforeSceneUnload() override;

    bool Down() const { return down_; }
    bool BeganThisFrame() const { return began_frame_ == Time::FrameCount() && began_frame_ >= 0; }
    bool EndedThisFrame() const { return ended_frame_ == Time::FrameCount() && ended_frame_ >= 0; }
    Vec2 WorldPosition() const { return world_; }
    Vec2 ScreenPosition() const { return screen_; }

  private:
    // The topmost interactable button whose collider holds the point, or none.
    static ui::Button* ButtonAt(Vec2 world_point);

    TouchScript script_;
    std::size_t next_ = 0;
    double start_time_ = 0;
    bool started_ = false;

    bool down_ = false;
    Vec2 world_{0, 0};
    Vec2 screen_{0, 0};
    std::int64_t began_frame_ = -1;
    std::int64_t ended_frame_ = -1;
    Ref<ui::Button> pressed_;
};

// The finger's state for game code, from the running engine's touch module (nothing down and
// the origin when it has none).
class Input {
  public:
    static bool TouchDown();
    // The finger went down / lifted during this frame.
    static bool TouchBegan();
    static bool TouchEnded();
    // Where the finger is, or last was: world units through the main Camera.
    static Vec2 TouchPosition();
    static Vec2 TouchScreenPosition();
};

}  // namespace engine
