// The ball's abilities: speed modes, pass-wall with its warning, the explosion and magnet
// breaking, which reach real magnet boxes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/joint2d.hpp"
#include "engine/reflect/type_registry.hpp"
#include "game/ball/ball_element_hooks.hpp"
#include "game/elements/springs.hpp"
#include "tests/game/ball/ball_level_fixture.hpp"
#include "tests/game/elements/magnet_box_builder.hpp"

namespace {

using balltest::BallLevel;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using game::RollTheBall;
using Mode = game::StaticValues::BallSpeedMode;

std::vector<int> g_ability_states;
void RecordAbilities(int state) {
    g_ability_states.push_back(state);
}

// Reads the child's own active flag, not that of its parents. The lookup isn't checked, so the
// name must be one of the children the fixture gives the ball.
bool ActiveChild(const GameObject* ball, const char* name) {
    return ball->FindChild(name)->ActiveSelf();
}

TEST(BallSpeed, TheModesFollowTheTable) {
    struct Case {
        Mode before, requested, after;
        float factor;
        bool x0, x2;
        int bits;
    };
    // Asking for the mode that is already on goes back to Normal, as the Zero-Zero and Fast-Fast
    // rows show. The bits follow the resulting mode, not the requested one: 1 for Zero, 2 for
    // Normal, 4 for Fast.
    const Case cases[] = {
        {Mode::Normal, Mode::Zero, Mode::Zero, 0, true, false, 1},
        {Mode::Zero, Mode::Zero, Mode::Normal, 1, false, false, 2},
        {Mode::Fast, Mode::Normal, Mode::Normal, 1, false, false, 2},
        {Mode::Normal, Mode::Fast, Mode::Fast, 2, false, true, 4},
        {Mode::Fast, Mode::Fast, Mode::Normal, 1, false, false, 2},
        {Mode::Fast, Mode::Zero, Mode::Zero, 0, true, false, 1},  // straight from X2 to X0
    };
    // Indexed by the numeric value of the resulting mode, so the rows must stay in the order of
    // the enumeration.
    const engine::ColorRGBA colours[] = {{0, 0x96 / 255.0f, 0xC3 / 255.0f, 1},
                                         {0x84 / 255.0f, 0x84 / 255.0f, 0x84 / 255.0f, 1},
                                         {0x8C / 255.0f, 0x3A / 255.0f, 0x05 / 255.0f, 1}};
    for (const Case& c : cases) {
        // The mode and the ability bits are static, so each case builds its own level to begin at
        // Normal instead of where the previous case ended.
        BallLevel level;
        if (c.before != Mode::Normal) level.rtb->ChangeBallSpeed(c.before);
        // The log is cleared and the handler added only after the starting mode is set. Otherwise
        // the change made for setup would be recorded too, and the check for exactly one
        // announcement would fail.
        g_ability_states.clear();
        RollTheBall::BallAbilitiesChange.Add(&RecordAbilities);
        level.rtb->ChangeBallSpeed(c.requested);
        SCOPED_TRACE(static_cast<int>(c.requested));
        EXPECT_EQ(RollTheBall::BSM, c.after);
        EXPECT_FLOAT_EQ(game::StaticValues::_CI->SpeedFactorBall, c.factor);
        EXPECT_EQ(ActiveChild(level.ball, "ParticleX0"), c.x0);
        EXPECT_EQ(ActiveChild(level.ball, "ParticleX2"), c.x2);
        EXPECT_EQ(level.rtb->MovingParticle->StartColor, colours[static_cast<int>(c.after)]);
        EXPECT_EQ(RollTheBall::AbilitiesState, c.bits);
        EXPECT_EQ(g_ability_states, std::vector<int>{c.bits});
    }
}

// The value 7 has no row to apply, so the mode stays Normal, yet the handlers still hear the
// current bits, 2. An unknown colour index falls back to white instead of keeping the old colour.
TEST(BallSpeed, AModeOutsideTheEnumerationChangesNothingButIsAnnounced) {
    BallLevel level;
    g_ability_states.clear();
    RollTheBall::BallAbilitiesChange.Add(&RecordAbilities);
    level.rtb->ChangeBallSpeed(static_cast<Mode>(7));
    EXPECT_EQ(RollTheBall::BSM, Mode::Normal);
    EXPECT_EQ(g_ability_states, std::vector<int>{2});
    level.rtb->ChangeMovingParticleColor(5);
    EXPECT_EQ(level.rtb->MovingParticle->StartColor, (engine::ColorRGBA{1, 1, 1, 1}));
}

// A pass-wall level: a button tween and a wall detector on the ball's own count.
struct PassWall : ::testing::Test {
    // Constructed before the constructor body runs, so an engine exists when the button and the
    // detector are created there.
    BallLevel level;
    engine::ui::TweenColor* button_tween = nullptr;
    game::ObstacleDetector* detector = nullptr;
    engine::physics::Physics2D* physics = nullptr;
    PassWall() {
        auto& button = GameObject::Create("BtnaPassWall");
        button_tween = &button.AddComponent<engine::ui::TweenColor>();
        // Green and blue, neither of them the warning's red, so the tests can tell both the switch
        // to red and the return to these exact ends.
        button_tween->From = engine::ColorRGBA{0, 1, 0, 1};
        button_tween->To = engine::ColorRGBA{0, 0, 1, 1};
        detector = &GameObject::Create("Detector").AddComponent<game::ObstacleDetector>();
        physics = &engine::physics::Install(level.engine);
    }
    // Writes the detector's count directly, so no wall or collision is needed for the ball to
    // count as inside one.
    void InsideWall(bool inside) { detector->Count = inside ? 1 : 0; }
};

// The result is 1 for switched on and -1 for switched off. A refusal for want of uses gives -1 as
// well, so the flag has to be read to tell those two apart.
TEST_F(PassWall, OnAndOffWithWallsIgnoredTheTweenAndTheBits) {
    const float z = level.ball->GetTransform().Position().z;
    EXPECT_EQ(level.rtb->TogglePassObstacles(1, button_tween, false), 1);
    EXPECT_TRUE(RollTheBall::CanPassObstacles());
    // Layer 8 is the ball's and 11 to 13 are the obstacle layers the level fixture names. Each
    // pair is switched separately, so each is checked.
    for (int wall : {11, 12, 13}) EXPECT_TRUE(physics->GetIgnoreLayerCollision(8, wall)) << wall;
    EXPECT_TRUE(level.ball->GetComponent<engine::ui::TweenColor>()->Enabled());
    EXPECT_FLOAT_EQ(level.ball->GetTransform().Position().z, z - 0.1f);
    // Pass-wall adds its own bit, 1024, to the speed bit, 2, which stays: 1026 in all.
    EXPECT_EQ(RollTheBall::AbilitiesState, 2 | 1024);
    EXPECT_TRUE(detector->activeDetecting);
    EXPECT_TRUE(level.rtb->Check4ASPW);

    // Without this the sprite could still have its default colour, and the comparison after
    // switching off would pass even if nothing had restored it.
    level.ball->GetComponent<engine::SpriteRenderer>()->Color =
        engine::ColorRGBA{1, 0, 1, 1};  // the tween's doing
    EXPECT_EQ(level.rtb->TogglePassObstacles(0, button_tween, false), -1) << "switching off needs no use";
    EXPECT_FALSE(RollTheBall::CanPassObstacles());
    for (int wall : {11, 12, 13}) EXPECT_FALSE(physics->GetIgnoreLayerCollision(8, wall));
    EXPECT_FALSE(level.ball->GetComponent<engine::ui::TweenColor>()->Enabled());
    EXPECT_EQ(level.ball->GetComponent<engine::SpriteRenderer>()->Color, level.rtb->DefautColor);
    EXPECT_FLOAT_EQ(level.ball->GetTransform().Position().z, z - 0.1f) << "the 0.1 is not given back";
    EXPECT_EQ(RollTheBall::AbilitiesState, 2);
}

TEST_F(PassWall, RefusalsWithoutUsesAndInsideAWall) {
    EXPECT_EQ(level.rtb->TogglePassObstacles(0, button_tween, false), -1);
    EXPECT_FALSE(RollTheBall::PassObstacles);
    EXPECT_EQ(RollTheBall::AbilitiesState, 2) << "nothing changed";

    ASSERT_EQ(level.rtb->TogglePassObstacles(1, button_tween, false), 1);
    detector->Count = 1;  // counting runs while pass-wall is on
    // A use is offered here, so the 0 comes from the wall and not from a lack of uses.
    EXPECT_EQ(level.rtb->TogglePassObstacles(1, button_tween, false), 0);
    EXPECT_TRUE(RollTheBall::PassObstacles) << "it cannot be switched off inside a wall";

    // The count is still 1, so this call succeeds where the one before was held back, and it needs
    // no button tween.
    EXPECT_EQ(level.rtb->TogglePassObstacles(0, nullptr, true), 0) << "JustDisable forces it off";
    EXPECT_FALSE(RollTheBall::PassObstacles);
    EXPECT_FALSE(physics->GetIgnoreLayerCollision(8, 11));
    EXPECT_EQ(RollTheBall::AbilitiesState, 2 | 1024) << "JustDisable leaves the bits alone";
}

// Both ends of the tween become red, so whatever it blends between them is red. Leaving the wall
// must bring back the two different colours, which means they have to be remembered when the
// warning starts.
TEST_F(PassWall, TheButtonFlashesRedWhileTheBallIsInsideAWall) {
    ASSERT_EQ(level.rtb->TogglePassObstacles(1, button_tween, false), 1);
    InsideWall(true);
    level.engine.RunFrames(6);  // the check runs every 0.1 s
    EXPECT_TRUE(level.rtb->ASPWState);
    EXPECT_EQ(button_tween->From, (engine::ColorRGBA{1, 0, 0, 1}));
    EXPECT_EQ(button_tween->To, (engine::ColorRGBA{1, 0, 0, 1}));
    InsideWall(false);
    level.engine.RunFrames(6);
    EXPECT_FALSE(level.rtb->ASPWState);
    EXPECT_EQ(button_tween->From, (engine::ColorRGBA{0, 1, 0, 1}));
    EXPECT_EQ(button_tween->To, (engine::ColorRGBA{0, 0, 1, 1}));
}

// The magnet object carries the controller. Turning it off must also undo the ignored layer pairs,
// which are held by the physics and not by the controller, or walls would stay passable with
// nobody left to restore them.
TEST_F(PassWall, DeactivatingTheControllerSwitchesItOff) {
    ASSERT_EQ(level.rtb->TogglePassObstacles(1, button_tween, false), 1);
    level.magnet->SetActive(false);
    EXPECT_FALSE(RollTheBall::PassObstacles);
    EXPECT_FALSE(physics->GetIgnoreLayerCollision(8, 11));
}

// Uses a bare engine, so the layer name, the physics and the detector's body are set up here. The
// probe is moved by hand onto one wall at a time, and the frames after each move let the contacts
// be noticed.
TEST(ObstacleDetectorCount, CountsWallsOnItsLayersOnlyWhileDetecting) {
    engine::Engine engine;
    engine::Layers::SetName(11, "StaticObst");
    engine::physics::Install(engine).SetGravity(Vec2(0, 0));
    auto& probe = GameObject::Create("Detector");
    auto& body = probe.AddComponent<engine::physics::Rigidbody2D>();
    body.GravityScale = 0;
    auto& trigger = probe.AddComponent<engine::physics::CircleCollider2D>();
    trigger.IsTrigger = true;
    // The object is already live, so the shape is rebuilt after its trigger flag changes.
    trigger.Rebuild();
    auto& detector = probe.AddComponent<game::ObstacleDetector>();
    detector.LayersToDetect = engine::LayerMask(1u << 11);
    const auto wall = [](const char* name, int layer, float x) {
        auto& w = GameObject::Create(name);
        w.SetLayer(layer);
        w.GetTransform().SetPosition(Vec3(x, 0, 0));
        w.AddComponent<engine::physics::BoxCollider2D>();
    };
    wall("Wall", 11, 3);
    wall("Other", 0, 6);
    // Turned on before the probe moves, because only a wall entered while detecting is counted.
    game::ObstacleDetector::Detecting(true);
    probe.GetTransform().SetPosition(Vec3(3, 0, 0));
    engine.RunFrames(2);
    EXPECT_TRUE(game::ObstacleDetector::IsOnObstacle());
    probe.GetTransform().SetPosition(Vec3(6, 0, 0));  // only the wall of another layer
    engine.RunFrames(2);
    EXPECT_FALSE(game::ObstacleDetector::IsOnObstacle());
    // Turned off while the probe is clear of the counted layer, so the count is 0 and the next
    // entry must leave it there.
    game::ObstacleDetector::Detecting(false);
    probe.GetTransform().SetPosition(Vec3(3, 0, 0));
    engine.RunFrames(2);
    EXPECT_EQ(detector.Count, 0) << "not counting";
    // Deactivating gives up the static instance, and the static query must then answer false
    // instead of reaching through a null reference.
    probe.SetActive(false);
    EXPECT_FALSE(game::ObstacleDetector::IsOnObstacle());
    EXPECT_EQ(game::ObstacleDetector::_CI.Get(), nullptr);
}

// A body around the ball (at (0, -1)) at `offset`, with linear drag 1 so the push is the power.
engine::physics::Rigidbody2D& BodyAt(const char* name, Vec2 offset, int layer = 0) {
    auto& g = GameObject::Create(name);
    g.SetLayer(layer);
    // The offset is from the ball's centre, so its length is the distance the explosion works
    // with: (0.8, 0) puts the body at (0.8, -1), 0.8 away. The place is set before the body is
    // added.
    g.GetTransform().SetPosition(Vec3(Vec2(0, -1) + offset, 0));
    auto& rb = g.AddComponent<engine::physics::Rigidbody2D>();
    rb.GravityScale = 0;
    rb.LinearDrag = 1;
    auto& shape = g.AddComponent<engine::physics::CircleCollider2D>();
    shape.Radius = 0.05f;
    shape.Rebuild();
    return rb;
}

struct Bang : ::testing::Test {
    BallLevel level;
    Bang() { level.rtb->BangLayers = engine::LayerMask(~(1u << 8)); /* not the ball itself */ }
    // Runs frames until `rb` moves; returns the scaled time since `t0` when it did.
    double ArrivalOf(engine::physics::Rigidbody2D& rb, double t0) {
        // Gives up after 60 frames with -1, which no real arrival can equal. Speed is looked at
        // only after a frame has run, so a body already moving is reported one frame later than it
        // started.
        for (int i = 0; i < 60; ++i) {
            level.engine.Frame();
            if (glm::length(rb.Velocity()) > 0) return engine::Time::TimeSinceStart() - t0;
        }
        return -1;
    }
};

// The wave takes 0.23 s to cover the range of 0.85, so a body at 0.425 is reached after 0.23 *
// 0.425 / 0.85 = 0.115 s. Power falls from 100 at 0.085 to 25 at 0.85: there t = (0.85 - 0.425) /
// 0.765 = 5/9, which gives about 66.7. The body at 0.95 is beyond the range.
TEST_F(Bang, TheWaveReachesNearerBodiesFirstAndPushesThemHarder) {
    auto& far = BodyAt("Far", Vec2(0.8f, 0));
    auto& mid = BodyAt("Mid", Vec2(0, 0.425f));
    auto& out = BodyAt("Out", Vec2(0, -0.95f));
    level.engine.Frame();
    const double t0 = engine::Time::TimeSinceStart();
    level.rtb->Bang();
    EXPECT_TRUE(RollTheBall::IsBanging());
    EXPECT_TRUE(ActiveChild(level.ball, "ParticleBang"));
    const double mid_at = ArrivalOf(mid, t0);
    // 0.115 s after the start, within a frame (the wait checks once per frame).
    EXPECT_GE(mid_at, 0.115 - 1e-6);
    EXPECT_LT(mid_at, 0.115 + 1.0 / 45);
    EXPECT_NEAR(glm::length(mid.Velocity()), 25 + 75 * 5.0f / 9, 1e-3f) << "t = 5/9 gives 66.7";
    // The body is straight above the ball, so a push along the line between them has no sideways
    // part.
    EXPECT_NEAR(mid.Velocity().x, 0, 1e-4f);
    EXPECT_GT(mid.Velocity().y, 0) << "away from the ball";
    EXPECT_EQ(glm::length(far.Velocity()), 0) << "the farther body is reached later";
    const double far_at = ArrivalOf(far, t0);
    EXPECT_GE(far_at, 0.23 * 0.8 / 0.85 - 1e-6);
    // Close to the edge of the range, t is about 0.065 and the power about 29.9.
    const float far_power = 25 + 75 * (0.85f - 0.8f) / (0.85f - 0.085f);
    EXPECT_NEAR(glm::length(far.Velocity()), far_power, 1e-2f);
    // Enough further frames for the explosion to end, so the body out of range has had its chance
    // to move before it is checked.
    level.engine.RunFrames(20);
    EXPECT_EQ(glm::length(out.Velocity()), 0) << "out of range";
    EXPECT_FALSE(RollTheBall::IsBanging());
    EXPECT_FALSE(ActiveChild(level.ball, "ParticleBang"));
}

// Both bodies are 0.3 from the ball, well within the range, so distance can't be why they stay
// still. The push scales with drag, and a drag of 0 leaves nothing of it.
TEST_F(Bang, TheExplosionLastsAtLeastItsDurationAndSparesKinematicAndDragFreeBodies) {
    auto& kinematic = BodyAt("Kinematic", Vec2(0.3f, 0));
    kinematic.SetBodyType(engine::physics::RigidbodyType2D::Kinematic);
    auto& free = BodyAt("DragFree", Vec2(-0.3f, 0));
    free.SetLinearDrag(0);
    free.LinearDrag = 0;
    level.engine.Frame();
    const double t0 = engine::Time::TimeSinceStart();
    level.rtb->Bang();
    while (RollTheBall::IsBanging()) level.engine.Frame();
    // The wave reaches the edge of its range after 0.23 s, so the 0.45 s is a separate minimum and
    // not the time of the last arrival. The wait is checked once a frame, hence up to a frame
    // more.
    EXPECT_GE(engine::Time::TimeSinceStart() - t0, 0.45 - 1e-6);
    EXPECT_LT(engine::Time::TimeSinceStart() - t0, 0.45 + 1.0 / 45);
    EXPECT_EQ(glm::length(kinematic.Velocity()), 0);
    EXPECT_EQ(glm::length(free.Velocity()), 0);
}

TEST_F(Bang, BodiesAtTheSameDistanceAreBothReachedWithinAFrame) {
    auto& a = BodyAt("A", Vec2(0.5f, 0));
    auto& b = BodyAt("B", Vec2(-0.5f, 0));
    level.engine.Frame();
    const double t0 = engine::Time::TimeSinceStart();
    level.rtb->Bang();
    const double first = ArrivalOf(a, t0);
    // If both bodies were pushed in the same frame, this call still runs one more before it looks.
    // The two times then differ by a frame, which the tolerance below allows.
    const double second = ArrivalOf(b, t0);
    ASSERT_GT(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_LE(std::abs(second - first), 1.0 / 45 + 1e-6);
    EXPECT_GT(glm::length(a.Velocity()), 0);
    EXPECT_GT(glm::length(b.Velocity()), 0);
}

TEST_F(Bang, MagnetBoxesAndSpringsOnTheHitPlayerLayerBreakInsteadOfFlying) {
    GameObject& box_body = magnettest::MagnetBoxBody(level.engine, {.at = Vec3(0.5f, -1, 0)});
    game::MagnetBox& box = magnettest::Grip(box_body);
    // The grip has to meet the ball and weld itself to it before there is a joint to break.
    level.engine.RunFrames(2);
    ASSERT_TRUE(box.IsInUse());
    // Taken before the bang, so the later check shows that the joint itself is gone and not merely
    // that the box has dropped its reference.
    const engine::Ref<engine::physics::FixedJoint2D> weld = box.fj.Get();
    auto& spring_body = BodyAt("Spring", Vec2(0, -0.45f), 13);
    // The spring shares layer 13 with the plain body below, so its component is what makes it
    // break instead of being pushed.
    auto& spring = spring_body.Owner().AddComponent<game::UvSpring>();
    auto& plain = BodyAt("Plain", Vec2(-0.4f, 0), 13);
    level.rtb->Bang();
    level.engine.RunFrames(25);
    EXPECT_FALSE(box.IsInUse()) << "the grip let go of the ball";
    EXPECT_FALSE(weld);
    EXPECT_GT(glm::length(box_body.GetComponent<engine::physics::Rigidbody2D>()->Velocity()), 0)
        << "the box's body itself (on another layer) is thrown";
    EXPECT_TRUE(spring.BreakItNow);
    EXPECT_EQ(glm::length(spring_body.Velocity()), 0);
    EXPECT_GT(glm::length(plain.Velocity()), 0) << "neither box nor spring: pushed like any body";
}

TEST_F(Bang, BreakingMagnetsReleasesTheBallFromNearbyMagnetBoxesThatHoldIt) {
    using magnettest::Grip;
    using magnettest::MagnetBoxBody;
    game::MagnetBox& box = Grip(MagnetBoxBody(level.engine, {.at = Vec3(0.5f, -1, 0)}));
    // Its body within reach, its grip not touching the ball.
    game::MagnetBox& idle = Grip(
        MagnetBoxBody(level.engine, {.at = Vec3(-0.65f, -1, 0), .name = "IdleMagnet", .grip_radius = 0.2f}));
    // Holds the ball just as the box does and is about 0.63 away, so its name is what keeps it
    // from being released.
    game::MagnetBox& crate =
        Grip(MagnetBoxBody(level.engine, {.at = Vec3(-0.3f, -0.45f, 0), .name = "Crate"}));
    level.engine.RunFrames(2);
    ASSERT_TRUE(box.IsInUse() && crate.IsInUse());
    ASSERT_FALSE(idle.IsInUse());

    // With only the second flag, boxes holding the ball let go and their break force drops to 750,
    // but they may grab again. The idle box is near as well and keeps 2000, since it holds
    // nothing.
    level.rtb->BreakMagnets(false, true);
    EXPECT_FALSE(box.IsInUse());
    EXPECT_EQ(box.BreakForce, 750);
    EXPECT_TRUE(crate.IsInUse()) << "not named as a magnet";
    EXPECT_EQ(idle.BreakForce, 2000);
    // The ball still inside, the box grabs again with the lowered force.
    for (int i = 0; i < 10 && !box.IsInUse(); ++i) level.engine.Frame();
    ASSERT_TRUE(box.IsInUse());
    // The lowered force must reach the joint made by the new grip, not just the box's own field.
    EXPECT_EQ(box.fj->BreakForce, 750);

    // With only the first flag the box is disabled as well as released. The ten frames that follow
    // are as many as the regrab above was allowed, so a new grip would have shown.
    level.rtb->BreakMagnets(true, false);
    EXPECT_FALSE(box.IsInUse());
    EXPECT_FALSE(box.CanExecute);
    level.engine.RunFrames(10);
    EXPECT_FALSE(box.IsInUse()) << "it grabs no more";
}

}  // namespace
