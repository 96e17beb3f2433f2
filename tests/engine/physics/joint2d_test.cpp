// Joints: a spring and a weld hold their bodies, and one pulled over its break force is taken
// out, tells its object and reads as absent.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/contact_listener.hpp"
#include "engine/physics/joint2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using namespace engine::physics;

class BreakProbe : public engine::Component, public ContactListener2D {
  public:
    int breaks = 0;
    void OnJointBreak2D(Joint2D&) override { ++breaks; }
};

GameObject& Weight(const std::string& name, Vec2 at, float mass = 1) {
    GameObject& g = GameObject::Create(name);
    g.GetTransform().SetPosition(Vec3(at, 0));
    g.AddComponent<Rigidbody2D>().SetMass(mass);
    g.AddComponent<CircleCollider2D>();
    g.AddComponent<BreakProbe>();
    return g;
}

float Length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// A 1 kg weight hangs on a rod from a point of the world: it needs about 9.81 N. Break forces
// on either side of that decide whether it holds.
TEST(Joint2DTest, SpringHoldsOrBreaksOverItsForce) {
    const struct {
        float break_force;
        bool holds;
    } cases[] = {{1e6f, true}, {20.0f, true}, {5.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.break_force);
        engine::Engine e;
        Physics2D& physics = Install(e);
        GameObject& w = Weight("Weight", {0, 3});
        auto& spring = w.AddComponent<SpringJoint2D>();
        spring.ConnectedAnchor = {0, 5};
        spring.Frequency = 0;  // a rod
        spring.BreakForce = c.break_force;
        const engine::Ref<SpringJoint2D> ref(&spring);
        e.RunFrames(90);
        EXPECT_EQ(w.GetComponent<BreakProbe>()->breaks, c.holds ? 0 : 1);
        if (c.holds) {
            ASSERT_TRUE(ref);
            EXPECT_TRUE(spring.IsMade());
            EXPECT_NEAR(w.GetTransform().Position().y, 4.0f, 0.02f);  // distance 1 below the pin
            EXPECT_NEAR(Length(spring.ReactionForce()), 9.81f, 0.2f);
        } else {
            EXPECT_FALSE(ref);  // the component went with the joint
            EXPECT_LT(w.GetTransform().Position().y, 0.0f);
        }
        (void)physics;
    }
}

TEST(Joint2DTest, SpringKeepsItsDistanceUnlessAutoConfigured) {
    engine::Engine e;
    Install(e).SetGravity({0, 0});
    GameObject& a = Weight("A", {0, 0});
    GameObject& b = Weight("B", {3, 0});
    auto& set = a.AddComponent<SpringJoint2D>();
    set.ConnectedBody = b.GetComponent<Rigidbody2D>();
    set.Distance = 2;
    set.Frequency = 4;
    set.DampingRatio = 1;
    e.RunFrames(135);
    EXPECT_NEAR(b.GetTransform().Position().x - a.GetTransform().Position().x, 2.0f, 0.05f);

    engine::Engine e2;
    Install(e2).SetGravity({0, 0});
    GameObject& c = Weight("C", {0, 0});
    GameObject& d = Weight("D", {3, 0});
    auto& automatic = c.AddComponent<SpringJoint2D>();
    automatic.ConnectedBody = d.GetComponent<Rigidbody2D>();
    automatic.AutoConfigureDistance = true;
    e2.RunFrames(45);
    EXPECT_NEAR(automatic.Distance, 3.0f, 1e-4f);
    EXPECT_NEAR(d.GetTransform().Position().x - c.GetTransform().Position().x, 3.0f, 1e-3f);
}

TEST(Joint2DTest, FixedJointWeldsAndGoesWithItsBody) {
    engine::Engine e;
    Physics2D& physics = Install(e);
    GameObject& floor = GameObject::Create("Floor");
    floor.AddComponent<BoxCollider2D>().Size = {20, 1};
    floor.GetComponent<BoxCollider2D>()->Rebuild();
    GameObject& a = Weight("A", {-1, 3});
    GameObject& b = Weight("B", {1, 5});
    auto& weld = a.AddComponent<FixedJoint2D>();
    weld.ConnectedBody = b.GetComponent<Rigidbody2D>();
    e.RunFrames(135);
    const Vec3 gap = b.GetTransform().Position() - a.GetTransform().Position();
    EXPECT_NEAR(Length(Vec2(gap)), std::sqrt(8.0f), 0.02f);  // the pair fell as one
    EXPECT_LT(a.GetTransform().Position().y, 2.0f);
    EXPECT_TRUE(weld.IsMade());

    // The connected body goes: so does the joint, without a break.
    engine::Destroy(&b);
    e.Frame();
    EXPECT_FALSE(weld.IsMade());
    EXPECT_FALSE(weld.Broken());
    EXPECT_EQ(a.GetComponent<BreakProbe>()->breaks, 0);
    e.RunFrames(5);
    EXPECT_FALSE(weld.IsMade());
    (void)physics;
}

// A body welded to the world and put 0.5 units away in one step: holding it there takes about
// m d / dt^2 = 1 x 0.5 / 0.02^2 = 1250 N (less the solver's slack), so the weld holds or breaks
// on either side of that.
TEST(Joint2DTest, AWeldFeelsABodyMovedByTeleport) {
    const struct {
        float break_force;
        bool holds;
    } cases[] = {{1300, true}, {1100, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.break_force);
        engine::Engine e;
        Install(e).SetGravity({0, 0});
        ASSERT_FLOAT_EQ(engine::Time::FixedDeltaTime(), 0.02f);
        GameObject& w = Weight("Weight", {0, 0});
        auto& weld = w.AddComponent<FixedJoint2D>();
        weld.BreakForce = c.break_force;
        const engine::Ref<FixedJoint2D> ref(&weld);
        e.RunFrames(3);
        ASSERT_TRUE(weld.IsMade());
        w.GetComponent<Rigidbody2D>()->MovePosition({0.5f, 0});
        e.RunFrames(2);
        EXPECT_EQ(static_cast<bool>(ref), c.holds);
        EXPECT_EQ(w.GetComponent<BreakProbe>()->breaks, c.holds ? 0 : 1);
        if (c.holds) {
            EXPECT_NEAR(w.GetTransform().Position().x, 0, 0.05f) << "pulled back";
        }
    }
}

TEST(Joint2DTest, TheWeldOfAnObjectOrItsParentsIsFoundWhileItHolds) {
    engine::Engine e;
    GameObject& body = Weight("Body", {0, 0});
    GameObject& grip = GameObject::Create("Grip");
    grip.SetParent(&body);
    EXPECT_EQ(FixedJointInParents(grip), nullptr);
    body.AddComponent<SpringJoint2D>();
    EXPECT_EQ(FixedJointInParents(grip), nullptr) << "springs are not welds";
    auto& weld = body.AddComponent<FixedJoint2D>();
    EXPECT_EQ(FixedJointInParents(grip), &weld);
    EXPECT_EQ(FixedJointInParents(body), &weld);
    weld.SetEnabled(false);
    EXPECT_EQ(FixedJointInParents(grip), nullptr);
    weld.SetEnabled(true);
    engine::Destroy(&weld);
    EXPECT_EQ(FixedJointInParents(grip), nullptr) << "on its way out";
}

// Tied to its own body, a joint holds nothing: the body falls freely, nothing breaks, and the
// fault is said once however many steps go by.
TEST(Joint2DTest, AJointConnectedToItsOwnBodyIsNeverMade) {
    testsupport::LogCapture log;
    engine::Engine e;
    Install(e);
    GameObject& w = Weight("Weight", {0, 3});
    auto& spring = w.AddComponent<SpringJoint2D>();
    spring.ConnectedBody = w.GetComponent<Rigidbody2D>();
    spring.Frequency = 2;
    spring.BreakForce = 1;
    e.RunFrames(45);
    EXPECT_FALSE(spring.IsMade());
    EXPECT_FALSE(spring.Broken());
    EXPECT_EQ(w.GetComponent<BreakProbe>()->breaks, 0);
    EXPECT_LT(w.GetTransform().Position().y, 0.0f);
    EXPECT_EQ(log.Messages(engine::LogKind::Error),
              std::vector<std::string>{"A joint on \"Weight\" is connected to its own body; it is not made"});
}

// Neither end has mass (kinematic on static): the spring has nothing to move, and must not
// turn their positions into NaN.
TEST(Joint2DTest, ASpringBetweenTwoBodiesWithoutMassLeavesThemWhereTheyAre) {
    engine::Engine e;
    Install(e).SetGravity({0, 0});
    GameObject& a = Weight("A", {0, 0});
    a.GetComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
    GameObject& b = Weight("B", {0, 2});
    b.GetComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Static);
    auto& spring = a.AddComponent<SpringJoint2D>();
    spring.ConnectedBody = b.GetComponent<Rigidbody2D>();
    spring.Frequency = 2;
    e.RunFrames(10);
    ASSERT_TRUE(spring.IsMade());
    EXPECT_EQ(a.GetTransform().Position(), Vec3(0, 0, 0));
    EXPECT_EQ(b.GetTransform().Position(), Vec3(0, 2, 0));
}

}  // namespace
