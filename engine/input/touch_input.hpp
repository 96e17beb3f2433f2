#pragma once
// Touch input: one finger, from a script of timed touches (tests, the headless runner and
// replays), from the window or from code. The touch module keeps the finger's state that game
// code reads through Input and hands every touch to its receivers: the widget layer is one,
// and turns touches into presses, releases and clicks of its buttons.
//
// A touch script is a list of touches, each at a time in seconds of real (unscaled) time since
// the script started playing, in order:
//
//   down at a point   the finger goes down
//   move to a point   the finger moves
//   up at a point     the finger lifts
//
// The script's clock reads 0 in the first frame after Play and runs on unscaled time. Each
// frame, before Update, the module delivers every touch whose time has come, in order, so a
// down and an up in the same frame still make a click. (At 1/45 s frames a touch at 0.2 s
// lands in the tenth frame.) Points are screen pixels (from the bottom-left corner, through
// the main Camera) or world units, as the script says.

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"
#include "engine/core/touch.hpp"

namespace engine {

// A touch as its receivers hear it: the finger's phase with its point in the world and on the
// screen. Receivers hear a well-formed finger: a down, moves, an up, and moves while it is up.
// A touch that makes no sense for one finger (a down while it is down, an up while it is up)
// reaches them as a move to its point, which is where the finger now is.
struct TouchEvent {
    TouchPhase phase = TouchPhase::Move;
    Vec2 world{0, 0};
    Vec2 screen{0, 0};
};

// What hears the touches of an engine's touch module (the widget layer). It is told as each
// touch is delivered (in the frame's input step for scripts and the window), once the module's
// own state (Input) has changed.
class TouchReceiver {
  public:
    virtual void OnTouch(const TouchEvent& touch) = 0;
    // The finger was taken away without lifting on anything (a new script while it was down):
    // whatever it held is let go, but nothing is clicked.
    virtual void OnTouchCancelled() = 0;

  protected:
    ~TouchReceiver() = default;
};

class TouchInput : public EngineModule {
  public:
    // The touch module of `engine`, added to it on first use.
    static TouchInput& Of(Engine& engine);

    // Adds a receiver, heard after those added before; it must stay alive as long as the
    // engine, or be removed first. Adding one twice is harmless.
    void AddReceiver(TouchReceiver& receiver);
    void RemoveReceiver(TouchReceiver& receiver);

    // Plays `script` from now on, replacing any script still playing; a finger it left down is
    // lifted first (its receivers hear it cancelled, not lifted).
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
    void Tell(const TouchEvent& touch);

    std::vector<TouchReceiver*> receivers_;
    TouchScript script_;
    std::size_t next_ = 0;
    double start_time_ = 0;
    bool started_ = false;

    bool down_ = false;
    Vec2 world_{0, 0};
    Vec2 screen_{0, 0};
    std::int64_t began_frame_ = -1;
    std::int64_t ended_frame_ = -1;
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
