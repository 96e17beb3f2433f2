/*
 * Picks random points from point lists, finds the two points nearest to another, evaluates arcs,
 * ballistic flights and smooth paths, converts points while leaving out a transform's own scale,
 * and draws debug outlines. The Transform overloads gather positions through WorldPositions and
 * hand them to the Vec3 forms, which do the work. Random draws come from two sources, EngineRandom
 * and MyMath, so swapping one for the other changes the sequence that later callers of both see.
 */
#include "game/shared/my_vectors.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/debug_lines.hpp"
#include "game/shared/my_math.hpp"
#include "game/shared/random_source.hpp"

namespace game {

namespace {

using Vec2 = engine::Vec2;
using Vec3 = engine::Vec3;

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

// The unit vector of v, or zero for a vector too short to have a direction.
Vec3 UnitOrZero(Vec3 v) {
    const float length = glm::length(v);
    return length < MyVectors::SamePointDistance ? Vec3(0.0f) : v / length;
}

bool SamePoint(Vec3 a, Vec3 b) {
    return glm::distance(a, b) < MyVectors::SamePointDistance;
}

// Null entries are dropped, so the result can be shorter than the input and its indices need not
// match; callers' size checks count only the live objects.
std::vector<Vec3> WorldPositions(std::span<engine::Transform* const> objects) {
    std::vector<Vec3> positions;
    positions.reserve(objects.size());
    for (const engine::Transform* t : objects)
        if (t) positions.push_back(t->Position());
    return positions;
}

// An index in [0, count) drawn with MyMath's inclusive int draw.
int DrawIndex(std::size_t count) {
    // The draw includes its upper bound, hence the - 1: 5 points give 0 to 4. count must be at
    // least 1.
    return MyMath::Random(0, static_cast<int>(count) - 1, true);
}

}  // namespace

// Lists of none, one or two points are settled before the switch, so its three geometric modes can
// count on at least three. Two points give a point on the segment between them, except in
// ARandomPoint.
Vec3 MyVectors::RandomV3(std::span<const Vec3> Poses, RandomVectorMode Mode) {
    if (Poses.empty()) return Vec3(0.0f);
    if (Poses.size() == 1) return Poses[0];
    if (Poses.size() == 2 && Mode != RandomVectorMode::ARandomPoint)
        return glm::mix(Poses[0], Poses[1], EngineRandom::Value());

    switch (Mode) {
        case RandomVectorMode::OnSides: {
            const int first = DrawIndex(Poses.size());
            int second = DrawIndex(Poses.size());
            while (second == first) second = DrawIndex(Poses.size());
            const Vec3 a = Poses[first], b = Poses[second];
            const float x = MyMath::Random(a.x, b.x);
            const float y = MyMath::Random(a.y, b.y);
            const float z = MyMath::Random(a.z, b.z);
            return {x, y, z};
        }
        case RandomVectorMode::OnSurface: {
            const Vec3 chosen = Poses[DrawIndex(Poses.size())];
            // The search skips points that coincide with the chosen one. If fewer than two others
            // remain, there is no edge to pick and the result is the zero vector.
            const auto neighbours = Vectors3Neiborghs(Poses, chosen);
            if (!neighbours) return Vec3(0.0f);
            const Vec3 toward = MyMath::Random(0, 1, true) == 0 ? neighbours->first : neighbours->second;
            return glm::mix(chosen, toward, EngineRandom::Value());
        }
        case RandomVectorMode::InAreaOrVolume: {
            Vec3 lo = Poses[0], hi = Poses[0];
            for (const Vec3& p : Poses) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
            const float x = MyMath::Random(lo.x, hi.x);
            const float y = MyMath::Random(lo.y, hi.y);
            const float z = MyMath::Random(lo.z, hi.z);
            return {x, y, z};
        }
        case RandomVectorMode::ARandomPoint:
        default:
            // size() is passed without - 1, which relies on RangeInt leaving out its upper bound,
            // unlike DrawIndex's draw.
            return Poses[EngineRandom::RangeInt(0, static_cast<int>(Poses.size()))];
    }
}

Vec3 MyVectors::RandomV3(std::span<engine::Transform* const> Poses, RandomVectorMode Mode) {
    const std::vector<Vec3> positions = WorldPositions(Poses);
    return RandomV3(positions, Mode);
}

// Keeps the two nearest points in two slots, each newcomer replacing the farther one if it is
// nearer. The pair is not sorted: distances 5, 1, 3 fill the slots as 5 and empty, 5 and 1, then 3
// and 1, so first is the farther.
std::optional<std::pair<Vec3, Vec3>> MyVectors::Vectors3Neiborghs(std::span<const Vec3> Positions,
                                                                  Vec3 ChosenVertex) {
    if (Positions.size() < 2) return std::nullopt;
    constexpr float kEmpty = std::numeric_limits<float>::infinity();
    struct Slot {
        Vec3 position{0.0f};
        float distance = kEmpty;
    } slots[2];
    for (const Vec3& p : Positions) {
        if (SamePoint(p, ChosenVertex)) continue;
        const float d = glm::distance(p, ChosenVertex);
        // The farther slot gives way; on a tie, the first.
        Slot& farther = slots[0].distance >= slots[1].distance ? slots[0] : slots[1];
        if (d < farther.distance) farther = {p, d};
    }
    // An infinite distance marks a slot that was never filled, so fewer than two usable points
    // were found.
    if (slots[0].distance == kEmpty || slots[1].distance == kEmpty) return std::nullopt;
    return std::pair{slots[0].position, slots[1].position};
}

std::optional<std::pair<Vec3, Vec3>> MyVectors::Vectors3Neiborghs(
    std::span<engine::Transform* const> Positions, Vec3 ChosenVertex) {
    const std::vector<Vec3> positions = WorldPositions(Positions);
    return Vectors3Neiborghs(positions, ChosenVertex);
}

Vec3 MyVectors::SetRandomOffsetForV3(Vec3 org, Vec3 offset) {
    // Separate statements fix the order of the draws; as arguments of one constructor call they
    // could run in any order.
    const float x = EngineRandom::Range(-offset.x, offset.x);
    const float y = EngineRandom::Range(-offset.y, offset.y);
    const float z = EngineRandom::Range(-offset.z, offset.z);
    return org + Vec3(x, y, z);
}

// Moves a point along the chord by t and projects it from the circle's centre onto the arc, so
// equal steps of t are not equal steps along the arc. With the ends 6 apart and Radius 5, h is 3,
// the centre lies 4 from the chord's middle, and at t 0.5 the arc stands 1 off the chord.
Vec3 MyVectors::ArcLerp(Vec3 Pos1, Vec3 Pos2, float Radius, float t, bool UpDown, float Degree) {
    if (Pos1 == Pos2) return Pos1;
    const Vec3 dir = UnitOrZero(Pos2 - Pos1);
    const float h = glm::distance(Pos1, Pos2) * 0.5f;
    const Vec3 mid = Pos1 + dir * h;
    // No circle through both points has a radius below half their distance, so a smaller Radius is
    // raised to it.
    const float radius = std::max(Radius, h);

    Vec3 up = UpDown ? Vec3(0, -1, 0) : Vec3(0, 1, 0);
    // Degree acts as a weight, not an angle: it scales a horizontal vector of length 1, so a value
    // of 1 tilts up by 45 degrees.
    if (Degree != 0)
        up = UnitOrZero(up +
                        Vec3(std::numbers::sqrt2_v<float> / 2, 0, std::numbers::sqrt2_v<float> / 2) * Degree);

    // The side of the chord away from the bulge: the circle's centre lies there.
    const Vec3 n = UnitOrZero(glm::cross(UnitOrZero(glm::cross(up, dir)), dir));
    const Vec3 centre = mid + n * radius * std::cos(std::asin(std::clamp(h / radius, 0.0f, 1.0f)));

    const Vec3 on_chord = glm::mix(Pos1, Pos2, std::clamp(t, 0.0f, 1.0f));
    return centre + radius * UnitOrZero(on_chord - centre);
}

// Adds a vertical rise to a straight line from From to To. The rise peaks at t 0.5 with d *
// tan(Angle) / 2, which is 5 for a distance of 10 and 45 degrees. Beyond 0..1 the line goes on,
// but the rise stays at 0.
Vec2 MyVectors::ArcLerpV2(Vec2 From, Vec2 To, float Angle, float t) {
    if (t == 0) return From;
    if (t == 1) return To;
    const float d = glm::distance(From, To);
    Vec2 point = From + (To - From) * t;
    const float rise = std::clamp(t <= 0.5f ? 2 * t : 2 * (1 - t), 0.0f, 1.0f);
    point.y += MyMath::EaseTypeValue(0.0f, d * std::tan(Angle * kDegToRad) * 0.5f, rise,
                                     MyMath::EaseType::easeOutQuad, true);
    return point;
}

// t is the fraction of the level range, so t 1 is back at the starting height. With velocity 10,
// angle 45 and gravity_y -10 the range is 10, and t 0.5 gives x 5 and y 2.5.
Vec3 MyVectors::ArcLerpGravity(Vec3 From, float velocity, float angle, float t, float gravity_y) {
    const float pull = -gravity_y;
    const float a = angle * kDegToRad;
    const float v2 = velocity * velocity;
    const float cos_a = std::cos(a);
    // Without speed or a downward pull there is no flight to follow (and the formulas divide by
    // zero).
    if (v2 == 0 || pull <= 0 || cos_a == 0) return From;
    const float x = v2 * std::sin(2 * a) / pull * t;
    const float y = std::tan(a) * x - pull * x * x / (2 * v2 * cos_a * cos_a);
    return From + Vec3(x, y, 0);
}

// Evaluates a Catmull-Rom curve, whose outermost control points only shape the ends. With
// GenerateMoveToPathTargets these are added, so the curve runs through every point of pts; without
// it, it runs from the second point to the last but one.
Vec3 MyVectors::Vec3Interp(std::span<const Vec3> pts, float t, bool GenerateMoveToPathTargets) {
    if (pts.empty()) return Vec3(0.0f);
    if (pts.size() == 1) return pts[0];

    std::vector<Vec3> control;
    if (GenerateMoveToPathTargets) {
        const std::size_t n = pts.size();
        control.reserve(n + 2);
        const bool closed = SamePoint(pts.front(), pts.back());
        // A closed path borrows the neighbour across the seam, which keeps the direction
        // continuous there; an open one mirrors its second point about the first.
        control.push_back(closed ? pts[n - 2] : pts[0] + (pts[0] - pts[1]));
        control.insert(control.end(), pts.begin(), pts.end());
        control.push_back(closed ? pts[1] : pts[n - 1] + (pts[n - 1] - pts[n - 2]));
    } else {
        if (pts.size() == 3) return pts[1];
        if (pts.size() == 2) return glm::mix(pts[0], pts[1], std::clamp(t, 0.0f, 1.0f));
        control.assign(pts.begin(), pts.end());
    }

    const int sections = static_cast<int>(control.size()) - 3;
    // Five control points make 2 sections: t 0.75 gives along 1.5, so section 1 at u 0.5. At t 1
    // the clamp keeps section 1 with u 1, which is its end point c.
    const float along = t * static_cast<float>(sections);
    // A t outside 0..1 extrapolates the first or last section rather than leaving the curve.
    const int section = std::clamp(static_cast<int>(std::floor(along)), 0, sections - 1);
    const float u = along - static_cast<float>(section);
    const Vec3 a = control[section], b = control[section + 1], c = control[section + 2],
               d = control[section + 3];
    return 0.5f * ((-a + 3.0f * b - 3.0f * c + d) * (u * u * u) +
                   (2.0f * a - 5.0f * b + 4.0f * c - d) * (u * u) + (-a + c) * u + 2.0f * b);
}

Vec3 MyVectors::TransformPointUnscaledNew(const engine::Transform& t, Vec3 position) {
    return t.Position() + t.Rotation() * position;
}

// Undoes the translation, then the rotation, then divides by the caller's ScaleVec3, not by a
// scale read from t. Every component must be non-zero.
Vec3 MyVectors::InverseTransformPointUnscaledNew(const engine::Transform& t, Vec3 ScaleVec3, Vec3 position) {
    return (glm::inverse(t.Rotation()) * (position - t.Position())) / ScaleVec3;
}

void MyVectors::DebugDrawCircle3D(Vec3 center, float radius, engine::ColorRGBA color, float O_Duration) {
    constexpr int kLines = 30;
    auto& lines = engine::DebugLines::Of(engine::Engine::Current());
    const float seconds = O_Duration > 0 ? O_Duration : 0.0f;
    Vec3 previous = center + Vec3(radius, 0, 0);
    // The circle lies in the XZ plane; running i up to kLines itself closes it.
    for (int i = 1; i <= kLines; ++i) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(kLines);
        const Vec3 next = center + Vec3(radius * std::cos(a), 0, radius * std::sin(a));
        lines.Add(previous, next, color, seconds);
        previous = next;
    }
}

void MyVectors::DebugDrawBox2D(Vec2 point, Vec2 size, float angle, engine::ColorRGBA color, float duration) {
    const float a = angle * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    // w and h are the turned half width and half height: size (4, 2) at 90 degrees gives w (0, 2)
    // and h (-1, 0). The corners follow the outline, so joining each to the next draws no
    // diagonal.
    const Vec2 w = Vec2(c, s) * (size.x * 0.5f);
    const Vec2 h = Vec2(-s, c) * (size.y * 0.5f);
    const Vec2 corners[4] = {point + h - w, point + h + w, point - h + w, point - h - w};
    auto& lines = engine::DebugLines::Of(engine::Engine::Current());
    for (int i = 0; i < 4; ++i)
        lines.Add(Vec3(corners[i], 0), Vec3(corners[(i + 1) % 4], 0), color, duration);
}

}  // namespace game
