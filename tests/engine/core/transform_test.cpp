// Transforms: world and local values through parents, Euler angles, reparenting, weak refs.
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;

// Checks transform arithmetic, edits of the object tree and weak references against a running
// engine. GameObject::Create is given no engine, yet its objects show up in the fixture's one, so
// that engine has to exist before a test makes its first object. Poses are written through one
// transform and read back through another or through the opposite conversion, and compared
// component by component within a small tolerance. The later tests watch what a change of parent
// or a destruction does to paths, callbacks and handles.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class Transforms : public ::testing::Test {
  protected:
    engine::Engine engine;
};

TEST_F(Transforms, EulerDegreesRoundTripAndZTurnsInThePicturePlane) {
    const Vec3 cases[] = {{0, 0, 90}, {30, 45, 60}, {0, 180, 0}, {350, 10, 200}, {0, 0, 0}};
    for (const Vec3& e : cases) {
        const Quat q = engine::QuatFromEulerDegrees(e);
        // Compares what the rotations do to a vector, not the angles, because different angle
        // triples can describe the same turn. The vector has three different non-zero components,
        // so a turn about any axis shows.
        ExpectNear(engine::QuatFromEulerDegrees(engine::EulerDegreesFromQuat(q)) * Vec3(1, 2, 3),
                   q * Vec3(1, 2, 3));
    }
    ExpectNear(engine::QuatFromEulerDegrees({0, 0, 90}) * Vec3(1, 0, 0), {0, 1, 0});
    // A turn of -90 is read back as 270, the same turn given as a positive angle.
    ExpectNear(engine::EulerDegreesFromQuat(engine::QuatFromEulerDegrees({0, 0, -90})), {0, 0, 270});
    // Looking straight up or down is the one place where Y and Z share a turn.
    const Quat locked = engine::QuatFromEulerDegrees({90, 30, 0});
    ExpectNear(engine::QuatFromEulerDegrees(engine::EulerDegreesFromQuat(locked)) * Vec3(1, 2, 3),
               locked * Vec3(1, 2, 3));
}

TEST_F(Transforms, WorldValuesComposeThroughParents) {
    auto& parent = GameObject::Create("parent");
    auto& child = GameObject::Create("child");
    child.SetParent(&parent, false);
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    parent.GetTransform().SetLocalEulerAngles({0, 0, 90});
    parent.GetTransform().SetLocalScale({2, 2, 2});
    child.GetTransform().SetLocalPosition({1, 0, 0});
    // Scale comes first, then rotation, then translation: (1,0,0) doubles to (2,0,0), turns a
    // quarter to (0,2,0) and moves by (10,0,0) to (10,2,0).
    ExpectNear(child.GetTransform().Position(), {10, 2, 0});
    ExpectNear(child.GetTransform().LossyScale(), {2, 2, 2});
    ExpectNear(child.GetTransform().EulerAngles(), {0, 0, 90});

    child.GetTransform().SetPosition({10, 4, 0});
    // The same steps undone in reverse: (10,4,0) less (10,0,0) is (0,4,0), turned back it is
    // (4,0,0), and halved (2,0,0).
    ExpectNear(child.GetTransform().LocalPosition(), {2, 0, 0});
    ExpectNear(parent.GetTransform().InverseTransformPoint({10, 4, 0}), {2, 0, 0});
}

TEST_F(Transforms, ReparentingKeepsTheWorldPoseUnlessAskedNotTo) {
    auto& a = GameObject::Create("a");
    auto& b = GameObject::Create("b");
    auto& c = GameObject::Create("c");
    a.GetTransform().SetLocalPosition({5, 5, 0});
    c.GetTransform().SetLocalPosition({1, 1, 0});
    c.SetParent(&a);
    ExpectNear(c.GetTransform().Position(), {1, 1, 0});
    // The world position stays at (1,1,0), so the local one becomes (1,1,0) - (5,5,0).
    ExpectNear(c.GetTransform().LocalPosition(), {-4, -4, 0});
    c.SetParent(&b, false);
    // With false the local (-4,-4,0) is what stays. As b sits at the origin, that is now the world
    // position too.
    ExpectNear(c.GetTransform().Position(), {-4, -4, 0});
    c.SetParent(nullptr);
    EXPECT_EQ(c.Parent(), nullptr);
    // An object that loses its parent joins the roots at the end, behind a and b, which were there
    // before.
    EXPECT_EQ(engine.Roots().back().get(), &c);
}

TEST_F(Transforms, HierarchyPathsFindAndCyclesRefused) {
    auto& level = GameObject::Create("Level");
    auto& bounds = GameObject::Create("Bounds");
    auto& left = GameObject::Create("Left");
    bounds.SetParent(&level);
    left.SetParent(&bounds);
    EXPECT_EQ(left.Path(), "Level/Bounds/Left");
    EXPECT_EQ(level.FindChild("Bounds/Left"), &left);
    // FindChild reads its path from the object's direct children, so a grandchild is not found by
    // its bare name. The engine's Find does reach it that way.
    EXPECT_EQ(level.FindChild("Left"), nullptr);
    EXPECT_EQ(engine.Find("Level/Bounds/Left"), &left);
    EXPECT_EQ(engine.Find("Left"), &left);
    EXPECT_EQ(left.SiblingIndex(), 0u);

    testsupport::LogCapture log;
    // level is an ancestor of left, so this would close a loop. The call leaves the parent as it
    // was and reports it in the log, which the capture above has to be in place to hear.
    level.SetParent(&left);
    EXPECT_EQ(level.Parent(), nullptr);
    EXPECT_TRUE(log.Contains("descendant"));
}

TEST_F(Transforms, ReparentingUnderAnInactiveParentDeactivates) {
    struct Flag : engine::Component {
        int enables = 0, disables = 0;
        void OnEnable() override { ++enables; }
        void OnDisable() override { ++disables; }
    };
    auto& off = GameObject::Create("off");
    off.SetActive(false);
    auto& g = GameObject::Create("g");
    auto& f = g.AddComponent<Flag>();
    g.SetParent(&off);
    EXPECT_FALSE(g.ActiveInHierarchy());
    EXPECT_EQ(f.disables, 1);
    g.SetParent(nullptr);
    // One enable came when the component was added to an active object, the second comes from
    // leaving the inactive parent.
    EXPECT_EQ(f.enables, 2);
}

TEST_F(Transforms, WeakRefsOutliveTheirObjectsAndSlotsAreNotConfused) {
    engine::Ref<GameObject> dead;
    {
        auto& a = GameObject::Create("a");
        dead = &a;
        engine::Destroy(&a);
        // The checks below wait for a frame after Destroy, so they say nothing about the reference
        // between the call and that frame.
        engine.Frame();
    }
    EXPECT_FALSE(dead);
    // WasSet tells a reference whose object has died from one that never pointed at anything.
    EXPECT_TRUE(dead.WasSet());
    auto& b = GameObject::Create("b");  // may take over the freed slot
    engine::Ref<GameObject> live = &b;
    EXPECT_FALSE(dead) << "a recycled slot must not revive an old reference";
    EXPECT_EQ(live.Get(), &b);
    EXPECT_FALSE(dead == live);
}

}  // namespace
