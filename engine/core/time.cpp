/*
 * Measures real frame times and gives game code access to the running engine's TimeState. The
 * static methods keep no state of their own: they read and write that one record, so a setter's
 * value is seen by the next read.
 */
#include "engine/core/time.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"

namespace engine {

double RealClock::NextFrameSeconds() {
    const auto now = std::chrono::steady_clock::now();
    // The first call has no earlier reading to measure from, so it reports 0 s.
    if (!started_) {
        started_ = true;
        last_ = now;
        return 0.0;
    }
    const double dt = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return dt;
}

namespace {
TimeState& T() {
    return Engine::Current().TimeNow();
}
}  // namespace

// Inside a physics step this is the step length, so the same movement code works in both kinds of
// update.
float Time::DeltaTime() {
    return T().in_fixed_step ? T().fixed_delta_time : T().delta_time;
}
float Time::UnscaledDeltaTime() {
    return T().unscaled_delta_time;
}
double Time::TimeSinceStart() {
    return T().in_fixed_step ? T().fixed_time : T().time;
}
double Time::UnscaledTime() {
    return T().unscaled_time;
}
double Time::FixedTime() {
    return T().fixed_time;
}
float Time::TimeScale() {
    return T().time_scale;
}
void Time::SetTimeScale(float scale) {
    T().time_scale = std::max(0.0f, scale);
}
float Time::FixedDeltaTime() {
    return T().fixed_delta_time;
}
void Time::SetFixedDeltaTime(float seconds) {
    // Zero and negative steps become 0.0001 s, so the step length stays positive.
    T().fixed_delta_time = std::max(0.0001f, seconds);
}
float Time::MaximumDeltaTime() {
    return T().maximum_delta_time;
}
void Time::SetMaximumDeltaTime(float seconds) {
    T().maximum_delta_time = std::max(0.0001f, seconds);
}
std::int64_t Time::FrameCount() {
    return T().frame_count;
}

}  // namespace engine
