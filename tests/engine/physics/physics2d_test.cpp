// The 2D physics layer: bodies falling and landing, transforms and bodies kept in step, the
// layer matrix, trigger and contact callbacks in order (also when a collider leaves mid-contact)
// and the queries with their masks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/contact_listener.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/reflect/instantiate.hpp"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using namespace engine::physics;

// Tests of the 2D physics module run against a real engine: objects are built in code, frames are
// run, and the resulting positions, callback lines and query results are compared with values
// worked out by hand. Box and Ball build the usual scenery, Recorder appends each callback to the
// shared g_log, and the fixture's Log picks lines out of it by prefix. Because the log is global,
// it has to be emptied before each test or case that reads it. Expected positions follow from
// shape sizes, and times from 45 frames to the second.
std::vector<std::string> g_log;

// Writes every callback it gets as "<object> <callback> <other object>".
class Recorder : public engine::Component, public ContactListener2D {
  public:
    void OnCollisionEnter2D(const Collision2D& c) override { Note("collision-enter", c.Other.Get()); }
    void OnCollisionStay2D(const Collision2D& c) override { Note("collision-stay", c.Other.Get()); }
    void OnCollisionExit2D(const Collision2D& c) override { Note("collision-exit", c.Other.Get()); }
    void OnTriggerEnter2D(Collider2D& other) override { Note("trigger-enter", &other); }
    void OnTriggerStay2D(Collider2D& other) override { Note("trigger-stay", &other); }
    void OnTriggerExit2D(Collider2D& other) override { Note("trigger-exit", &other); }

  private:
    void Note(const char* what, const Collider2D* other) {
        // The other collider of a collision can be null, which is logged as "none" so that the
        // line keeps its three parts.
        g_log.push_back(Owner().Name() + " " + what + " " + (other ? other->Owner().Name() : "none"));
    }
};

// No Rigidbody2D is added, so gravity does not move the box and it serves as ground, wall or zone.
// Size is the full width and height: {10, 1} at the origin reaches up to y = 0.5.
GameObject& Box(const std::string& name, Vec2 at, Vec2 size, int layer = 0) {
    GameObject& g = GameObject::Create(name);
    g.SetLayer(layer);
    g.GetTransform().SetPosition(Vec3(at, 0));
    auto& box = g.AddComponent<BoxCollider2D>();
    box.Size = size;
    box.Rebuild();  // made on enable with the default size
    return g;
}

// A dynamic ball; the collider is added after the body, as scene files usually have it.
GameObject& Ball(const std::string& name, Vec2 at, float gravity_scale = 1, int layer = 0) {
    // Callers that use a gravity scale of 0 get a ball that stays where it is put unless something
    // pushes it. The radius is 0.5, so a ball lying on a surface has its centre 0.5 above it.
    GameObject& g = GameObject::Create(name);
    g.SetLayer(layer);
    g.GetTransform().SetPosition(Vec3(at, 0));
    g.AddComponent<Rigidbody2D>().SetGravityScale(gravity_scale);
    g.AddComponent<CircleCollider2D>().Radius = 0.5f;
    return g;
}

class Physics2DTest : public ::testing::Test {
  protected:
    void SetUp() override { g_log.clear(); }
    // The cast drops part frames: 0.5 s would give 22.5 and run 22 frames.
    void Seconds(float s) { engine.RunFrames(static_cast<std::int64_t>(s * 45.0f)); }
    std::vector<std::string> Log(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& l : g_log)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    engine::Engine engine;
    // Members are initialised in the order they are declared, so engine must stay above this line:
    // Install needs it already built.
    Physics2D& physics = Install(engine);
};

TEST_F(Physics2DTest, InstallAddsOneModule) {
    // A second Install hands back the module already there, so the reference held by the fixture
    // stays the right one.
    EXPECT_EQ(&Install(engine), &physics);
    EXPECT_EQ(engine.FindModule<Physics2D>(), &physics);
}

// The collider comes before or after the body, and the body is made dynamic, kinematic or
// static: each lands (or stays) where it should.
TEST_F(Physics2DTest, FallingBodyLandsOnStaticBox) {
    Box("Ground", {0, 0}, {10, 1}).AddComponent<Recorder>();
    GameObject& ball = GameObject::Create("Ball");
    ball.GetTransform().SetPosition(Vec3(0, 5, 0));
    // No Rigidbody2D exists yet at this point. Adding one below must take this collider over,
    // which the AttachedRigidbody check confirms.
    ball.AddComponent<CircleCollider2D>().Radius = 0.5f;  // before the body: joins it later
    auto& body = ball.AddComponent<Rigidbody2D>();
    ball.AddComponent<Recorder>();
    Seconds(3);
    // The ground's top is at 0.5 and the radius is 0.5, so the centre comes to rest at 1.0.
    EXPECT_NEAR(ball.GetTransform().Position().y, 1.0f, 0.03f);
    EXPECT_NEAR(body.Velocity().y, 0.0f, 0.05f);
    EXPECT_EQ(ball.GetComponent<CircleCollider2D>()->AttachedRigidbody(), &body);
    const auto enters = Log("Ball collision-enter");
    // An assert, not an expect, because the next line indexes the first element. A size of exactly
    // one also shows that the ball does not bounce off and land again.
    ASSERT_EQ(enters.size(), 1u);
    EXPECT_EQ(enters[0], "Ball collision-enter Ground");
    EXPECT_EQ(Log("Ground collision-enter").size(), 1u);
    EXPECT_FALSE(Log("Ball collision-stay Ground").empty());
}

TEST_F(Physics2DTest, BodyTypesAndMotion) {
    GameObject& still = Ball("Static", {0, 0});
    // Gravity scale is still 1 here and for the kinematic ball below, so their unchanged heights
    // show that these body types ignore gravity.
    still.GetComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Static);
    GameObject& slide = Ball("Kinematic", {5, 0});
    auto& k = *slide.GetComponent<Rigidbody2D>();
    k.SetBodyType(RigidbodyType2D::Kinematic);
    k.SetVelocity({2, 0});
    GameObject& pushed = Ball("Pushed", {-5, 0}, 0);
    auto& p = *pushed.GetComponent<Rigidbody2D>();
    p.SetMass(2);
    // The mass must be set first, since the impulse is divided by the mass the body has at that
    // moment: 4 / 2 = 2 m/s. From x = -5 that gives -3 after one second.
    p.AddImpulse({4, 0});  // 2 m/s for a 2 kg body
    engine.RunFrames(45);  // 1 s
    EXPECT_EQ(still.GetTransform().Position(), Vec3(0, 0, 0));
    // 5 plus 2 m/s for one second is 7.
    EXPECT_NEAR(slide.GetTransform().Position().x, 7.0f, 0.05f);
    EXPECT_NEAR(slide.GetTransform().Position().y, 0.0f, 1e-5f);
    EXPECT_NEAR(p.Velocity().x, 2.0f, 1e-4f);
    EXPECT_NEAR(pushed.GetTransform().Position().x, -3.0f, 0.05f);
}

TEST_F(Physics2DTest, TransformWriteTeleportsTheBody) {
    GameObject& ball = Ball("Ball", {0, 0}, 0);
    auto& body = *ball.GetComponent<Rigidbody2D>();
    engine.Frame();
    // The write goes to the transform, not to the body; the next frame has to carry x and y over
    // to the body and leave z alone.
    ball.GetTransform().SetPosition(Vec3(10, 3, 7));
    engine.Frame();
    EXPECT_EQ(body.Position(), Vec2(10, 3));
    EXPECT_EQ(ball.GetTransform().Position(), Vec3(10, 3, 7));  // z is the object's own

    // Here the move is asked of the body, so the position travels the other way, from body to
    // transform.
    body.MovePosition({-4, 1});
    body.SetVelocity({1, 0});
    engine.Frame();
    EXPECT_NEAR(body.Position().x, -4.0f + 0.02f, 1e-4f);  // moved, then one step at 1 m/s
    EXPECT_NEAR(ball.GetTransform().Position().x, body.Position().x, 1e-6f);

    // A rotation written to the transform turns the body, and the body's spin comes back.
    ball.GetTransform().SetEulerAngles(Vec3(0, 0, 90));
    body.SetVelocity({0, 0});
    // This frame lets the body take up the 90 degrees before the spin begins. One second at 45
    // degrees would then end at 135, and drag takes off about one.
    engine.Frame();
    body.SetAngularVelocity(45);
    engine.RunFrames(45);
    EXPECT_NEAR(ball.GetTransform().EulerAngles().z, 134.0f, 1.5f);  // 45 deg/s less a little drag
}

// Contacts between ignored layers do not happen, whether the pair is ignored from the start,
// from the project settings or only once the bodies touch.
TEST_F(Physics2DTest, IgnoredLayerPairPassesThrough) {
    Box("Ground", {0, 0}, {10, 1}, 11);
    GameObject& ignored = Ball("Ignored", {-3, 3}, 1, 9);
    GameObject& landing = Ball("Landing", {3, 3}, 1, 10);
    physics.IgnoreLayerCollision(9, 11);
    // Asked with the layers swapped, because an ignored pair has no order.
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(11, 9));

    EXPECT_FALSE(physics.GetIgnoreLayerCollision(10, 11));
    Seconds(2);
    // The ground lies between -0.5 and 0.5, so a centre below -2 means the ball went right through
    // it.
    EXPECT_LT(ignored.GetTransform().Position().y, -2.0f);
    EXPECT_NEAR(landing.GetTransform().Position().y, 1.0f, 0.03f);

    // The landing ball is already resting on the ground, so the existing contact has to be dropped
    // too, not just new ones refused.
    physics.IgnoreLayerCollision(10, 11);
    Seconds(1);
    EXPECT_LT(landing.GetTransform().Position().y, -1.0f);
}

TEST_F(Physics2DTest, LayerChangeAtRunTimeIsFiltered) {
    Box("Ground", {0, 0}, {10, 1}, 11);
    GameObject& ball = Ball("Ball", {0, 3}, 1, 10);
    physics.IgnoreLayerCollision(9, 11);
    Seconds(2);
    EXPECT_NEAR(ball.GetTransform().Position().y, 1.0f, 0.03f);
    // The matrix stays as it is and the ball moves to the ignored layer instead. The contact it
    // rests on must be judged again under the new layer.
    ball.SetLayer(9);
    Seconds(1);
    EXPECT_LT(ball.GetTransform().Position().y, -1.0f);
}

// The engine's project settings are the physics world's collision matrix: taken at install,
// and followed when new settings arrive (a scene load from another content folder).
TEST(CollisionSettingsTest, PhysicsTakesTheProjectsMatrix) {
    // A plain TEST with its own engine, because the settings must be in place before Install, and
    // the fixture installs as it is constructed.
    engine::Engine e;
    engine::ProjectSettings project;
    project.collision.SetIgnore(9, 11, true);
    e.SetProjectSettings(project);
    Physics2D& physics = Install(e);
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(9, 11));
    EXPECT_FALSE(physics.GetIgnoreLayerCollision(9, 12));

    // Clearing the matrix first makes the second settings lack the 9 and 11 pair, so the check
    // below shows that new settings replace the old ones and are not merged with them.
    project.collision = {};
    project.collision.SetIgnore(9, 12, true);
    e.SetProjectSettings(project);
    EXPECT_FALSE(physics.GetIgnoreLayerCollision(9, 11));
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(12, 9));
}

// A ball resting in a trigger: Enter once, Stay every step, and Exit on both sides however the
// ball leaves.
TEST_F(Physics2DTest, TriggerEnterStayExitOrder) {
    const struct {
        const char* name;
        std::function<void(GameObject&)> leave;
    } cases[] = {
        {"moves out", [](GameObject& b) { b.GetTransform().SetPosition(Vec3(20, 0, 0)); }},
        {"collider disabled", [](GameObject& b) { b.GetComponent<CircleCollider2D>()->SetEnabled(false); }},
        {"body disabled", [](GameObject& b) { b.GetComponent<Rigidbody2D>()->SetEnabled(false); }},
        {"deactivated", [](GameObject& b) { b.SetActive(false); }},
        {"destroyed", [](GameObject& b) { engine::Destroy(&b); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine for each case keeps bodies and touching pairs from one case out of the
        // next. SetUp runs once for the whole test, so the log is cleared here as well.
        engine::Engine e;
        Install(e);
        g_log.clear();
        GameObject& zone = Box("Zone", {0, 0}, {4, 4});
        zone.GetComponent<BoxCollider2D>()->IsTrigger = true;
        // Box has already built a solid shape, so the trigger flag needs another rebuild to be in
        // force from the first step.
        zone.GetComponent<BoxCollider2D>()->Rebuild();
        zone.AddComponent<Recorder>();
        GameObject& ball = Ball("Ball", {0, 0}, 0);
        ball.AddComponent<Recorder>();
        e.RunFrames(3);
        c.leave(ball);
        // More than one frame, so that a stay or a second exit sent after the ball has left would
        // show up as the last line.
        e.RunFrames(3);
        std::vector<std::string> zone_log, ball_log;
        for (const auto& l : g_log) (l.rfind("Zone", 0) == 0 ? zone_log : ball_log).push_back(l);
        // One step or two a frame: the number of stays varies, the order does not.
        ASSERT_GE(zone_log.size(), 3u);
        EXPECT_EQ(zone_log.front(), "Zone trigger-enter Ball");
        for (std::size_t i = 1; i + 1 < zone_log.size(); ++i)
            EXPECT_EQ(zone_log[i], "Zone trigger-stay Ball");
        EXPECT_EQ(zone_log.back(), "Zone trigger-exit Ball");
        ASSERT_FALSE(ball_log.empty());
        EXPECT_EQ(ball_log.front(), "Ball trigger-enter Zone");
        EXPECT_EQ(ball_log.back(), "Ball trigger-exit Zone");
        // The pair must also be forgotten inside the module, whichever way the ball left.
        EXPECT_EQ(e.FindModule<Physics2D>()->TouchingPairCount(), 0u);
    }
}

TEST_F(Physics2DTest, SolidContactEndsWhenColliderIsDestroyed) {
    Box("Ground", {0, 0}, {10, 1}).AddComponent<Recorder>();
    GameObject& ball = Ball("Ball", {0, 1});
    Seconds(1);
    engine::Destroy(&ball);
    engine.Frame();
    ASSERT_FALSE(g_log.empty());
    // The line names the ball, so the exit is delivered while the destroyed collider and its owner
    // can still be reached.
    EXPECT_EQ(g_log.back(), "Ground collision-exit Ball");
    engine.Frame();
    EXPECT_EQ(g_log.back(), "Ground collision-exit Ball");  // nothing after the exit
    // The one left is the ground, which counts as a body although it has no Rigidbody2D.
    EXPECT_EQ(physics.BodyCount(), 1u);
}

TEST_F(Physics2DTest, QueriesHitTheRightColliderWithMasks) {
    GameObject& a = Box("A", {0, 0}, {1, 1}, 8);
    GameObject& b = Box("B", {2, 0}, {1, 1}, 9);
    GameObject& c = Box("C", {4, 0}, {1, 1}, 10);
    c.GetComponent<BoxCollider2D>()->IsTrigger = true;
    c.GetComponent<BoxCollider2D>()->Rebuild();
    // Shares layer 9 with B but lies 40 units up, so it would appear in the results only if a
    // query went by mask and not by distance.
    Ball("Far", {0, 40}, 0, 9);
    engine.Frame();
    const auto names = [](const std::vector<Collider2D*>& cs) {
        std::vector<std::string> out;
        for (auto* x : cs) out.push_back(x->Owner().Name());
        // Sorted so that the checks do not depend on the order in which the query finds colliders.
        std::sort(out.begin(), out.end());
        return out;
    };
    // B's near face is at x = 1.5, so a radius of 1.6 reaches it and 1.4 does not.
    EXPECT_EQ(names(physics.OverlapCircleAll({0, 0}, 1.6f)), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(names(physics.OverlapCircleAll({0, 0}, 1.4f)), (std::vector<std::string>{"A"}));
    // The circle spans x from -1 to 5 and touches all three boxes; the mask drops A on layer 8. C
    // is a trigger and is still returned.
    EXPECT_EQ(names(physics.OverlapCircleAll({2, 0}, 3.0f, engine::LayerMask((1u << 9) | (1u << 10)))),
              (std::vector<std::string>{"B", "C"}));
    EXPECT_TRUE(physics.OverlapCircleAll({0, 0}, 5, engine::LayerMask(1u << 11)).empty());

    // Boxes are 1 wide, so the faces lie half a unit from the centres: from x = -5 to A's face at
    // -0.5 is 4.5. The first direction has length 2 yet expects the same 4.5, so distances are in
    // world units and not multiples of the direction. The ray of length 4 ends at x = -1, short of
    // A.
    const struct {
        Vec2 origin, direction;
        float distance;
        std::uint32_t mask;
        GameObject* hit;
        float at_x, distance_to, normal_x;
    } rays[] = {
        {{-5, 0}, {2, 0}, 20, 0xFFFFFFFFu, &a, -0.5f, 4.5f, -1},
        {{-5, 0}, {1, 0}, 20, ~(1u << 8), &b, 1.5f, 6.5f, -1},
        {{-5, 0}, {1, 0}, 20, 1u << 10, &c, 3.5f, 8.5f, -1},  // triggers are seen
        {{10, 0}, {-1, 0}, 20, 0xFFFFFFFFu, &c, 4.5f, 5.5f, 1},
        {{-5, 0}, {1, 0}, 4, 0xFFFFFFFFu, nullptr, 0, 0, 0},   // too short
        {{-5, 0}, {0, 0}, 20, 0xFFFFFFFFu, nullptr, 0, 0, 0},  // no direction
    };
    for (const auto& r : rays) {
        const RaycastHit2D hit =
            physics.Raycast(r.origin, r.direction, r.distance, engine::LayerMask(r.mask));
        if (!r.hit) {
            EXPECT_FALSE(hit);
            continue;
        }
        // Must stop the test on a miss, since the next line follows the collider pointer.
        ASSERT_TRUE(hit);
        EXPECT_EQ(&hit.Collider->Owner(), r.hit);
        EXPECT_NEAR(hit.Point.x, r.at_x, 1e-4f);
        EXPECT_NEAR(hit.Distance, r.distance_to, 1e-4f);
        EXPECT_NEAR(hit.Normal.x, r.normal_x, 1e-4f);
    }
}

TEST_F(Physics2DTest, BadShapesAreRefusedWithoutABody) {
    GameObject& g = GameObject::Create("Bad");
    // Three points on one line enclose no area, and the single point further down makes no edge.
    // Neither collider gets a shape, and no body is made for the object.
    g.AddComponent<PolygonCollider2D>().Points = {{0, 0}, {1, 0}, {2, 0}};
    g.GetComponent<PolygonCollider2D>()->Rebuild();
    g.AddComponent<EdgeCollider2D>().Points = {{0, 0}};
    g.GetComponent<EdgeCollider2D>()->Rebuild();
    EXPECT_FALSE(g.GetComponent<PolygonCollider2D>()->HasShape());
    EXPECT_FALSE(g.GetComponent<EdgeCollider2D>()->HasShape());
    EXPECT_EQ(physics.BodyCount(), 0u);
}

TEST_F(Physics2DTest, PolygonAndEdgeCollidersHoldABall) {
    GameObject& ramp = GameObject::Create("Ramp");
    ramp.AddComponent<EdgeCollider2D>().Points = {{-5, 0}, {0, 0}, {5, 0}};
    ramp.GetComponent<EdgeCollider2D>()->Rebuild();
    GameObject& wedge = GameObject::Create("Wedge");
    wedge.GetTransform().SetPosition(Vec3(0, 3, 0));
    wedge.AddComponent<Rigidbody2D>();
    wedge.AddComponent<PolygonCollider2D>().Points = {{-1, 0}, {1, 0}, {0, 1}};
    wedge.GetComponent<PolygonCollider2D>()->Rebuild();
    Seconds(2);
    // The wedge's flat base is at its own y = 0 and the edge lies at world y = 0, so at rest its
    // position is 0.
    EXPECT_NEAR(wedge.GetTransform().Position().y, 0.0f, 0.03f);
}

TEST_F(Physics2DTest, CopiesMakeBodiesOfTheirOwn) {
    Box("Ground", {0, 0}, {10, 1});
    GameObject& ball = Ball("Ball", {-2, 3});
    GameObject& copy = engine::Instantiate(ball, Vec3(2, 3, 0), engine::Quat(1, 0, 0, 0));
    // Ground, ball and copy are counted before any frame has run, so a copy gets its body at once.
    EXPECT_EQ(physics.BodyCount(), 3u);
    EXPECT_TRUE(copy.GetComponent<CircleCollider2D>()->HasShape());
    Seconds(2);
    EXPECT_NEAR(copy.GetTransform().Position().x, 2.0f, 1e-3f);
    EXPECT_NEAR(copy.GetTransform().Position().y, 1.0f, 0.03f);
    engine::Destroy(&ball);
    engine.Frame();
    // Destroying the original takes away its own body only; the ground and the copy remain.
    EXPECT_EQ(physics.BodyCount(), 2u);
}

// A field written on a live collider (by code, a scene file or an action list) makes the shape
// anew before the next step; until then the old shape stands.
TEST_F(Physics2DTest, FieldsChangedOnALiveColliderTakeEffectAtTheNextStep) {
    // A tiny circle serves as a point probe: true when any collider covers the spot.
    const auto hits = [&](Vec2 at) { return !physics.OverlapCircleAll(at, 0.05f).empty(); };
    const struct {
        const char* what;
        std::function<void(GameObject&)> add, change;
    } cases[] = {
        {"box size", [](GameObject& g) { g.AddComponent<BoxCollider2D>(); },
         [](GameObject& g) {
             g.GetComponent<BoxCollider2D>()->Size = {3, 1};
         }},
        {"circle radius", [](GameObject& g) { g.AddComponent<CircleCollider2D>(); },
         [](GameObject& g) { g.GetComponent<CircleCollider2D>()->Radius = 1.5f; }},
        {"offset", [](GameObject& g) { g.AddComponent<CircleCollider2D>(); },
         [](GameObject& g) {
             g.GetComponent<CircleCollider2D>()->Offset = {1.2f, 0};
         }},
        {"polygon points", [](GameObject& g) { g.AddComponent<PolygonCollider2D>(); },
         [](GameObject& g) {
             g.GetComponent<PolygonCollider2D>()->Points = {{-2, -1}, {2, -1}, {2, 1}};
         }},
        {"edge points", [](GameObject& g) { g.AddComponent<EdgeCollider2D>(); },
         [](GameObject& g) {
             g.GetComponent<EdgeCollider2D>()->Points = {{-2, 0}, {2, 0}};
         }},
        // A shape its fields could not make comes when they are put right.
        {"bad points put right",
         [](GameObject& g) {
             g.AddComponent<EdgeCollider2D>().Points = {{0, 0}};
         },
         [](GameObject& g) {
             g.GetComponent<EdgeCollider2D>()->Points = {{-2, 0}, {2, 0}};
         }},
    };
    // Each case probes x = 1.2, which the first shape must miss and the changed one must cover. A
    // box 3 wide reaches 1.5, as does the radius of 1.5; the offset centres the circle on the
    // spot; the polygon's upper side is at y = 0.6 there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& g = GameObject::Create(c.what);
        c.add(g);
        g.GetComponent<Collider2D>()->Rebuild();
        // Stepping the module directly gives exactly one step, where a frame may run one or two.
        physics.FixedStep(0.02f);
        ASSERT_FALSE(hits({1.2f, 0}));
        c.change(g);
        EXPECT_FALSE(hits({1.2f, 0})) << "the old shape stands until the step";
        physics.FixedStep(0.02f);
        EXPECT_TRUE(hits({1.2f, 0}));
        engine::Destroy(&g);
        // The destroyed object has to be gone before the next case, or its enlarged shape would
        // still cover the probe and fail the first check.
        engine.Frame();
    }
}

TEST_F(Physics2DTest, AFloorTurnedTriggerAtRunTimeLetsTheBallThrough) {
    GameObject& floor = Box("Floor", {0, 0}, {10, 1});
    GameObject& ball = Ball("Ball", {0, 2});
    ball.AddComponent<Recorder>();
    Seconds(1);
    ASSERT_NEAR(ball.GetTransform().Position().y, 1.0f, 0.03f);
    // No Rebuild call: the changed flag is picked up at the next step, while the ball is resting
    // on the floor.
    floor.GetComponent<BoxCollider2D>()->IsTrigger = true;
    Seconds(1);
    EXPECT_LT(ball.GetTransform().Position().y, -1.0f);
    // The solid contact must end once and the trigger overlap begin once, so listeners see the
    // change as an exit followed by a new kind of enter.
    EXPECT_EQ(Log("Ball collision-exit"), (std::vector<std::string>{"Ball collision-exit Floor"}));
    EXPECT_EQ(Log("Ball trigger-enter"), (std::vector<std::string>{"Ball trigger-enter Floor"}));
}

}  // namespace
