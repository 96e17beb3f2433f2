#pragma once
// The shape and timing of a move along a path: a smooth curve through a list of nodes, the
// easing curves that shape a pass in time, and how a pass repeats. The path mover
// (path_mover.hpp) is built on these; they hold no engine state and are cheap to copy.

#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

// How a pass along a path is spread over its time. Out-of-range numbers read as Linear.
enum class TweenEase : std::int32_t {
    Linear = 0,
    EaseInQuad,
    EaseOutQuad,
    EaseInOutQuad,
    EaseInCubic,
    EaseOutCubic,
    EaseInOutCubic,
    EaseInSine,
    EaseOutSine,
    EaseInOutSine,
    EaseInExpo,
    EaseOutExpo,
    EaseInOutExpo,
    EaseOutBack,
    EaseOutBounce,
};

// What happens at the end of a pass: stop there, start again from the beginning, or turn
// round and come back.
enum class TweenLoop : std::int32_t { None = 0, Loop, PingPong };

// The eased fraction for the time fraction t in [0, 1] (0 gives 0 and 1 gives 1; EaseOutBack
// overshoots a little on the way).
float EaseFraction(TweenEase ease, float t);

// A Catmull-Rom curve through every node in order, starting at the first and ending at the
// last. Beyond the ends the curve is continued straight, so it leaves the first node towards
// the second; a path whose last node is its first (of three or more) is a closed ring, smooth
// through that node too, for loops. Fewer than two nodes make no curve (Valid() is false).
class PathCurve {
  public:
    PathCurve() = default;
    explicit PathCurve(std::vector<Vec3> nodes);

    bool Valid() const { return nodes_.size() >= 2; }
    const std::vector<Vec3>& Nodes() const { return nodes_; }
    float Length() const { return arc_.empty() ? 0.0f : arc_.back(); }

    // The point at parameter t in [0, 1] (clamped): each span between two nodes takes an equal
    // share of t, so the speed changes with the spans' lengths.
    Vec3 PointAtParameter(float t) const;
    // The point at fraction t in [0, 1] (clamped) of the curve's length: constant speed.
    Vec3 PointAtFraction(float t) const;
    // Either of the two.
    Vec3 Point(float t, bool constant_speed) const {
        return constant_speed ? PointAtFraction(t) : PointAtParameter(t);
    }

  private:
    // Samples of the curve per span for the length table.
    static constexpr int kSamplesPerSpan = 24;
    std::vector<Vec3> nodes_;
    bool closed_ = false;
    std::vector<float> arc_;  // the length up to each sample, from 0
};

}  // namespace engine
