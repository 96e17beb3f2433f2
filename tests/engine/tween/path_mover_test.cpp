// The path mover: the curve through the nodes and its even-speed form, the easing curves' ends,
// one pass, loops and ping-pong, turning along the path, paths found by name, and what is
// refused (too few nodes, no such path) or done at once (no time).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/tween/path_mover.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using engine::GameObject;
using engine::PathCurve;
using engine::PathMoveSettings;
using engine::TweenEase;
using engine::TweenLoop;
using engine::Vec3;

// The turn about z in degrees, in (-180, 180].
float Heading(const GameObject& g) {
    // The remainder keeps the sign of the angle, so it lies between -360 and 360 and one
    // correction is enough: 270 becomes -90, and -180 becomes 180.
    float z = std::fmod(g.GetTransform().EulerAngles().z, 360.0f);
    if (z > 180) z -= 360;
    if (z <= -180) z += 360;
    return z;
}

// The straight distances between nodes are 1, 4 and 4, unequal on purpose: with equal spans,
// stepping by parameter and stepping by length would look much the same.
const std::vector<Vec3> kUneven = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 4, 0), Vec3(5, 4, 0)};

TEST(PathCurve, PassesThroughEveryNodeAndEvenSpeedSpacesPointsEvenly) {
    const PathCurve curve(kUneven);
    for (std::size_t i = 0; i < kUneven.size(); ++i) {
        // Four nodes bound three spans of equal parameter width, so node i lies at i/3 whatever
        // the spans' lengths.
        const float t = static_cast<float>(i) / 3.0f;
        EXPECT_NEAR(glm::length(curve.PointAtParameter(t) - kUneven[i]), 0.0f, 1e-5f) << i;
    }
    EXPECT_EQ(curve.PointAtFraction(0), kUneven.front());
    EXPECT_EQ(curve.PointAtFraction(1), kUneven.back());
    // A fraction past the end stops at the last node; it neither wraps nor extrapolates.
    EXPECT_EQ(curve.PointAtFraction(7), kUneven.back());

    // Ten equal steps of the fraction cover equal lengths; by parameter, the short first span
    // crawls and the long ones rush.
    std::vector<float> even, by_parameter;
    for (int i = 0; i < 10; ++i) {
        const float a = i / 10.0f, b = (i + 1) / 10.0f;
        even.push_back(glm::length(curve.PointAtFraction(b) - curve.PointAtFraction(a)));
        by_parameter.push_back(glm::length(curve.PointAtParameter(b) - curve.PointAtParameter(a)));
    }
    const float mean = curve.Length() / 10.0f;  // steps are chords, a little under the arc
    for (float d : even) EXPECT_NEAR(d, mean, 0.06f * mean);
    // The contrast that gives the check above its meaning: on this path, equal parameter steps
    // differ by more than a factor of two.
    EXPECT_GT(*std::max_element(by_parameter.begin(), by_parameter.end()),
              2 * *std::min_element(by_parameter.begin(), by_parameter.end()));
    // Not-a-number input gives the first node, so it can't spread into an object's position.
    EXPECT_EQ(curve.PointAtParameter(std::nanf("")), kUneven.front());
    EXPECT_EQ(curve.PointAtFraction(std::nanf("")), kUneven.front());
    EXPECT_FALSE(PathCurve({Vec3(1, 1, 0)}).Valid());
}

TEST(PathCurve, AClosedRingIsSmoothWhereItStartsAndEnds) {
    // Repeating the first node as the last is what closes the ring.
    const PathCurve ring({Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(-1, 0, 0), Vec3(0, -1, 0), Vec3(1, 0, 0)});
    // Chords over a thousandth of the parameter stand in for the tangents at the seam. A dot
    // product of unit vectors above 0.999 allows a kink of about 2.5 degrees at most.
    const Vec3 leaving = ring.PointAtParameter(0.001f) - ring.PointAtParameter(0);
    const Vec3 arriving = ring.PointAtParameter(1) - ring.PointAtParameter(0.999f);
    EXPECT_GT(glm::dot(glm::normalize(leaving), glm::normalize(arriving)), 0.999f);
}

TEST(PathCurve, EveryEaseStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number from 0, so it relies on EaseOutBounce having the highest value; an
    // ease added after it would go untested until this bound moves.
    for (int e = 0; e <= static_cast<int>(TweenEase::EaseOutBounce); ++e) {
        EXPECT_NEAR(engine::EaseFraction(static_cast<TweenEase>(e), 0), 0.0f, 1e-6f) << e;
        EXPECT_NEAR(engine::EaseFraction(static_cast<TweenEase>(e), 1), 1.0f, 1e-6f) << e;
    }
}

// Members are built in the order they are declared: the engine must exist before
// GameObject::Create makes the platform, and both before the constructor body adds the path.
struct PathWorld : ::testing::Test {
    engine::Engine engine;
    testsupport::LogCapture log;
    GameObject& mover = GameObject::Create("Platform");

    PathWorld() {
        auto& path = GameObject::Create("Path").AddComponent<engine::TweenPath>();
        path.PathName = "Lift";
        // A straight path of length 3: with one second and linear easing, x is three times the
        // seconds passed.
        path.Nodes = {Vec3(0, 0, 0), Vec3(3, 0, 0)};
    }
    PathMoveSettings Linear(TweenLoop loop = TweenLoop::None) {
        PathMoveSettings s;
        s.Time = 1;
        s.Ease = TweenEase::Linear;
        s.Loop = loop;
        return s;
    }
    // Turns seconds into frames at 45 a second, rounding to the nearest: 0.5 s gives 23 frames,
    // 1.25 s gives 56.
    void RunSeconds(double s) { engine.RunFrames(static_cast<std::int64_t>(s * 45.0 + 0.5)); }
    float X() const { return mover.GetTransform().Position().x; }
};

TEST_F(PathWorld, APassEndsAtTheLastNodeLoopsStartOverPingPongComesBack) {
    struct Case {
        TweenLoop loop;
        double after;
        float x;
        bool moving;
    };
    // At 1.25 s a loop is a quarter into its second pass, x = 0.75, while ping-pong is a quarter
    // of the way back, x = 2.25. At 2.5 s ping-pong is halfway through its third leg, going
    // forward again, x = 1.5.
    const Case cases[] = {
        {TweenLoop::None, 0.5, 1.5f, true},     {TweenLoop::None, 1.5, 3.0f, false},
        {TweenLoop::Loop, 1.25, 0.75f, true},   {TweenLoop::PingPong, 1.25, 2.25f, true},
        {TweenLoop::PingPong, 2.5, 1.5f, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(engine::MoveAlongPath(mover, "lift", Linear(c.loop)));  // names match in any case
        RunSeconds(c.after);
        // One frame covers 3/45, about 0.067, so 0.08 forgives a single frame of rounding and
        // little more.
        EXPECT_NEAR(X(), c.x, 0.08f) << static_cast<int>(c.loop) << " " << c.after;
        EXPECT_EQ(mover.GetComponent<engine::PathMover>()->Moving(), c.moving);
    }
    EXPECT_EQ(mover.GetComponents<engine::PathMover>().size(), 1u);  // a new pass replaces the old
}

TEST_F(PathWorld, TurningAlongThePathFacesTheWayItGoes) {
    auto& path = GameObject::Create("Corner").AddComponent<engine::TweenPath>();
    path.PathName = "Corner";
    path.Nodes = {Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(2, 2, 0)};
    PathMoveSettings s = Linear(TweenLoop::PingPong);
    // Two seconds each way. The checks fall at about 0.3 s and 1.8 s on the way out, then at about
    // 3.7 s, which is 1.7 s into the way back, well clear of the corner.
    s.Time = 2;
    s.OrientToPath = true;
    ASSERT_TRUE(engine::MoveAlongPath(mover, "Corner", s));
    RunSeconds(0.3);
    EXPECT_NEAR(Heading(mover), 0.0f, 12.0f);
    RunSeconds(1.5);  // near the end, going up
    EXPECT_NEAR(Heading(mover), 90.0f, 12.0f);
    RunSeconds(1.9);  // on the way back, heading left along the bottom
    // Facing left can read as just under 180 or just above -180, so only the size of the angle is
    // compared.
    EXPECT_NEAR(std::abs(Heading(mover)), 180.0f, 12.0f);
}

TEST_F(PathWorld, APathWithoutNodesRunsThroughItsChildren) {
    GameObject& rail = GameObject::Create("Rail");
    // The node list stays empty, which is what makes the path take its children's positions
    // instead.
    rail.AddComponent<engine::TweenPath>().PathName = "Rail";
    for (const float x : {10.0f, 12.0f, 14.0f}) {
        GameObject& node = GameObject::Create("Node");
        node.SetParent(&rail);
        node.GetTransform().SetPosition(Vec3(x, 1, 0));
    }
    // The overlay draws the curve from the first node to the last, and a cross on each.
    std::vector<engine::DebugLine> lines;
    rail.GetComponent<engine::TweenPath>()->AddOverlayShapes(lines);
    // Three crosses of two lines each come first, then 32 pieces of curve, so index 6 is where the
    // curve begins.
    ASSERT_EQ(lines.size(), 3 * 2 + 32u);
    EXPECT_EQ(lines[6].from, Vec3(10, 1, 0));
    EXPECT_NEAR(glm::length(lines.back().to - Vec3(14, 1, 0)), 0.0f, 1e-5f);

    ASSERT_TRUE(engine::MoveAlongPath(mover, "Rail", Linear()));
    RunSeconds(0.5);
    EXPECT_NEAR(X(), 12.0f, 0.1f);
    RunSeconds(0.6);
    // Compared exactly: after 1.1 s the pass is over and the mover rests on the node itself, not
    // on a sampled point near it.
    EXPECT_EQ(mover.GetTransform().Position(), Vec3(14, 1, 0));
}

TEST_F(PathWorld, TooFewNodesOrNoPathAreRefusedAndNoTimeLandsAtOnce) {
    auto& path = GameObject::Create("Dot").AddComponent<engine::TweenPath>();
    path.PathName = "Dot";
    path.Nodes = {Vec3(9, 9, 0)};
    // Off both paths, so a refused move that shifted the mover anyway would show in x.
    mover.GetTransform().SetPosition(Vec3(-1, 0, 0));
    EXPECT_FALSE(engine::MoveAlongPath(mover, "Dot", Linear()));
    EXPECT_FALSE(engine::MoveAlongPath(mover, "Nowhere", Linear()));
    // A pass wrongly started by either refused call would move the platform during this frame.
    engine.Frame();
    EXPECT_EQ(X(), -1.0f);
    EXPECT_TRUE(log.Contains("two nodes")) << log.All();
    EXPECT_TRUE(log.Contains("Nowhere")) << log.All();

    // Looping with no time is the hard case, a pass of zero length repeated for ever. It has to
    // land on the last node inside the call, before a frame runs, and then count as finished.
    PathMoveSettings none = Linear(TweenLoop::Loop);
    none.Time = 0;
    ASSERT_TRUE(engine::MoveAlongPath(mover, "Lift", none));
    EXPECT_EQ(X(), 3.0f);
    engine.Frame();
    EXPECT_FALSE(mover.GetComponent<engine::PathMover>()->Moving());
}

TEST_F(PathWorld, UnscaledPassesAndAnimatorsGoOnWhileTheGameIsStopped) {
    PathMoveSettings s = Linear();
    s.UseUnscaledTime = true;
    auto& anim = mover.AddComponent<engine::Animator>();
    anim.updateMode = engine::Animator::UpdateMode::UnscaledTime;
    // Keeps its default update mode and serves as the control: its play time must stay at exactly
    // zero while the scale is zero.
    auto& still = GameObject::Create("Still").AddComponent<engine::Animator>();
    ASSERT_TRUE(engine::MoveAlongPath(mover, "Lift", s));
    engine::Time::SetTimeScale(0);
    // These are 23 frames, about 0.511 s, which puts x near 1.53 and the play time within its 0.03
    // margin.
    RunSeconds(0.5);
    engine::Time::SetTimeScale(1);
    EXPECT_NEAR(X(), 1.5f, 0.1f);
    EXPECT_NEAR(anim.PlayTime, 0.5, 0.03);
    EXPECT_EQ(still.PlayTime, 0.0);
}

}  // namespace
