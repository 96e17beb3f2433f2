#pragma once
// Time: the clocks the game reads. Scaled time follows the time scale (0 freezes it);
// unscaled time is real time. One frame's scaled delta is capped so that a stall (a slow
// load, a breakpoint) does not throw the physics and the timers forward in one jump.
// The values are those of the running engine; they change once per frame.

#include <chrono>
#include <cstdint>

namespace engine {

// A source of real frame times.
class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds of real time since the previous call (the first call gives the first frame's).
    virtual double NextFrameSeconds() = 0;
};

// Every frame lasts exactly `seconds`: for tests, the headless runner and replays.
class FixedClock final : public Clock {
  public:
    explicit FixedClock(double seconds = 1.0 / 45.0) : seconds_(seconds) {}
    double NextFrameSeconds() override { return seconds_; }
    void SetFrameSeconds(double seconds) { seconds_ = seconds; }
    double FrameSeconds() const { return seconds_; }

  private:
    double seconds_;
};

// The machine's monotonic clock: for play.
class RealClock final : public Clock {
  public:
    double NextFrameSeconds() override;

  private:
    std::chrono::steady_clock::time_point last_{};
    bool started_ = false;
};

struct TimeState {
    double time = 0;                // scaled seconds since start
    double unscaled_time = 0;       // real seconds since start
    double fixed_time = 0;          // scaled seconds of completed physics steps
    float delta_time = 0;           // this frame's scaled delta (capped)
    float unscaled_delta_time = 0;  // this frame's real delta
    float time_scale = 1;
    float fixed_delta_time = 0.02f;
    float maximum_delta_time = 1.0f / 3.0f;
    std::int64_t frame_count = 0;
    bool in_fixed_step = false;
};

// Static view of the running engine's clocks, for game code.
class Time {
  public:
    static float DeltaTime();  // scaled; the fixed step inside FixedUpdate
    static float UnscaledDeltaTime();
    static double TimeSinceStart();  // scaled
    static double UnscaledTime();    // real
    static double FixedTime();
    static float TimeScale();
    static void SetTimeScale(float scale);  // negative values are taken as 0
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float MaximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    static std::int64_t FrameCount();
};

}  // namespace engine
