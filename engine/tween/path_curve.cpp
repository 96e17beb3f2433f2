/*
 * Computes eased time fractions and points on a Catmull-Rom curve. Building a curve samples it
 * once into a table of running lengths. A lookup by length searches that table, turns the result
 * back into a curve parameter and then uses the same evaluation as a lookup by parameter.
 */
#include "engine/tween/path_curve.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

// Four parabolas of the same steepness, each moved to its own centre. Since n is d squared, the
// first reaches 1 at t = 1/d. The second is centred on 1.5/d with a half-width of 0.5/d, so it
// dips by 0.25 to 0.75 and is back at 1 at both edges; the added constants of the others follow in
// the same way, which keeps the pieces joined.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// t in [0, 1]; not-a-number counts as 0, so that a bad setting cannot index past the nodes.
float Unit(float t) {
    // Comparisons with not-a-number are false, so the negated test catches it where t <= 0 would
    // let it through.
    if (!(t > 0)) return 0;
    return t < 1 ? t : 1;
}

// Gives p1 at u = 0 and p2 at u = 1. The outer points only set the slopes, (p2 - p0) / 2 at p1 and
// (p3 - p1) / 2 at p2, so neighbouring spans meet with the same slope.
Vec3 CatmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float u) {
    const float u2 = u * u;
    const float u3 = u2 * u;
    return 0.5f * ((2.0f * p1) + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * u3);
}

}  // namespace

float EaseFraction(TweenEase ease, float t) {
    constexpr float pi = std::numbers::pi_v<float>;
    t = Unit(t);
    switch (ease) {
        case TweenEase::Linear:
            return t;
        case TweenEase::EaseInQuad:
            return t * t;
        case TweenEase::EaseOutQuad:
            return t * (2 - t);
        case TweenEase::EaseInOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case TweenEase::EaseInCubic:
            return t * t * t;
        case TweenEase::EaseOutCubic:
            return 1 - (1 - t) * (1 - t) * (1 - t);
        case TweenEase::EaseInOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
        case TweenEase::EaseInSine:
            return 1 - std::cos(t * pi / 2);
        case TweenEase::EaseOutSine:
            return std::sin(t * pi / 2);
        case TweenEase::EaseInOutSine:
            return 0.5f * (1 - std::cos(t * pi));
        case TweenEase::EaseInExpo:
            // The power alone would give 2^-10, about 0.001, at t = 0, so the start is set to
            // exactly 0; the other two Expo cases pin their ends for the same reason.
            return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
        case TweenEase::EaseOutExpo:
            return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        case TweenEase::EaseInOutExpo:
            if (t <= 0 || t >= 1) return t;
            return t < 0.5f ? 0.5f * std::pow(2.0f, 20 * t - 10) : 1 - 0.5f * std::pow(2.0f, 10 - 20 * t);
        case TweenEase::EaseOutBack: {
            constexpr float s = 1.70158f;
            const float u = t - 1;
            // At t = 0, u is -1 and the terms cancel to 0. The value peaks at about 1.1 near t =
            // 0.58, then settles back to 1.
            return 1 + u * u * ((s + 1) * u + s);
        }
        case TweenEase::EaseOutBounce:
            return OutBounce(t);
    }
    return t;
}

PathCurve::PathCurve(std::vector<Vec3> nodes) : nodes_(std::move(nodes)) {
    if (!Valid()) return;
    // Must be set before the sampling below, because PointAtParameter reads it to shape the first
    // and last spans. The end nodes have to be exactly equal.
    closed_ = nodes_.size() >= 3 && nodes_.front() == nodes_.back();
    const int spans = static_cast<int>(nodes_.size()) - 1;
    // Four nodes make 3 spans and 72 samples, so the table holds 73 lengths with the leading 0.
    const int samples = spans * kSamplesPerSpan;
    arc_.reserve(static_cast<std::size_t>(samples) + 1);
    arc_.push_back(0.0f);
    Vec3 last = nodes_.front();
    for (int i = 1; i <= samples; ++i) {
        const Vec3 p = PointAtParameter(static_cast<float>(i) / static_cast<float>(samples));
        arc_.push_back(arc_.back() + glm::length(p - last));
        last = p;
    }
}

Vec3 PathCurve::PointAtParameter(float t) const {
    if (nodes_.empty()) return Vec3(0, 0, 0);
    if (nodes_.size() == 1) return nodes_.front();
    const int n = static_cast<int>(nodes_.size());
    const float along = Unit(t) * static_cast<float>(n - 1);
    // At t = 1 the whole part is n - 1, which has no node after it; the limit keeps the last span
    // and lets u become 1. With four nodes, t = 0.5 gives along = 1.5, so i = 1 and u = 0.5.
    const int i = std::min(static_cast<int>(along), n - 2);
    const float u = along - static_cast<float>(i);
    const Vec3& p1 = nodes_[i];
    const Vec3& p2 = nodes_[i + 1];
    // An end span lacks an outer neighbour. A ring takes it from the other end, skipping the node
    // that is stored twice; an open path mirrors the inner node through the end one.
    const Vec3 p0 = i > 0 ? nodes_[i - 1] : closed_ ? nodes_[n - 2] : 2.0f * p1 - p2;
    const Vec3 p3 = i + 2 < n ? nodes_[i + 2] : closed_ ? nodes_[1] : 2.0f * p2 - p1;
    return CatmullRom(p0, p1, p2, p3, u);
}

Vec3 PathCurve::PointAtFraction(float t) const {
    // Without a table, or with all samples on one spot, there is no length to divide up.
    if (arc_.size() < 2 || Length() <= 0) return PointAtParameter(t);
    const float want = Unit(t) * Length();
    // The first sample at or beyond the wanted length, and the share of the way to it.
    const auto it = std::lower_bound(arc_.begin(), arc_.end(), want);
    // A wanted length of 0 matches the first entry; returning here keeps k at 1 or more, so that k
    // - 1 below is a valid index.
    if (it == arc_.begin()) return nodes_.front();
    if (it == arc_.end()) return nodes_.back();
    const std::size_t k = static_cast<std::size_t>(it - arc_.begin());
    const float before = arc_[k - 1];
    const float span = arc_[k] - before;
    const float share = span > 0 ? (want - before) / span : 0.0f;
    const float samples = static_cast<float>(arc_.size() - 1);
    // Samples are evenly spaced in the parameter, so a position in the table converts by division:
    // halfway between samples 36 and 37 of 72 is 36.5 / 72, about 0.507.
    return PointAtParameter((static_cast<float>(k - 1) + share) / samples);
}

}  // namespace engine
