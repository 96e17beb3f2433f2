// Magnets on the ball test level: boxes that grab the ball and slow the magnet once however many
// hold it, grab again after a break unless an explosion runs, keep off a body that is welded
// already and let go under pass-wall; big magnets that pull harder near their centre, stay out
// of reach beyond their range and, as black holes, take the ball; traps that switch off.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/physics/joint2d.hpp"
#include "engine/render/renderers.hpp"
#include "engine/sceneio/scene_file.hpp"
#include "game/elements/magnets.hpp"
#include "tests/game/ball/ball_level_fixture.hpp"
#include "tests/game/elements/magnet_box_builder.hpp"

namespace {

using balltest::BallLevel;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::physics::FixedJoint2D;
using game::MagnetBox;
using game::RollTheBall;
using magnettest::BoxSetup;
using magnettest::Grip;
using magnettest::MagnetBoxBody;

// Global because the handler below is a plain function, which cannot carry a test's own state.
std::vector<int> g_hole_endings;
void RecordHoleEnding(std::int16_t state) {
    g_hole_endings.push_back(state);
}

// Runs frames until `done` holds, at most `limit` of them; returns the scaled seconds it took,
// or -1 when it never did.
template <class F>
double SecondsUntil(engine::Engine& engine, F done, int limit = 45) {
    // The condition is looked at only after a frame has run, so one that already holds still costs
    // a frame. Success gives a positive time and failure a negative one, which is why callers
    // compare with 0: above it for "it happened", below it for "it never did within the limit".
    const double t0 = engine::Time::TimeSinceStart();
    for (int i = 0; i < limit; ++i) {
        engine.Frame();
        if (done()) return engine::Time::TimeSinceStart() - t0;
    }
    return -1;
}

struct MagnetBoxes : ::testing::Test {
    BallLevel level;
    // Counts every fixed joint on the body, whoever put it there, so a pin added by a test counts
    // as well as a box's weld.
    std::size_t WeldsOn(const GameObject& body) const { return body.GetComponents<FixedJoint2D>().size(); }
};

TEST_F(MagnetBoxes, TheBallTouchingAGripIsWeldedToTheBoxAndTheMagnetSlows) {
    GameObject& body = MagnetBoxBody(level.engine);
    MagnetBox& box = Grip(body);
    // Two frames are enough for the touch to be noticed and the weld made; the assert guards the
    // use of the joint below.
    level.engine.RunFrames(2);
    ASSERT_TRUE(box.IsInUse());
    FixedJoint2D* joint = box.fj.Get();
    EXPECT_EQ(&joint->Owner(), &body) << "the weld sits on the box's body";
    EXPECT_EQ(joint->ConnectedBody.Get(), level.body);
    EXPECT_TRUE(joint->EnableCollision);
    EXPECT_EQ(joint->BreakForce, 2000);
    EXPECT_EQ(joint->Frequency, 1000000);
    EXPECT_TRUE(joint->IsMade());
    EXPECT_FLOAT_EQ(RollTheBall::RollSpeedFactor, 0.4f);

    // The magnet closes in at 0.4 of its rate: a fraction dt x 4 x 0.4 of the way per frame.
    const Vec3 start = level.MagnetPos();
    level.DragTo(Vec3(0, 1, 0));
    const float dt = engine::Time::DeltaTime();
    // The expected move is that of a single frame. Starting at y 0 with a dt of 0.02, it would be
    // 0.02 x 4 x 0.4 x 1 = 0.032.
    EXPECT_NEAR(level.MagnetPos().y - start.y, dt * 4 * 0.4f * (1 - start.y), 1e-5f);

    // Held, the ball drags the box along.
    const float box_x = body.GetTransform().Position().x;
    level.DragTo(Vec3(-2, 0, 0));
    level.engine.RunFrames(10);
    EXPECT_LT(body.GetTransform().Position().x, box_x - 0.1f);
    EXPECT_TRUE(box.IsInUse());
}

TEST_F(MagnetBoxes, TwoBoxesHoldingSlowTheMagnetOnceAndTheLastToLetGoGivesTheSpeedBack) {
    // The two boxes stand at x 0.5 and -0.5, so the ball between them touches both grips.
    MagnetBox& right = Grip(MagnetBoxBody(level.engine, {.at = Vec3(0.5f, -1, 0), .name = "RightMagnet"}));
    MagnetBox& left = Grip(MagnetBoxBody(level.engine, {.at = Vec3(-0.5f, -1, 0), .name = "LeftMagnet"}));
    level.engine.RunFrames(2);
    ASSERT_TRUE(right.IsInUse() && left.IsInUse());
    // Slowing once per box would multiply the factor twice: 0.4 x 0.4 = 0.16.
    EXPECT_FLOAT_EQ(RollTheBall::RollSpeedFactor, 0.4f) << "not 0.16";
    // The count goes up for each holding box while the factor is applied once. That is how the
    // boxes know when the last of them has let go.
    EXPECT_EQ(MagnetBox::RollSpeedChanged.count, 2);

    right.BreakNow();
    EXPECT_FALSE(right.IsInUse()) << "released at once";
    right.DontMagnetAnyMore();  // or it grabs the ball again, still inside
    level.engine.RunFrames(6);  // past a speed check (0.075 s)
    EXPECT_FLOAT_EQ(RollTheBall::RollSpeedFactor, 0.4f) << "the other box still holds";
    // This box has given up its own share of the slowing, though the shared factor stays down for
    // the other.
    EXPECT_FALSE(right.RollSpeedChangedByMe);

    left.BreakNow();
    left.DontMagnetAnyMore();
    // The weld goes at once, but the speed comes back only at a later check, so the test waits for
    // it. 0.5 merely lies between the slowed 0.4 and the full 1.
    EXPECT_GT(SecondsUntil(level.engine, [] { return RollTheBall::RollSpeedFactor > 0.5f; }), 0);
    EXPECT_FLOAT_EQ(RollTheBall::RollSpeedFactor, 1.0f);
    EXPECT_EQ(MagnetBox::RollSpeedChanged.count, 0);
}

TEST_F(MagnetBoxes, AJointThatBreaksWithTheBallInsideGrabsAgainAtTheNextStayCheckUnlessAnExplosionRuns) {
    // The grip is twice the usual 0.45, so that the yank breaks the weld without carrying the ball
    // out. The ball then never enters anew, and only a stay check can grab it.
    GameObject& body = MagnetBoxBody(level.engine, {.grip_radius = 0.9f});
    MagnetBox& box = Grip(body);
    level.engine.RunFrames(2);
    ASSERT_TRUE(box.IsInUse());
    // Far below the 2000 a box starts with, so that a drag is enough to break the weld.
    box.ChangeBreakForce(50);
    EXPECT_EQ(box.fj->BreakForce, 50) << "the live joint too";

    // A yank of the ball pulls the weld over its force.
    const engine::Ref<FixedJoint2D> first = box.fj.Get();
    level.DragTo(Vec3(0, -1, 0));
    level.rtb->OnPress(false);
    level.engine.Frame();
    ASSERT_FALSE(box.IsInUse());
    // A Ref turns false once its component is gone, where a plain pointer would be left dangling.
    EXPECT_FALSE(first) << "a broken joint's component goes";
    const float regrab = static_cast<float>(SecondsUntil(level.engine, [&] { return box.IsInUse(); }));
    EXPECT_GT(regrab, 0);
    // In the worst case a whole interval passes before the next stay check, plus two fixed steps
    // of slack. With an interval of 0.1 and a step of 0.02 the limit would be 0.14.
    EXPECT_LE(regrab, box.IntervalCd + 2 * engine::Time::FixedDeltaTime());
    // The new weld has the changed force too: ChangeBreakForce sets what later joints get, besides
    // the live one.
    EXPECT_EQ(box.fj->BreakForce, 50);

    // During an explosion the box does not grab on its stay checks.
    box.BreakNow();
    level.rtb->isBanging = true;
    // Below 0 means that ten frames went by without a grab. The same ten frames are enough once
    // the flag is cleared, so the flag alone kept the box off.
    EXPECT_LT(SecondsUntil(
                  level.engine, [&] { return box.IsInUse(); }, 10),
              0);
    level.rtb->isBanging = false;
    EXPECT_GT(SecondsUntil(
                  level.engine, [&] { return box.IsInUse(); }, 10),
              0);
    // The box has grabbed three times by now, and each earlier weld was removed, so they do not
    // pile up on the body.
    EXPECT_EQ(WeldsOn(body), 1u);
}

TEST_F(MagnetBoxes, OfTwoGripsOnOneBodyTouchedTogetherOnlyTheFirstGrabsOnEntering) {
    // The second sees the weld the first put on the body. (Stay checks do not look there: none
    // run here.)
    GameObject& twin = MagnetBoxBody(level.engine, {.grips = 2});
    // An interval of 1000 seconds puts the stay checks far beyond the two frames run here. Both
    // grips sit at the same place with the same radius, so the ball enters them together.
    Grip(twin, 0).IntervalCd = Grip(twin, 1).IntervalCd = 1000;
    level.engine.RunFrames(2);
    EXPECT_EQ(WeldsOn(twin), 1u);
    // Exactly one holds. Which one depends on the order the touches are handled in, so the test
    // does not name it.
    EXPECT_NE(Grip(twin, 0).IsInUse(), Grip(twin, 1).IsInUse());
}

TEST_F(MagnetBoxes, ABoxWeldedToTheWorldLetsTheBallInAndOut) {
    BoxSetup setup;
    setup.grip_radius = 0.6f;
    GameObject& body = MagnetBoxBody(level.engine, setup);
    // With no connected body the joint holds the box to the world. It is also the weld the grip
    // finds on its body when the ball enters.
    body.AddComponent<FixedJoint2D>();  // pinned where it stands
    MagnetBox& box = Grip(body);
    box.IntervalCd = 1000;  // no stay checks: only entering and leaving are tried
    level.engine.RunFrames(2);
    EXPECT_FALSE(box.IsInUse());
    // Each drag moves the magnet only a fraction of the way, so it takes many to bring the ball
    // out.
    for (int i = 0; i < 20; ++i) level.DragTo(Vec3(-2, 0, 0));
    // The grip reaches from its centre at 0.5 down to 0.5 - 0.6 = -0.1, so a ball centre left of
    // -1 is well clear of it.
    ASSERT_LT(level.BallPos().x, -1.0f) << "the ball left the grip";
    EXPECT_FALSE(box.IsInUse());
    // The one weld is the pin itself: the ball's entering added none, and its leaving did not take
    // the pin away.
    EXPECT_EQ(WeldsOn(body), 1u);
    EXPECT_FLOAT_EQ(RollTheBall::RollSpeedFactor, 1.0f);
}

TEST_F(MagnetBoxes, PassWallReleasesTheBallAtOnceAndNoBoxGrabsWhileItIsOn) {
    MagnetBox& box = Grip(MagnetBoxBody(level.engine));
    level.engine.RunFrames(2);
    ASSERT_TRUE(box.IsInUse());
    // The same call switches the ability on and off, and its result tells which: 1 for on, -1 for
    // off.
    ASSERT_EQ(level.rtb->TogglePassObstacles(1, nullptr, false), 1);
    EXPECT_FALSE(box.IsInUse());
    EXPECT_FALSE(box.CanExecute);
    // The ball is free to touch the grip all this while, so stay checks would grab it if
    // CanExecute were still set.
    level.engine.RunFrames(10);
    EXPECT_FALSE(box.IsInUse());
    EXPECT_FLOAT_EQ(RollTheBall::RollSpeedFactor, 1.0f) << "the speed comes back";

    ASSERT_EQ(level.rtb->TogglePassObstacles(1, nullptr, false), -1);
    EXPECT_TRUE(box.CanExecute);
    // No new entering is needed: once allowed again, the box takes the ball within ten frames.
    EXPECT_GT(SecondsUntil(
                  level.engine, [&] { return box.IsInUse(); }, 10),
              0);
}

TEST_F(MagnetBoxes, ABoxToldToStopGrabbingIsGivenBackByTheNextAbilityChange) {
    MagnetBox& box = Grip(MagnetBoxBody(level.engine));
    // Called before the first frame, so the box never gets its first grab.
    box.DontMagnetAnyMore();
    level.engine.RunFrames(10);
    EXPECT_FALSE(box.IsInUse());
    // The mode itself does not matter here. Any lasting ban must not rest on DontMagnetAnyMore
    // alone, since a change of ability like this one sets CanExecute again.
    level.rtb->ChangeBallSpeed(game::StaticValues::BallSpeedMode::Normal);
    EXPECT_TRUE(box.CanExecute);
    EXPECT_GT(SecondsUntil(
                  level.engine, [&] { return box.IsInUse(); }, 10),
              0);
}

TEST(MagnetLoad, ElementsMissingWhatTheyNeedAreRefusedAtLoad) {
    // Each scene lacks one thing: a grip without a parent, a parent without a body, a big magnet
    // without its centre. The second string is the word the error has to contain.
    const struct {
        const char* scene;
        const char* names;
    } cases[] = {
        {R"({"format": 1, "objects": [{"name": "Grip", "components": [{"type": "MagnetBox"}]}]})", "parent"},
        {R"({"format": 1, "objects": [{"name": "Crate", "children": [
            {"name": "Grip", "components": [{"type": "MagnetBox"}]}]}]})",
         "Rigidbody2D"},
        {R"({"format": 1, "objects": [{"name": "Hole", "components": [{"type": "BigMagnet"}]}]})",
         "PullerPosition"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names);
        engine::Engine engine;
        engine::SceneContents contents;
        std::string error;
        EXPECT_FALSE(engine::ReadSceneText(c.scene, "Bad.json", contents, &error));
        // The error has to give both the file and what is missing, so that a broken level can be
        // traced from the message alone.
        EXPECT_NE(error.find("Bad.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.names), std::string::npos) << error;
    }
    engine::Engine engine;
    engine::SceneContents contents;
    std::string error;
    // The counterpart of the second case: the same crate with a body loads, so it is the missing
    // body that gets the other refused.
    EXPECT_TRUE(engine::ReadSceneText(R"({"format": 1, "objects": [{"name": "Crate",
        "components": [{"type": "Rigidbody2D"}],
        "children": [{"name": "Grip", "components": [{"type": "MagnetBox", "BreakForce": 900}]}]}]})",
                                      "Good.json", contents, &error))
        << error;
}

// ---- big magnets ------------------------------------------------------------------------------

// The ball test level with big magnets around the ball.
struct BigMagnetLevel {
    BallLevel level;
    BigMagnetLevel() {
        // The record outlives each test, so endings left by an earlier level are dropped before
        // this one listens.
        g_hole_endings.clear();
        RollTheBall::GameJustEnded.Add(&RecordHoleEnding);
    }

    // A big magnet whose centre is `offset` from the ball, with its stream and range marker.
    game::BigMagnet& Magnet(Vec2 offset, bool black_hole = false, float max_distance = 6.5f) {
        // Built detached and adopted last, so the magnet has its settings and references before it
        // joins the engine. The references stay good after the moves, since moving the owning
        // pointer does not move the object.
        auto hole = GameObject::CreateDetached("Hole");
        hole->GetTransform().SetPosition(Vec3(level.BallPos() + offset, 0));
        auto stream = GameObject::CreateDetached("Stream");
        auto& stream_ps = stream->AddComponent<engine::ParticleSystem>();
        auto range = GameObject::CreateDetached("Range");
        auto& range_ps = range->AddComponent<engine::ParticleSystem>();
        auto& magnet = hole->AddComponent<game::BigMagnet>();
        magnet.ItsBlackHole = black_hole;
        magnet.MaxDistance = max_distance;
        magnet.ParticlePuller = &stream_ps;
        magnet.ParticleRadius = &range_ps;
        magnet.PullerPosition = hole.get();
        // The stream has to be attached first: StreamShown looks for it as child 0.
        hole->AttachChild(std::move(stream));
        hole->AttachChild(std::move(range));
        level.engine.AdoptRoot(std::move(hole));
        return magnet;
    }
    bool StreamShown(const game::BigMagnet& m) const { return m.Owner().Child(0)->ActiveSelf(); }
};

TEST(BigMagnets, TheBallIsPulledTowardTheCentreHarderTheCloserItIs) {
    // Each distance on its own level, the magnet up the y axis from the ball.
    const float distances[] = {1.0f, 3.0f, 6.0f};
    // Starts huge so that the first distance passes. It holds the way covered in ten frames, which
    // ranks the pulls as a speed would, since the frames and their step are the same for each
    // distance.
    float last_speed = 1e9f;
    for (const float d : distances) {
        SCOPED_TRACE(d);
        BigMagnetLevel fresh;
        game::BigMagnet& m = fresh.Magnet(Vec2(0, d));
        // The first frames are left out of the measurement, so that the start of the pull does not
        // count.
        fresh.level.engine.RunFrames(5);
        const Vec2 before = fresh.level.BallPos();
        const int frames = 10;
        fresh.level.engine.RunFrames(frames);
        const Vec2 moved = fresh.level.BallPos() - before;
        const float dt = engine::Time::DeltaTime();
        const float mid = d - moved.y / 2;  // the strength is taken over the way covered
        // The strength falls with the square of the distance over the range of 6.5. At 1 it is 0.6
        // - 0.55 x 0.024 = 0.587, at 3 about 0.483 and at 6 about 0.131; times 1.2 it gives units
        // per second. The check allows 2 percent, because the strength changes along the way.
        const float strength = 0.6f - 0.55f * (mid / 6.5f) * (mid / 6.5f);
        EXPECT_NEAR(moved.x, 0, 1e-5f);
        EXPECT_NEAR(moved.y, frames * 1.2f * strength * dt, 0.02f * frames * 1.2f * strength * dt);
        EXPECT_LT(moved.y, last_speed) << "nearer pulls harder";
        last_speed = moved.y;
        EXPECT_TRUE(fresh.StreamShown(m));
        // Here the distance is the one at the end, not midway, as the emission follows the ball's
        // current place. At a distance of 1 the multiplier is about 4.89, at 6 about 1.17.
        const float e = (d - moved.y) / 6.5f * ((d - moved.y) / 6.5f);
        EXPECT_NEAR(m.PSEM->EmissionRateMultiplier, 5 - 4.5f * e, 0.05f);
    }
}

TEST(BigMagnets, OutOfRangeOrAtTheCentreOfAPlainMagnetNothingHappens) {
    // The two magnets out of reach are black holes, so a missed range check would show as a dead
    // ball too. The plain one sits 0.2 away, as near as the black hole that takes the ball in the
    // next test.
    const struct {
        Vec2 offset;
        float max_distance;
        bool black_hole;
    } cases[] = {
        {{0, 7}, 6.5f, true},      // beyond the range
        {{0, 0.2f}, 6.5f, false},  // at the centre of a plain magnet
        {{0, 3}, 0, true},         // a magnet of no range
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset.y);
        BigMagnetLevel fresh;
        game::BigMagnet& m = fresh.Magnet(c.offset, c.black_hole, c.max_distance);
        const Vec2 before = fresh.level.BallPos();
        fresh.level.engine.RunFrames(20);
        // Compared exactly: out of reach means no pull at all, not a faint one.
        EXPECT_EQ(fresh.level.BallPos(), before);
        EXPECT_FALSE(fresh.StreamShown(m));
        EXPECT_FALSE(m.PullerEnabled);
        EXPECT_FALSE(fresh.level.rtb->Died);
        EXPECT_TRUE(g_hole_endings.empty());
    }
}

TEST(BigMagnets, ABlackHoleTakesTheBallAtItsCentre) {
    BigMagnetLevel fresh;
    BallLevel& level = fresh.level;
    game::BigMagnet& hole = fresh.Magnet(Vec2(0.2f, 0), true);
    level.engine.RunFrames(2);
    EXPECT_TRUE(level.rtb->Died);
    // Comparing the whole list checks the value passed on and also that there was just one ending.
    EXPECT_EQ(g_hole_endings, std::vector<int>{10});
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(level.ball->GetComponent<engine::SpriteRenderer>()->Color, (engine::ColorRGBA{1, 0, 0, 1}));
    // Time for the shrinking to play out, and for a second ending to show if one were sent while
    // the ball stays in the hole.
    level.engine.RunFrames(80);
    EXPECT_NEAR(level.ball->GetTransform().LocalScale().x, 0.23f, 0.02f) << "shrunk into the hole";
    EXPECT_EQ(g_hole_endings.size(), 1u) << "told once";
    (void)hole;
}

TEST(BigMagnets, TheRangeMarkerIsSizedToTheRange) {
    BigMagnetLevel fresh;
    // Both magnets stand 9 away with a range of 3, so neither touches the ball. No frame is run:
    // the markers have their size as soon as the magnets are adopted.
    game::BigMagnet& hole = fresh.Magnet(Vec2(0, 9), true, 3);
    game::BigMagnet& plain = fresh.Magnet(Vec2(0, -9), false, 3);
    EXPECT_EQ(hole.PSShape->ShapeRadius, 3);
    // A black hole's marker takes the range as its radius. A plain magnet's is scaled instead to
    // the full width, 2 x 3 = 6, and keeps a radius of 0.
    EXPECT_EQ(plain.PSShape->GetTransform().LocalScale(), Vec3(6, 6, 6));
    EXPECT_EQ(plain.PSShape->ShapeRadius, 0);
}

// ---- magnet traps -----------------------------------------------------------------------------

TEST(MagnetTraps, SwitchingOffDarkensTheTrapStopsItsLineAndTakesItsBoxesAway) {
    engine::Engine engine;
    auto trap = GameObject::CreateDetached("Trap");
    trap->AddComponent<engine::SpriteRenderer>().Color = engine::ColorRGBA{0.2f, 0.6f, 1, 1};
    auto& switch_off = trap->AddComponent<game::MagnetTrap>();
    trap->AddComponent<engine::physics::BoxCollider2D>();  // the trap's own: kept
    // Makes a child with or without a trigger box, the box being what marks it for switching off.
    // Attaching hands over ownership, and the reference returned is what the checks use later.
    const auto child = [](GameObject& parent, const char* name, bool box, bool active = true) -> GameObject& {
        auto g = GameObject::CreateDetached(name);
        if (box) g->AddComponent<engine::physics::BoxCollider2D>().IsTrigger = true;
        g->SetActive(active);
        return parent.AttachChild(std::move(g));
    };
    GameObject& arc = child(*trap, "Arc", false);
    auto& line = arc.AddComponent<engine::LineRenderer>();
    GameObject& zone = child(*trap, "Zone", true);
    // Nested a level deeper and asleep from the start; it must not be woken by the switching.
    GameObject& sleeping = child(zone, "Sleeping", true, false);
    GameObject& deco = child(*trap, "Deco", false);
    // It has a box like the zone, so only its name, the same as the trap's, can spare it.
    GameObject& namesake = child(*trap, "Trap", true);
    GameObject& root = engine.AdoptRoot(std::move(trap));

    // Takes effect within the call: no frame is run before the checks.
    switch_off.Deactivetrap();
    EXPECT_EQ(root.GetComponent<engine::SpriteRenderer>()->Color, (engine::ColorRGBA{0, 0, 0, 1}));
    EXPECT_FALSE(line.Enabled());
    EXPECT_FALSE(zone.ActiveSelf());
    EXPECT_FALSE(sleeping.ActiveSelf());
    EXPECT_TRUE(deco.ActiveSelf());
    EXPECT_TRUE(namesake.ActiveSelf()) << "named as the trap";
    // The trap has a box of its own, yet switching off must not take the trap itself away.
    EXPECT_TRUE(root.ActiveSelf());
}

}  // namespace
