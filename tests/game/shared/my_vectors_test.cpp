// MyVectors: random points from a set of positions, the arcs, the Catmull-Rom curve and the
// unscaled transforms, with the worked values level designers tune against.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/debug_lines.hpp"
#include "game/shared/my_math.hpp"
#include "game/shared/my_vectors.hpp"
#include "game/shared/random_source.hpp"

namespace {

using engine::Vec2;
using engine::Vec3;
using game::MyVectors;
using Mode = MyVectors::RandomVectorMode;

constexpr float kEps = 1e-4f;

void ExpectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, kEps);
    EXPECT_NEAR(actual.y, expected.y, kEps);
    EXPECT_NEAR(actual.z, expected.z, kEps);
}

bool InBox(Vec3 p, Vec3 lo, Vec3 hi) {
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

class MyVectorsRandom : public ::testing::Test {
  protected:
    void SetUp() override {
        game::MyMath::Seed(7);
        game::EngineRandom::Seed(11);
    }
};

TEST_F(MyVectorsRandom, FewPositionsGiveFixedOrSegmentPoints) {
    EXPECT_EQ(MyVectors::RandomV3(std::vector<Vec3>{}, Mode::OnSides), Vec3(0));
    EXPECT_EQ(MyVectors::RandomV3(std::vector<Vec3>{{1, 2, 3}}, Mode::InAreaOrVolume), Vec3(1, 2, 3));

    const std::vector<Vec3> two{{0, 0, 0}, {4, 2, 0}};
    bool saw_first = false, saw_second = false;
    for (int i = 0; i < 200; ++i) {
        const Vec3 p = MyVectors::RandomV3(two, Mode::ARandomPoint);
        ASSERT_TRUE(p == two[0] || p == two[1]);
        (p == two[0] ? saw_first : saw_second) = true;
        // Any other mode: a point on the segment.
        const Vec3 q = MyVectors::RandomV3(two, Mode::OnSurface);
        EXPECT_NEAR(q.y, q.x / 2, kEps);
        EXPECT_TRUE(InBox(q, two[0], two[1]));
    }
    EXPECT_TRUE(saw_first && saw_second);
}

TEST_F(MyVectorsRandom, EachModeStaysWhereItShould) {
    const std::vector<Vec3> square{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    for (int i = 0; i < 300; ++i) {
        EXPECT_TRUE(InBox(MyVectors::RandomV3(square, Mode::InAreaOrVolume), {0, 0, 0}, {2, 2, 0}));
        EXPECT_TRUE(InBox(MyVectors::RandomV3(square, Mode::OnSides), {0, 0, 0}, {2, 2, 0}));
        // On the square's surface mode, a point lies on an edge: one coordinate at 0 or 2.
        const Vec3 s = MyVectors::RandomV3(square, Mode::OnSurface);
        const bool on_edge = std::abs(s.x) < kEps || std::abs(s.x - 2) < kEps || std::abs(s.y) < kEps ||
                             std::abs(s.y - 2) < kEps;
        EXPECT_TRUE(on_edge) << s.x << "," << s.y;
        // A value outside the enumeration picks a position, as ARandomPoint does.
        const Vec3 p = MyVectors::RandomV3(square, static_cast<Mode>(9));
        EXPECT_NE(std::find(square.begin(), square.end(), p), square.end());
    }
}

TEST_F(MyVectorsRandom, ObjectsCountAtTheirWorldPositions) {
    engine::Engine engine;
    auto& parent = engine::GameObject::Create("Parent");
    auto& child = engine::GameObject::Create("Child");
    parent.GetTransform().SetPosition({10, 0, 0});
    child.SetParent(&parent);
    child.GetTransform().SetLocalPosition({1, 1, 0});
    std::vector<engine::Transform*> one{&child.GetTransform(), nullptr};
    ExpectNear(MyVectors::RandomV3(one, Mode::OnSides), {11, 1, 0});
}

TEST_F(MyVectorsRandom, OffsetStaysInsideItsBox) {
    for (int i = 0; i < 200; ++i)
        EXPECT_TRUE(
            InBox(MyVectors::SetRandomOffsetForV3({1, 1, 1}, {0.5f, 0, 2}), {0.5f, 1, -1}, {1.5f, 1, 3}));
}

TEST(MyVectors, NeighboursAreTheTwoNearestOtherPositions) {
    const std::vector<Vec3> line{{0, 0, 0}, {5, 0, 0}, {1, 0, 0}, {-2, 0, 0}, {9, 0, 0}};
    const auto n = MyVectors::Vectors3Neiborghs(line, {0, 0, 0});
    ASSERT_TRUE(n);
    EXPECT_EQ(n->first, Vec3(-2, 0, 0));
    EXPECT_EQ(n->second, Vec3(1, 0, 0));
    // Two of three at the chosen vertex itself (within the tolerance): nothing.
    EXPECT_FALSE(
        MyVectors::Vectors3Neiborghs(std::vector<Vec3>{{0, 0, 0}, {0, 0, 0.000001f}, {3, 0, 0}}, {0, 0, 0}));
    EXPECT_FALSE(MyVectors::Vectors3Neiborghs(std::vector<Vec3>{{1, 0, 0}}, {0, 0, 0}));
}

TEST(MyVectors, ArcLerpBulgesUpOrDownThroughBothEnds) {
    const float sag = 2 - std::sqrt(3.0f);
    ExpectNear(MyVectors::ArcLerp({0, 0, 0}, {2, 0, 0}, 2, 0.5f, false, 0), {1, sag, 0});
    ExpectNear(MyVectors::ArcLerp({0, 0, 0}, {2, 0, 0}, 2, 0.5f, true, 0), {1, -sag, 0});
    ExpectNear(MyVectors::ArcLerp({0, 0, 0}, {2, 0, 0}, 2, 0, false, 0), {0, 0, 0});
    ExpectNear(MyVectors::ArcLerp({0, 0, 0}, {2, 0, 0}, 2, 7, false, 0), {2, 0, 0});  // t clamped
    ExpectNear(MyVectors::ArcLerp({3, 3, 3}, {3, 3, 3}, 2, 0.5f, false, 0), {3, 3, 3});
    // A radius of at most half the distance: the centre on the chord, the middle at the centre.
    ExpectNear(MyVectors::ArcLerp({0, 0, 0}, {2, 0, 0}, 0.5f, 0.5f, false, 0), {1, 0, 0});
    // A vertical chord has no side to bulge to: it stays finite.
    const Vec3 v = MyVectors::ArcLerp({0, 0, 0}, {0, 2, 0}, 2, 0.25f, false, 0);
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
}

TEST(MyVectors, ArcLerpV2RisesToHalfTheTangentHeight) {
    const Vec2 from{0, 0}, to{4, 0};
    const Vec2 mid = MyVectors::ArcLerpV2(from, to, 45, 0.5f);
    EXPECT_NEAR(mid.x, 2, kEps);
    EXPECT_NEAR(mid.y, 2, kEps);
    const Vec2 quarter = MyVectors::ArcLerpV2(from, to, 45, 0.25f);
    EXPECT_NEAR(quarter.x, 1, kEps);
    EXPECT_NEAR(quarter.y, 1.5f, kEps);
    EXPECT_NEAR(MyVectors::ArcLerpV2(from, to, 45, 0.75f).y, 1.5f, kEps);
    EXPECT_EQ(MyVectors::ArcLerpV2(from, to, 45, 0), from);
    EXPECT_EQ(MyVectors::ArcLerpV2(from, to, 45, 1), to);
}

TEST(MyVectors, ArcLerpGravityLandsAtTheFullRange) {
    // 45 degrees at 10 units/s under 10 units/s^2: range 10, peak 2.5 half way.
    ExpectNear(MyVectors::ArcLerpGravity({1, 0, 0}, 10, 45, 1, -10), {11, 0, 0});
    ExpectNear(MyVectors::ArcLerpGravity({1, 0, 0}, 10, 45, 0.5f, -10), {6, 2.5f, 0});
    const float range = 100 / 9.81f;
    EXPECT_NEAR(MyVectors::ArcLerpGravity({0, 0, 0}, 10, 45, 1).x, range, 1e-3f);
    // No speed, or no downward pull: no flight, and no NaN.
    EXPECT_EQ(MyVectors::ArcLerpGravity({1, 2, 3}, 0, 45, 0.5f), Vec3(1, 2, 3));
    EXPECT_EQ(MyVectors::ArcLerpGravity({1, 2, 3}, 5, 45, 0.5f, 0), Vec3(1, 2, 3));
}

TEST(MyVectors, CatmullRomRunsThroughTheInnerPoints) {
    const std::vector<Vec3> four{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}};
    ExpectNear(MyVectors::Vec3Interp(four, 0, false), four[1]);
    ExpectNear(MyVectors::Vec3Interp(four, 1, false), four[2]);
    const std::vector<Vec3> three{{0, 0, 0}, {5, 5, 0}, {9, 0, 0}};
    ExpectNear(MyVectors::Vec3Interp(three, 0.3f, false), three[1]);
    ExpectNear(MyVectors::Vec3Interp(std::vector<Vec3>{{0, 0, 0}, {4, 0, 0}}, 0.25f, false), {1, 0, 0});
    ExpectNear(MyVectors::Vec3Interp(std::vector<Vec3>{{0, 0, 0}, {4, 0, 0}}, 2, false), {4, 0, 0});
    EXPECT_EQ(MyVectors::Vec3Interp(std::vector<Vec3>{}, 0.5f, true), Vec3(0));
    EXPECT_EQ(MyVectors::Vec3Interp(std::vector<Vec3>{{2, 2, 2}}, 0.5f, true), Vec3(2, 2, 2));
}

TEST(MyVectors, GeneratedEndsPassThroughEveryPoint) {
    const std::vector<Vec3> path{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    // Three sections, one per pair of given points.
    ExpectNear(MyVectors::Vec3Interp(path, 0, true), path[0]);
    ExpectNear(MyVectors::Vec3Interp(path, 1.0f / 3, true), path[1]);
    ExpectNear(MyVectors::Vec3Interp(path, 2.0f / 3, true), path[2]);
    ExpectNear(MyVectors::Vec3Interp(path, 1, true), path[3]);
    // A straight pair with mirrored ends is a straight line at even speed.
    ExpectNear(MyVectors::Vec3Interp(std::vector<Vec3>{{0, 0, 0}, {4, 0, 0}}, 0.25f, true), {1, 0, 0});

    // A closed loop: through the joint the curve is smooth, so just before and after the start
    // it moves the same way (the tangent at the joint points from the last inner point to the
    // first one).
    const std::vector<Vec3> loop{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}};
    const Vec3 after = MyVectors::Vec3Interp(loop, 0.001f, true) - loop[0];
    const Vec3 before = loop[0] - MyVectors::Vec3Interp(loop, 0.999f, true);
    EXPECT_GT(glm::dot(glm::normalize(after), glm::normalize(before)), 0.99f);
}

TEST(MyVectors, UnscaledTransformsIgnoreOrReplaceTheScale) {
    engine::Engine engine;
    auto& object = engine::GameObject::Create("Object");
    auto& t = object.GetTransform();
    t.SetPosition({1, 2, 0});
    t.SetEulerAngles({0, 0, 90});
    t.SetLocalScale({3, 3, 3});
    ExpectNear(MyVectors::TransformPointUnscaledNew(t, {1, 0, 0}), {1, 3, 0});
    ExpectNear(MyVectors::InverseTransformPointUnscaledNew(t, {2, 2, 2}, {1, 3, 0}), {0.5f, 0, 0});
}

TEST(MyVectors, DebugCircleIsThirtyLinesInTheHorizontalPlane) {
    engine::Engine engine;
    auto& lines = engine::DebugLines::Of(engine);
    const Vec3 c{1, 2, 3};
    const engine::ColorRGBA red{1, 0, 0, 1};
    MyVectors::DebugDrawCircle3D(c, 2, red, 0);
    const auto drawn = lines.Lines();
    ASSERT_EQ(drawn.size(), 30u);
    // Each line starts where the last ended, from (r, 0, 0) round through (0, 0, r) and back.
    ExpectNear(drawn.front().from, c + Vec3(2, 0, 0));
    ExpectNear(drawn[6].to,
               c + Vec3(2 * std::cos(2 * 3.14159265f * 7 / 30), 0, 2 * std::sin(2 * 3.14159265f * 7 / 30)));
    ExpectNear(drawn[14].to, c + Vec3(-2, 0, 0));
    ExpectNear(drawn[6].from,
               c + Vec3(2 * std::cos(2 * 3.14159265f * 6 / 30), 0, 2 * std::sin(2 * 3.14159265f * 6 / 30)));
    ExpectNear(drawn.back().to, c + Vec3(2, 0, 0));
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_FLOAT_EQ(drawn[i].from.y, c.y);
        EXPECT_EQ(drawn[i].color, red);
        if (i > 0) ExpectNear(drawn[i].from, drawn[i - 1].to);
    }

    // No duration (or a negative one) lasts one frame; a duration lasts that long.
    engine.Frame();
    EXPECT_EQ(lines.Count(), 0u);
    MyVectors::DebugDrawCircle3D(c, 2, red, -1);
    MyVectors::DebugDrawCircle3D(c, 1, red, 0.5f);
    engine.Frame();
    EXPECT_EQ(lines.Count(), 30u);
    engine.RunFrames(30);  // 30 frames of 1/45 s: past the half second
    EXPECT_EQ(lines.Count(), 0u);
}

TEST(MyVectors, DebugBoxJoinsItsTurnedCorners) {
    engine::Engine engine;
    auto& lines = engine::DebugLines::Of(engine);
    struct Case {
        float angle;
        Vec2 corners[4];  // top-left, top-right, bottom-right, bottom-left before turning
    } cases[] = {
        {0, {{-2, 1}, {2, 1}, {2, -1}, {-2, -1}}},
        // A quarter turn anticlockwise: the width runs up, the height to the left.
        {90, {{-1, -2}, {-1, 2}, {1, 2}, {1, -2}}},
    };
    for (const Case& k : cases) {
        lines.Clear();
        MyVectors::DebugDrawBox2D({0, 0}, {4, 2}, k.angle, {0, 1, 0, 1}, 2);
        const auto drawn = lines.Lines();
        ASSERT_EQ(drawn.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            ExpectNear(drawn[i].from, Vec3(k.corners[i], 0));
            ExpectNear(drawn[i].to, Vec3(k.corners[(i + 1) % 4], 0));
        }
    }
    // Moved off the origin, every corner moves with it; the lines stay for their two seconds.
    lines.Clear();
    MyVectors::DebugDrawBox2D({5, -1}, {4, 2}, 0, {0, 1, 0, 1}, 2);
    ExpectNear(lines.Lines()[0].from, {3, 0, 0});
    engine.RunFrames(89);
    EXPECT_EQ(lines.Count(), 4u);
    engine.RunFrames(2);
    EXPECT_EQ(lines.Count(), 0u);
}

}  // namespace
