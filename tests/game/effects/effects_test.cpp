// The effects: particle streams fitted to and pulled onto their targets, the event gate of the
// particle hooks, rotators, texture scrolling and tiling, and electric arcs of lines and
// particles.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/renderers.hpp"
#include "game/ball/roll_the_ball.hpp"
#include "game/effects/electric_arcs.hpp"
#include "game/effects/particle_hooks.hpp"
#include "game/effects/particle_reach.hpp"
#include "game/effects/rotators.hpp"
#include "game/effects/uv_scroll.hpp"
#include "tests/support/log_capture.hpp"

namespace effects_test {

using engine::GameObject;
using engine::ParticleSystem;
using engine::Vec2;
using engine::Vec3;
using game::OnParticlesDiesCollides;
using game::SetParticleLife;

// A world with a goal ball known to the ball controller, as the effects find it in a level.
struct World {
    engine::Engine engine;
    GameObject* ball = nullptr;

    World() {
        ball = &GameObject::Create("Ball");
        ball->AddComponent<engine::physics::CircleCollider2D>().Radius = 0.3f;
        // The controller is built detached so that it knows its ball before it wakes on adoption.
        auto magnet = GameObject::CreateDetached("Magnet");
        magnet->AddComponent<game::RollTheBall>().ActualBall = ball;
        engine.AdoptRoot(std::move(magnet));
    }
    // A particle system that makes nothing by itself; Emit(1) from an action list counts runs.
    ParticleSystem& Tally(const char* name) {
        auto& p = GameObject::Create(name).AddComponent<ParticleSystem>();
        // With no emission of its own and particles that live 1000 s, ParticleCount stays equal to
        // the number of Emit(1) calls a test's lists have made.
        p.EmissionRate = 0;
        p.StartLifetime = 1000;
        return p;
    }
};

void CountInto(engine::ActionList& list, ParticleSystem& tally) {
    // ASSERT_TRUE returns from this helper alone, so after a failed binding the calling test runs
    // on, already marked as failed.
    ASSERT_TRUE(list.Add(tally, "Emit", {engine::Value(1)}));
}

// --- particle reach ---------------------------------------------------------------------------

struct Stream {
    World w;
    GameObject* target = nullptr;
    ParticleSystem* ps = nullptr;
    SetParticleLife* life = nullptr;

    // An emitter 6 units from its target with lifetime 1 s and start speed 3, not yet awake.
    explicit Stream(void (*setup)(SetParticleLife&) = nullptr) {
        target = &GameObject::Create("Target");
        target->GetTransform().SetPosition({6, 0, 0});
        auto emitter = GameObject::CreateDetached("Stream");
        ps = &emitter->AddComponent<ParticleSystem>();
        ps->StartLifetime = 1;
        ps->StartSpeed = 3;
        life = &emitter->AddComponent<SetParticleLife>();
        life->Target = target;
        // Runs before the adoption below, so the settings are in force when SetParticleLife wakes
        // and fits its values. The plain function pointer takes lambdas without captures.
        if (setup) setup(*life);
        w.engine.AdoptRoot(std::move(emitter));
    }
};

// The reach is speed times lifetime and has to equal the 6 units to the target. One value is
// changed to make it so: a lifetime of 6 / 3 = 2 s, a speed of 6 / 1 = 6, or a z scale of 6 / (3 *
// 1) = 2.
TEST(SetParticleLife, FitsTheLifetimeOrTheSpeedToTheTargetsDistance) {
    Stream lifetime;
    EXPECT_FLOAT_EQ(lifetime.ps->StartLifetime, 2.0f);
    EXPECT_FLOAT_EQ(lifetime.life->PartLifetime, 2.0f);
    Stream speed([](SetParticleLife& l) { l.UseSpeed = true; });
    EXPECT_FLOAT_EQ(speed.ps->StartSpeed, 6.0f);
    Stream scale([](SetParticleLife& l) { l.UseScale = true; });
    EXPECT_FLOAT_EQ(scale.ps->GetTransform().LocalScale().z, 2.0f) << "3 units/s for 1 s, stretched to 6";
    Stream both([](SetParticleLife& l) { l.UseScale = l.UseSpeed = true; });
    EXPECT_FLOAT_EQ(both.ps->StartLifetime, 1.0f);
    EXPECT_FLOAT_EQ(both.ps->StartSpeed, 3.0f);
    // Following a moving target every frame.
    Stream follow([](SetParticleLife& l) { l.ContinueOnUpdate = true; });
    follow.target->GetTransform().SetPosition({9, 0, 0});
    // With ContinueOnUpdate the fit is repeated each frame, so one frame is enough: 9 / 3 = 3 s.
    follow.w.engine.RunFrames(1);
    EXPECT_FLOAT_EQ(follow.ps->StartLifetime, 3.0f);
    // No speed to cover the distance: said, and nothing fitted.
    testsupport::LogCapture log;
    Stream still([](SetParticleLife& l) { l.GetSpeedJustOnce = false; });
    // Set after the first fit, which gave 2 s. GetSpeedJustOnce is off so that UpdateLife reads
    // the speed anew and meets the 0; the 2 s must survive it.
    still.ps->StartSpeed = 0;
    still.life->UpdateLife();
    EXPECT_FLOAT_EQ(still.ps->StartLifetime, 2.0f);
    EXPECT_TRUE(log.Contains("cannot fit its reach"));
}

TEST(SetParticleLife, TakesTheParticlesOverLateInTheStreamAndRestoresNoiseAndRotatorNextTime) {
    Stream s([](SetParticleLife& l) { l.AttractByTarget = true; });
    s.ps->NoiseEnabled = true;
    auto& rotator = s.ps->Owner().AddComponent<game::RotateParticle>();
    // Made after the take-over's creation: give it a fresh one that sees both.
    s.ps->Owner().SetActive(false);
    s.life->Awake();
    s.ps->Owner().SetActive(true);
    // These two flags remember what the take-over switches off, and so what the next activation
    // may switch on again. The rest of the test needs both.
    ASSERT_TRUE(s.life->NoiseWasEnable && s.life->RotateParticleWasEnabel);
    std::vector<engine::particles::Particle> seen;
    int frame = 0;
    // Noise going off marks the take-over. The limit of 200 frames, about 4.4 s, keeps a take-over
    // that never comes from hanging the test.
    for (; frame < 200 && s.ps->NoiseEnabled; ++frame) s.w.engine.Frame();
    // 0.8 * 2 s = 1.6 s is 72 frames; the tolerance of 0.03 s leaves room for one frame of 0.022
    // s.
    EXPECT_NEAR(static_cast<float>(frame) / 45.0f, 1.6f, 0.03f) << "at 0.8 of the 2 s stream";
    EXPECT_FALSE(rotator.Enabled());
    s.ps->GetParticles(seen);
    ASSERT_FALSE(seen.empty());
    // Particle positions are in the system's own space, so ToWorld brings them to the target's.
    const float before = glm::length(s.ps->ToWorld(seen[0].position) - Vec2(6, 0));
    s.w.engine.RunFrames(3);
    s.ps->GetParticles(seen);
    EXPECT_LT(glm::length(s.ps->ToWorld(seen[0].position) - Vec2(6, 0)), before) << "pulled onto the target";
    s.ps->Owner().SetActive(false);
    s.ps->Owner().SetActive(true);
    EXPECT_TRUE(s.ps->NoiseEnabled);
    EXPECT_TRUE(rotator.Enabled());
}

TEST(SetParticleLife, ATakeOverWithNothingLeftSwitchesOffAndACurvedSpeedAimsAtNothing) {
    Stream s([](SetParticleLife& l) {
        l.AttractByTarget = true;
        // The take-over now comes at 0.1 * 2 s = 0.2 s, inside the ten frames run below.
        l.PercentLifeAttractive = 0.1f;
    });
    // Clearing the particles and stopping the emission leaves the take-over with nothing to pull,
    // and then the object switches itself off.
    s.ps->Clear();
    s.ps->EmissionEnabled = false;
    s.w.engine.RunFrames(10);  // 0.22 s, well before the 2 s lifetime
    EXPECT_FALSE(s.ps->Owner().ActiveSelf());

    testsupport::LogCapture log;
    Stream curve([](SetParticleLife& l) { l.justAttract = true; });
    curve.ps->StartSpeedMode = ParticleSystem::SpeedMode::Curve;
    // A curve has no single speed to return, so the result is 0 and the mode is logged.
    EXPECT_EQ(curve.life->GetSpeedOfMainParticle(), 0.0f);
    EXPECT_TRUE(log.Contains("31092ujdans0hd particle speed mode is not constant or RandomConstant: Curve"));
}

// --- the event gate of the particle hooks --------------------------------------------------------

struct Hooks {
    World w;
    ParticleSystem* tally_collides = nullptr;
    ParticleSystem* tally_dies = nullptr;
    ParticleSystem* tally_either = nullptr;
    ParticleSystem* ps = nullptr;
    OnParticlesDiesCollides* hooks = nullptr;
    GameObject* rock = nullptr;  // on the hooks' layer 19

    explicit Hooks(void (*setup)(OnParticlesDiesCollides&) = nullptr) {
        // One tally per list shows which of the three ran; the either list should run along with
        // both of the others.
        tally_collides = &w.Tally("Collides");
        tally_dies = &w.Tally("Dies");
        tally_either = &w.Tally("Either");
        rock = &GameObject::Create("Rock");
        rock->SetLayer(19);
        auto effect = GameObject::CreateDetached("Effect");
        ps = &effect->AddComponent<ParticleSystem>();
        hooks = &effect->AddComponent<OnParticlesDiesCollides>();
        CountInto(hooks->OnParticleCollides, *tally_collides);
        CountInto(hooks->OnParticleDies, *tally_dies);
        CountInto(hooks->OnParticleDiesOrCollides, *tally_either);
        if (setup) setup(*hooks);
        w.engine.AdoptRoot(std::move(effect));
    }
    // Calls the handler directly instead of simulating a collision, so a test decides the exact
    // frame of an event.
    void Hit() { hooks->OnParticleCollision(*ps, *rock); }
};

TEST(ParticleHooks, WithTheDefaultsOnlyTheFirstEventOfAnActivationIsReported) {
    Hooks h;
    h.Hit();
    h.Hit();
    h.w.engine.RunFrames(2);
    h.Hit();
    h.ps->Owner().SetActive(false);  // the end: the gate is closed
    EXPECT_EQ(h.tally_collides->ParticleCount, 1);
    EXPECT_EQ(h.tally_either->ParticleCount, 1);
    EXPECT_EQ(h.tally_dies->ParticleCount, 0);
    h.ps->Owner().SetActive(true);
    // No hit comes before this end, so it takes the activation's one event and counts as a death.
    h.ps->Owner().SetActive(false);
    EXPECT_EQ(h.tally_dies->ParticleCount, 1) << "a new activation opens the gate again";
    EXPECT_EQ(h.tally_either->ParticleCount, 2);
}

// An event passes if fewer than 3 have passed in this activation and 0.5 s have gone by since the
// last one. A passed event runs its list twice, so the tally goes 2, 4, 6.
TEST(ParticleHooks, TheGateCountsAndSpacesEventsAndRunsEachListItsLoopCount) {
    Hooks h([](OnParticlesDiesCollides& o) {
        o.MaxCountEventDetect = 3;
        o.CdBetweenEventDetect = 0.5f;
        o.LoopMethosCount = 2;
    });
    h.w.engine.RunFrames(23);  // the first event too waits half a second from the activation
    for (int i = 0; i < 3; ++i) h.Hit();
    EXPECT_EQ(h.tally_collides->ParticleCount, 2) << "one event in a frame, its list run twice";
    h.w.engine.RunFrames(20);  // 0.44 s
    h.Hit();
    EXPECT_EQ(h.tally_collides->ParticleCount, 2);
    // 20 + 3 frames make 0.511 s since the counted hit. The hit refused at 0.44 s did not restart
    // the wait.
    h.w.engine.RunFrames(3);  // past half a second
    h.Hit();
    EXPECT_EQ(h.tally_collides->ParticleCount, 4);
    h.w.engine.RunFrames(30);
    h.Hit();
    h.w.engine.RunFrames(30);
    // The spacing is met, 30 / 45 = 0.67 s, so it is the limit of 3 that refuses this hit.
    h.Hit();
    EXPECT_EQ(h.tally_collides->ParticleCount, 6) << "three events an activation";
}

TEST(ParticleHooks, OffTheLayerNothingIsReportedAndTheEndsLookAroundWhenAsked) {
    Hooks h;
    GameObject& stranger = GameObject::Create("Stranger");
    h.hooks->OnParticleCollision(*h.ps, stranger);
    EXPECT_EQ(h.tally_collides->ParticleCount, 0);

    Hooks near([](OnParticlesDiesCollides& o) { o.ManualCheckOnDie = true; });
    auto& wall = near.rock->AddComponent<engine::physics::BoxCollider2D>();
    wall.Size = {1, 1};
    // A box of size 1 centred at 0.5 reaches from x = 0 to x = 1, so its edge lies at the effect's
    // own position, the origin.
    near.rock->GetTransform().SetPosition({0.5f, 0, 0});
    near.w.engine.RunFrames(1);
    near.ps->Owner().SetActive(false);
    EXPECT_EQ(near.tally_collides->ParticleCount, 1) << "the end found the rock: a collision";
    EXPECT_EQ(near.tally_either->ParticleCount, 1);
    EXPECT_EQ(near.tally_dies->ParticleCount, 0) << "and the one event of the activation is spent";
}

TEST(ParticleHooks, TriggerCollidersAreTheBallAndTheFirstFourOthersOnce) {
    World w;
    auto& tally = w.Tally("Tally");
    auto effect = GameObject::CreateDetached("Effect");
    auto& ps = effect->AddComponent<ParticleSystem>();
    auto& hooks = effect->AddComponent<OnParticlesDiesCollides>();
    CountInto(hooks.DoOnParticleTrigger, tally);
    hooks.SetTriggerTransforms = true;
    // Six zones are offered, and the ball takes one of the five places, so Zone4 and Zone5 are
    // left out.
    for (int i = 0; i < 6; ++i) {
        GameObject& g = GameObject::Create("Zone" + std::to_string(i));
        g.AddComponent<engine::physics::BoxCollider2D>().IsTrigger = true;
        hooks.TriggerTransforms.emplace_back(&g);
    }
    w.engine.AdoptRoot(std::move(effect));
    ASSERT_EQ(ps.TriggerColliders.size(), 5u);
    EXPECT_EQ(&ps.TriggerColliders[0]->Owner(), w.ball);
    EXPECT_EQ(ps.TriggerColliders[4]->Owner().Name(), "Zone3");
    // Removing an entry makes a second registration visible: it would bring the count above 4.
    ps.TriggerColliders.pop_back();
    ps.Owner().SetActive(false);
    ps.Owner().SetActive(true);
    EXPECT_EQ(ps.TriggerColliders.size(), 4u) << "registered once for the component's life";
}

// --- rotators -----------------------------------------------------------------------------------

TEST(RotateParticle, SwingsAroundADegreeAFrameAndTurnsAShapeOrItsObject) {
    // Two rates with the same result show that the size of Speed does not set the pace around a
    // centre: it is one degree a frame, so 90 frames give 90 degrees.
    for (const float rate : {90.0f, 10.0f}) {
        World w;
        GameObject& centre = GameObject::Create("Centre");
        auto arm = GameObject::CreateDetached("Arm");
        arm->GetTransform().SetPosition({2, 0, 0});
        auto& r = arm->AddComponent<game::RotateParticle>();
        r.Speed = {0, 0, rate};
        r.RotateAround = &centre;
        r.ResetToDefault = true;
        GameObject& moved = w.engine.AdoptRoot(std::move(arm));
        w.engine.RunFrames(90);
        const Vec3 at = moved.GetTransform().Position();
        EXPECT_NEAR(std::atan2(at.y, at.x) * 57.29578f, 90.0f, 0.05f) << "90 frames, 90 degrees, at " << rate;
        moved.SetActive(false);
        EXPECT_NEAR(moved.GetTransform().EulerAngles().z, 90.0f, 0.05f) << "nothing restored around another";
    }
    // A shape to turn only when there is a particle system with one.
    World w;
    auto plain = GameObject::CreateDetached("Plain");
    auto& r = plain->AddComponent<game::RotateParticle>();
    r.UseParticleShape = true;
    r.ResetToDefault = true;
    r.Speed = {0, 0, 45};
    GameObject& g = w.engine.AdoptRoot(std::move(plain));
    // There is no particle system here, so the flag was dropped on waking and the object itself
    // turns, 45 degrees in 45 frames or 1 s.
    EXPECT_FALSE(r.UseParticleShape);
    w.engine.RunFrames(45);
    EXPECT_NEAR(g.GetTransform().EulerAngles().z, 45.0f, 0.1f);
    g.SetActive(false);
    EXPECT_NEAR(g.GetTransform().EulerAngles().z, 0.0f, 1e-3f) << "put back as it was";

    auto sparks = GameObject::CreateDetached("Sparks");
    auto& ps = sparks->AddComponent<ParticleSystem>();
    auto& turner = sparks->AddComponent<game::RotateParticle>();
    turner.UseParticleShape = true;
    turner.Speed = {0, 0, 45};
    w.engine.AdoptRoot(std::move(sparks));
    w.engine.RunFrames(45);
    // With a particle system present the shape takes the turn and the object stays at 0.
    EXPECT_NEAR(ps.ShapeRotation.z, 45.0f, 0.1f);
    EXPECT_NEAR(ps.GetTransform().EulerAngles().z, 0.0f, 1e-3f);
}

// An angle in degrees within (-180, 180].
float Wrapped(float degrees) {
    while (degrees > 180) degrees -= 360;
    while (degrees <= -180) degrees += 360;
    // For example 278 becomes -82, and -180 becomes 180, so a heading has one spelling.
    return degrees;
}

TEST(RotateParticleBySpeed, FacesAwayFromTheMotionAndIgnoresSmallTurnsAndRest) {
    World w;
    // Without gravity the velocity set in heading stays the same over its five frames.
    engine::physics::Install(w.engine).SetGravity({0, 0});
    GameObject& body = GameObject::Create("Body");
    auto& rb = body.AddComponent<engine::physics::Rigidbody2D>();
    body.AddComponent<engine::physics::CircleCollider2D>();
    GameObject& trail = GameObject::Create("Trail");
    trail.SetParent(&body, false);
    trail.AddComponent<game::RotateParticleBySpeed>();
    const auto heading = [&](float degrees) {
        const float a = degrees / 57.29578f;
        rb.SetVelocity(Vec2(std::cos(a), std::sin(a)) * 2.0f);
        w.engine.RunFrames(5);  // more than 0.05 s: a check has run
        return Wrapped(trail.GetTransform().EulerAngles().z);
    };
    // The result is the heading less 180 degrees. A heading of 0 may land on either side of the
    // wrap, at 179.9 or -179.9, hence the absolute value.
    EXPECT_NEAR(std::abs(heading(0)), 180.0f, 0.5f);
    EXPECT_NEAR(heading(90), -90.0f, 0.5f);
    EXPECT_NEAR(heading(95), -90.0f, 0.5f) << "5 degrees: unchanged";
    // The turn is measured from the last heading acted on, 90, and not from the ignored 95, from
    // which 98 would be a mere 3 degrees.
    EXPECT_NEAR(heading(98), -82.0f, 0.5f) << "8 degrees: turned";
    // The speed is about 0.07 here. Its direction, 45 degrees, would give -135 if it counted.
    rb.SetVelocity({0.05f, 0.05f});
    w.engine.RunFrames(5);
    EXPECT_NEAR(Wrapped(trail.GetTransform().EulerAngles().z), -82.0f, 0.5f) << "at rest: as it was";
}

// --- texture scrolling and tiling -------------------------------------------------------------

TEST(UvLaser, ScrollsTheSharedMaterialWrapsAndPutsItBack) {
    World w;
    const auto beam = [&](const char* name) -> GameObject& {
        auto g = GameObject::CreateDetached(name);
        g->AddComponent<engine::LineRenderer>().MaterialName = "Beam";
        g->AddComponent<game::UvLaser>();
        return w.engine.AdoptRoot(std::move(g));
    };
    GameObject& first = beam("First");
    GameObject& second = beam("Second");
    EXPECT_TRUE(first.GetComponent<game::UvLaser>()->ContWithMe);
    EXPECT_FALSE(second.GetComponent<game::UvLaser>()->ContWithMe) << "one drives the shared material";
    engine::Material& m = engine::MaterialLibrary::Of(w.engine).Get("Beam");
    w.engine.RunFrames(225);  // 5 s
    // -0.5 in 5 s is a scroll of 0.1 a second.
    EXPECT_NEAR(m.TextureOffset.x, -0.5f, 1e-3f);
    float lowest = 0;
    // 240 more frames add 5.33 s, so the offset passes -1 at 10 s and stands near -0.03 at the
    // end.
    for (int i = 0; i < 240; ++i) {
        w.engine.Frame();
        lowest = std::min(lowest, m.TextureOffset.x);
    }
    EXPECT_GE(lowest, -1.0f) << "it jumps up by one as it passes -1";
    EXPECT_GT(m.TextureOffset.x, -0.2f);
    const float held = m.TextureOffset.x;
    engine::Time::SetTimeScale(0);
    w.engine.RunFrames(20);
    EXPECT_EQ(m.TextureOffset.x, held);
    first.SetActive(false);
    EXPECT_EQ(m.TextureOffset, Vec2(0, 0)) << "back where it started";
    EXPECT_FALSE(second.GetComponent<game::UvLaser>()->ContWithMe) << "an idle one does not take over";
}

TEST(SetUv, TilesTheTextureWithTheWorldSize) {
    World w;
    auto g = GameObject::CreateDetached("Strip");
    // No frame runs before the checks, so the tiling is set on adoption, and the scale has to be
    // in place before it.
    g->GetTransform().SetLocalScale({3, 0.5f, 1});
    auto& sprite = g->AddComponent<engine::SpriteRenderer>();
    g->AddComponent<game::SetUv>();
    w.engine.AdoptRoot(std::move(g));
    EXPECT_EQ(sprite.DrawnMaterial().TextureScale, Vec2(3, 0.5f));
    EXPECT_EQ(sprite.SharedMaterial().TextureScale, Vec2(1, 1)) << "its own copy, not every sprite's";
}

// --- electric arcs ------------------------------------------------------------------------------

TEST(MyLinePainterV2, DrawsThreeToSixOfSixLinesFromItselfToTheBall) {
    World w;
    w.ball->GetTransform().SetPosition({4, 2, 0});
    auto g = GameObject::CreateDetached("Arc");
    g->AddComponent<game::MyLinePainterV2>();
    GameObject& arc = w.engine.AdoptRoot(std::move(g));
    const auto& painter = *arc.GetComponent<game::MyLinePainterV2>();
    ASSERT_EQ(painter.LinesList.size(), 6u);
    std::set<int> shown, nodes;
    for (int frame = 0; frame < 60; ++frame) {
        w.engine.Frame();
        int visible = 0;
        for (const auto& line : painter.LinesList) {
            const engine::LineRenderer& lr = *line.LR.Get();
            if (!lr.Enabled()) continue;
            ++visible;
            nodes.insert(lr.PositionCount());
            EXPECT_EQ(lr.GetPosition(0), Vec3(0, 0, 0));
            EXPECT_EQ(lr.GetPosition(lr.PositionCount() - 1), Vec3(4, 2, 0));
        }
        shown.insert(visible);
    }
    // A std::set is sorted, so its first element is the smallest count seen and its last the
    // largest.
    EXPECT_GE(*shown.begin(), 3);
    EXPECT_LE(*shown.rbegin(), 6);
    EXPECT_GE(*nodes.begin(), 5);
    EXPECT_LE(*nodes.rbegin(), 8);
    EXPECT_GT(nodes.size(), 1u) << "node counts vary";
}

TEST(MyLinePainterV2, KeepsItsPointsWhenTheEndsMeetAndDrawsCornersBelowTheirTop) {
    World w;
    w.ball->GetTransform().SetPosition({3, 0, 0});
    auto g = GameObject::CreateDetached("Arc");
    auto& p = g->AddComponent<game::MyLinePainterV2>();
    // The upper limit is exclusive: 1 to 3 gives corners of 1 and 2.
    p.MinCornerVertices = 1;
    p.MaxCornerVertices = 3;
    p.MinLinesCount = p.MaxLinesCount = 2;
    w.engine.AdoptRoot(std::move(g));
    std::set<int> corners;
    for (int i = 0; i < 60; ++i) {
        w.engine.Frame();
        for (const auto& line : p.LinesList) corners.insert(line.CornerVertices);
    }
    EXPECT_EQ(corners, (std::set<int>{1, 2}));
    // A copy and not a reference, since the comparison needs the points from before the ball
    // moved.
    const std::vector<Vec3> before = p.LinesList[0].LR->Positions;
    w.ball->GetTransform().SetPosition({0.01f, 0, 0});
    // The ball is now 0.01 from the arc. That is too short a way to draw, so thirty frames must
    // leave the points as they were.
    w.engine.RunFrames(30);
    EXPECT_EQ(p.LinesList[0].LR->Positions, before);
}

TEST(ElectricParticle, LinesTheParticlesUpBetweenItsEnds) {
    struct Case {
        int live;
        bool repeat;
        bool placed;
    };
    // Two particles are just the ends, and seven put five between them. One particle cannot span
    // both ends and is left alone, as are particles that come later when RepeatTillDisabled is
    // off.
    for (const Case c :
         {Case{2, true, true}, Case{7, true, true}, Case{1, true, false}, Case{5, false, false}}) {
        SCOPED_TRACE(c.live);
        World w;
        GameObject& a = GameObject::Create("A");
        GameObject& b = GameObject::Create("B");
        b.GetTransform().SetPosition({6, 0, 0});
        auto g = GameObject::CreateDetached("Arc");
        auto& ps = g->AddComponent<ParticleSystem>();
        // No emission, no speed and a long life hold the particles still, and the shape radius of
        // 5 scatters them, so a change of position is the arc's doing.
        ps.EmissionRate = 0;
        ps.StartSpeed = 0;
        ps.StartLifetime = 100;
        ps.ShapeRadius = 5;
        auto& e = g->AddComponent<game::ElectricParticle>();
        e.Start = &a;
        e.End = &b;
        e.Offset = {0.5f, 0.5f, 0};
        e.RepeatTillDisabled = c.repeat;
        w.engine.AdoptRoot(std::move(g));
        ps.Emit(c.live);
        std::vector<engine::particles::Particle> before;
        ps.GetParticles(before);
        w.engine.RunFrames(20);
        std::vector<engine::particles::Particle> after;
        ps.GetParticles(after);
        ASSERT_EQ(after.size(), before.size());
        if (!c.placed) {
            EXPECT_EQ(after.front().position, before.front().position);
            continue;
        }
        EXPECT_EQ(after.front().position, Vec2(0, 0));
        EXPECT_EQ(after.back().position, Vec2(6, 0)) << "the ends without jitter";
        for (std::size_t i = 1; i + 1 < after.size(); ++i) {
            // The places are evenly spaced: with 7 particles the gap is 6 / 6 = 1, so particle 3
            // belongs at x = 3, give or take the Offset of 0.5. With 2 particles the loop has
            // nothing to do.
            const float on = 6.0f * static_cast<float>(i) / static_cast<float>(after.size() - 1);
            EXPECT_NEAR(after[i].position.x, on, 0.5f + 1e-4f);
            EXPECT_LE(std::abs(after[i].position.y), 0.5f + 1e-4f);
        }
    }
}

}  // namespace effects_test
