#pragma once
// MyVectors: the geometry that spawners, effects and level designers share. Random points
// drawn from a set of positions, points on arcs (a circular arc through two points, a raised
// hump, a thrown body's flight), a Catmull-Rom curve through a list of points, and point
// transforms that ignore or replace an object's scale, and debug drawings of circles and boxes
// (shown by the debug overlay). Everything is static and keeps no state
// of its own; the random draws come from MyMath's shared source and from EngineRandom.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "engine/core/math.hpp"

namespace engine {
class Transform;
}

namespace game {

class MyVectors {
  public:
    using Vec2 = engine::Vec2;
    using Vec3 = engine::Vec3;

    // How RandomV3 draws a point from its positions. Level data stores the numbers.
    enum class RandomVectorMode : std::int32_t {
        ARandomPoint = 0,
        OnSides = 1,
        InAreaOrVolume = 2,
        OnSurface = 3
    };

    // Positions closer than this count as the same point.
    static constexpr float SamePointDistance = 0.00001f;

    // ---- Random points ------------------------------------------------------------------------
    // A random point drawn from Poses: (0, 0, 0) for none and the position itself for one. Two
    // positions in any mode but ARandomPoint give a random point on the segment between them.
    // Otherwise, by mode:
    //   OnSides         on each axis, between two different positions picked at random (a point
    //                   of the box the two span);
    //   OnSurface       from a random position toward one of its two nearest neighbours;
    //   InAreaOrVolume  anywhere in the axis-aligned box around all positions;
    //   ARandomPoint    one of the positions (also for a mode outside the enumeration).
    static Vec3 RandomV3(std::span<const Vec3> Poses, RandomVectorMode Mode);
    // The same over objects, at their world positions; objects that are gone are left out.
    static Vec3 RandomV3(std::span<engine::Transform* const> Poses, RandomVectorMode Mode);

    // The two positions nearest to ChosenVertex, nearer first only by the order they were found;
    // positions at ChosenVertex itself are passed over. Nothing when fewer than two remain.
    static std::optional<std::pair<Vec3, Vec3>> Vectors3Neiborghs(std::span<const Vec3> Positions,
                                                                  Vec3 ChosenVertex);
    static std::optional<std::pair<Vec3, Vec3>> Vectors3Neiborghs(
        std::span<engine::Transform* const> Positions, Vec3 ChosenVertex);

    // org moved on each axis by a random amount in [-offset, +offset] of that axis.
    static Vec3 SetRandomOffsetForV3(Vec3 org, Vec3 offset);
    // (x, 0, z).
    static Vec3 V3SetY0(Vec3 v) { return {v.x, 0.0f, v.z}; }

    // ---- Arcs ---------------------------------------------------------------------------------
    // The point at t (clamped to 0..1) on a circular arc of radius max(Radius, half the distance)
    // from Pos1 to Pos2, bulging upward (downward with UpDown); Degree tilts the bulge toward
    // (1, 0, 1). With a radius of at most half the distance the centre lies on the chord, and the
    // point jumps from Pos1 to Pos2 half way instead of following an arc.
    static Vec3 ArcLerp(Vec3 Pos1, Vec3 Pos2, float Radius, float t, bool UpDown, float Degree);
    // The point at t on the segment From-To raised by a hump that eases up to
    // distance * tan(Angle) / 2 at the middle and back down; t 0 and 1 give the ends exactly.
    static Vec2 ArcLerpV2(Vec2 From, Vec2 To, float Angle, float t);
    // The point at fraction t of the full range of a body thrown from From at `angle` degrees
    // above the horizontal with speed `velocity`, under the 3D world's gravity (WorldGravityY).
    // Without a flight (no speed, or no downward gravity) the body stays at From.
    static Vec3 ArcLerpGravity(Vec3 From, float velocity, float angle, float t,
                               float gravity_y = WorldGravityY);

    // The 3D world's downward pull, in units per second squared.
    static constexpr float WorldGravityY = -9.81f;

    // ---- Curves -------------------------------------------------------------------------------
    // The uniform Catmull-Rom curve at fraction t through pts. Without GenerateMoveToPathTargets
    // the points are the control polygon (the curve runs from the second to the second-to-last;
    // three points give the middle one, two their straight line). With it, the curve runs
    // through every point: an extra point is mirrored at each end, or for a closed path (first
    // and last equal) taken from the other side of the joint. The caller keeps t in 0..1.
    static Vec3 Vec3Interp(std::span<const Vec3> pts, float t, bool GenerateMoveToPathTargets);

    // ---- Transforms ---------------------------------------------------------------------------
    // The world point of `position` in t's space, as if t's scale were 1.
    static Vec3 TransformPointUnscaledNew(const engine::Transform& t, Vec3 position);
    // The local point in t's space of world `position`, with ScaleVec3 in place of t's scale.
    static Vec3 InverseTransformPointUnscaledNew(const engine::Transform& t, Vec3 ScaleVec3, Vec3 position);

    // ---- Debug drawing (the running engine's debug lines) -------------------------------------
    // A circle of `radius` around `center` in the horizontal (x, z) plane, as 30 lines from
    // center + (radius, 0, 0) round the positive angles. O_Duration 0 or less: for one frame,
    // else for that many seconds.
    static void DebugDrawCircle3D(Vec3 center, float radius, engine::ColorRGBA color, float O_Duration);
    // A rectangle `size` across centred on `point` and turned by `angle` degrees, as 4 lines
    // from its top-left corner (before turning) clockwise round, shown for `duration` seconds.
    static void DebugDrawBox2D(Vec2 point, Vec2 size, float angle, engine::ColorRGBA color, float duration);
};

}  // namespace game
