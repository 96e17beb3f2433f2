// Teleporters and belts on the ball test level: the shrink, jump and grow with the magnet held,
// the arrival gate disarmed, a box's hold let go at the jump, and belts that carry wood, push the ball and
// scroll.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/time.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/joint2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/renderers.hpp"
#include "game/elements/convey_belt.hpp"
#include "game/elements/teleporter.hpp"
#include "tests/game/ball/ball_level_fixture.hpp"
#include "tests/game/elements/magnet_box_builder.hpp"

namespace {

using balltest::BallLevel;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using game::RollTheBall;

struct Movers : ::testing::Test {
    BallLevel level;

    GameObject& Adopt(std::unique_ptr<GameObject> object) {
        return level.engine.AdoptRoot(std::move(object));
    }

    // A trigger box at `at`, `size` across.
    static std::unique_ptr<GameObject> TriggerBox(const char* name, Vec3 at, Vec2 size) {
        auto object = GameObject::CreateDetached(name);
        object->GetTransform().SetPosition(at);
        auto& box = object->AddComponent<engine::physics::BoxCollider2D>();
        box.Size = size;
        box.IsTrigger = true;
        return object;
    }

    // Gate A around the ball (offset 0.1 to its right), gate B far up and left.
    std::pair<game::Teleporter*, game::Teleporter*> Gates(bool arrival_is_a_gate = true) {
        auto b = TriggerBox("GateB", Vec3(-1, 2.5f, 0), {0.6f, 0.6f});
        game::Teleporter* gate_b = arrival_is_a_gate ? &b->AddComponent<game::Teleporter>() : nullptr;
        GameObject& b_object = Adopt(std::move(b));
        auto a = TriggerBox("GateA", Vec3(0.1f, -1, 0), {0.6f, 0.6f});
        auto& gate_a = a->AddComponent<game::Teleporter>();
        gate_a.Destination = &b_object;
        Adopt(std::move(a));
        return {&gate_a, gate_b};
    }

    Vec3 BallScale() const { return level.ball->GetTransform().LocalScale(); }
};

TEST_F(Movers, TheBallShrinksJumpsKeepingItsOffsetAndGrowsBackWithTheMagnetHeld) {
    auto [a, b] = Gates();
    level.engine.Frame();  // the ball is found in gate A
    EXPECT_TRUE(RollTheBall::LockMovement.Value());
    EXPECT_LT(BallScale().x, 1.0f);

    // About 0.4 s of shrinking, then the jump: offset (-0.1, 0) from the arrival gate's centre.
    for (int i = 0; i < 40 && !b->JustTeleported; ++i) level.engine.Frame();
    ASSERT_TRUE(b->JustTeleported);
    EXPECT_NEAR(BallScale().x, 0.68f, 0.02f);
    level.engine.Frame();
    EXPECT_NEAR(level.BallPos().x, -1.1f, 0.01f);
    EXPECT_NEAR(level.BallPos().y, 2.5f, 0.01f);

    // Growing back; then the magnet is free and the ball rests in gate B, which ignores it.
    level.engine.RunFrames(30);
    EXPECT_EQ(BallScale(), Vec3(1, 1, 1));
    EXPECT_EQ(RollTheBall::LockMovement.count, 0);
    EXPECT_NEAR(level.BallPos().y, 2.5f, 0.01f);
    EXPECT_FALSE(a->JustTeleported);
}

TEST_F(Movers, ADestinationWithoutAGateSendsNothing) {
    Gates(false);
    level.engine.RunFrames(40);
    EXPECT_NEAR(level.BallPos().y, -1, 1e-4f);
    EXPECT_FALSE(RollTheBall::LockMovement.Value());
    EXPECT_EQ(BallScale(), Vec3(1, 1, 1));
}

TEST(Teleporters, AGateLeadingToItselfOrTwoLeadingToEachOtherSendTheBallOnceAndSettle) {
    for (bool to_itself : {true, false}) {
        SCOPED_TRACE(to_itself ? "to itself" : "to each other");
        BallLevel fresh;
        auto a = Movers::TriggerBox("GateA", Vec3(0, -1, 0), {0.6f, 0.6f});
        auto& gate_a = a->AddComponent<game::Teleporter>();
        GameObject& a_object = fresh.engine.AdoptRoot(std::move(a));
        game::Teleporter* gate_b = nullptr;
        if (to_itself) {
            gate_a.Destination = &a_object;
        } else {
            auto b = Movers::TriggerBox("GateB", Vec3(-1, 2.5f, 0), {0.6f, 0.6f});
            gate_b = &b->AddComponent<game::Teleporter>();
            gate_b->Destination = &a_object;
            gate_a.Destination = &fresh.engine.AdoptRoot(std::move(b));
        }
        fresh.engine.RunFrames(120);
        // One trip, then the arrival gate holds the ball and the magnet is free again.
        EXPECT_EQ(RollTheBall::LockMovement.count, 0);
        EXPECT_EQ(fresh.ball->GetTransform().LocalScale(), Vec3(1, 1, 1));
        EXPECT_NEAR(fresh.BallPos().y, to_itself ? -1.0f : 2.5f, 0.01f);
        EXPECT_TRUE(to_itself ? gate_a.JustTeleported : gate_b->JustTeleported);
    }
}

TEST_F(Movers, AGateSwitchedOffHalfWayGivesTheMagnetBack) {
    auto [a, b] = Gates();
    level.engine.RunFrames(3);
    ASSERT_TRUE(RollTheBall::LockMovement.Value());
    a->Owner().SetActive(false);
    EXPECT_EQ(RollTheBall::LockMovement.count, 0);
    (void)b;
}

TEST_F(Movers, ABallHeldByABoxIsLetGoWhenItJumpsAndNotCaughtAgainAsItLeaves) {
    // A box whose weld would not break: held on, it would pull the ball back from gate B.
    GameObject& box_body = magnettest::MagnetBoxBody(level.engine);
    game::MagnetBox& box = magnettest::Grip(box_body);
    box.BreakForce = 1e9f;
    auto [a, b] = Gates();
    level.engine.Frame();
    ASSERT_TRUE(box.IsInUse());
    for (int i = 0; i < 40 && !b->JustTeleported; ++i) level.engine.Frame();
    ASSERT_TRUE(b->JustTeleported);
    EXPECT_FALSE(box.IsInUse()) << "let go at the jump";

    // The ball stays at gate B, the box where it was; leaving the grip, the ball is not
    // grabbed again, and the magnet gets its speed back.
    level.engine.RunFrames(40);
    EXPECT_NEAR(level.BallPos().x, -1.1f, 0.01f);
    EXPECT_NEAR(level.BallPos().y, 2.5f, 0.01f);
    EXPECT_NEAR(box_body.GetTransform().Position().y, -1, 0.01f);
    EXPECT_FALSE(box.IsInUse());
    EXPECT_TRUE(box_body.GetComponents<engine::physics::FixedJoint2D>().empty());
    EXPECT_FLOAT_EQ(RollTheBall::RollSpeedFactor, 1.0f);
    EXPECT_EQ(game::MagnetBox::RollSpeedChanged.count, 0);

    // Back at the box the ball is caught as before.
    level.body->MovePosition(Vec2(0.05f, -1));
    level.ball->GetTransform().SetPosition(Vec3(0.05f, -1, 0));
    level.engine.RunFrames(3);
    EXPECT_TRUE(box.IsInUse());
    (void)a;
}

struct Belt : Movers {
    game::ConveyBelt* belt = nullptr;
    engine::SpriteRenderer* surface = nullptr;

    // A belt under the ball, running toward -x at Speed 5 (2 units/s).
    Belt() {
        auto object = TriggerBox("Belt", Vec3(0, -1, 0), {6, 1});
        surface = &object->AddComponent<engine::SpriteRenderer>();
        belt = &object->AddComponent<game::ConveyBelt>();
        belt->render = surface;
        belt->Speed = 5;
        Adopt(std::move(object));
    }

    GameObject& Wood(Vec3 at) {
        auto wood = GameObject::CreateDetached("Wood");
        wood->SetTag("MovableWood");
        wood->GetTransform().SetPosition(at);
        wood->AddComponent<engine::physics::Rigidbody2D>().GravityScale = 0;
        wood->AddComponent<engine::physics::BoxCollider2D>().Size = {0.3f, 0.3f};
        return Adopt(std::move(wood));
    }
};

TEST_F(Belt, CarriesWoodAndPushesTheBallAlongItsNegativeXAxis) {
    EXPECT_NEAR(belt->AddVelocity.x, -2.0f, 1e-5f);
    GameObject& wood = Wood(Vec3(2, -1, 0));
    level.engine.RunFrames(10);
    EXPECT_EQ(belt->count, 1);
    EXPECT_TRUE(belt->IsGoalBallOnRail);
    EXPECT_LT(wood.GetTransform().Position().x, 1.7f);
    EXPECT_LT(level.BallPos().x, -0.1f);
    // The scroll moved the surface's own material, not the shared one.
    EXPECT_GT(surface->DrawnMaterial().TextureOffset.x, 0.0f);
    EXPECT_EQ(surface->SharedMaterial().TextureOffset.x, 0.0f);
}

TEST_F(Belt, ABallRidingItIntoAGateStillJumps) {
    // Gate A lies on the belt: the push of the frame of the jump must not take the ball back.
    auto [a, b] = Gates();
    for (int i = 0; i < 40 && !b->JustTeleported; ++i) level.engine.Frame();
    ASSERT_TRUE(b->JustTeleported);
    level.engine.RunFrames(2);
    EXPECT_NEAR(level.BallPos().y, 2.5f, 0.01f);
    EXPECT_LT(level.BallPos().x, -0.5f);
    (void)a;
}

TEST_F(Belt, WithPassWallOnTheBallIsNotPushedButWoodStillIs) {
    RollTheBall::PassObstacles = true;
    GameObject& wood = Wood(Vec3(2, -1, 0));
    level.engine.RunFrames(10);
    EXPECT_NEAR(level.BallPos().x, 0, 1e-4f);
    EXPECT_LT(wood.GetTransform().Position().x, 1.7f);
}

TEST_F(Belt, DestroyedWoodIsDroppedAndTheRestStillRides) {
    GameObject& first = Wood(Vec3(2, -1, 0));
    GameObject& second = Wood(Vec3(-2, -1, 0));
    level.engine.RunFrames(2);
    ASSERT_EQ(belt->transs.size(), 2u);
    engine::Destroy(&first);
    const float x = second.GetTransform().Position().x;
    level.engine.RunFrames(5);
    EXPECT_EQ(belt->transs.size(), 1u);
    EXPECT_LT(second.GetTransform().Position().x, x);
}

TEST_F(Belt, AtSpeedZeroItHoldsStill) {
    belt->Speed = 0;
    belt->Awake();
    GameObject& wood = Wood(Vec3(2, -1, 0));
    level.engine.RunFrames(10);
    EXPECT_EQ(belt->count, 1);
    EXPECT_NEAR(wood.GetTransform().Position().x, 2, 1e-5f);
    EXPECT_NEAR(level.BallPos().x, 0, 1e-5f);
}

TEST_F(Belt, ReversedItCarriesTheOtherWayAndTwiceAsBefore) {
    GameObject& wood = Wood(Vec3(2, -1, 0));
    level.engine.RunFrames(2);
    belt->ChangeDirection();
    float x = wood.GetTransform().Position().x;
    level.engine.RunFrames(5);
    EXPECT_GT(wood.GetTransform().Position().x, x);
    belt->ChangeDirection();
    x = wood.GetTransform().Position().x;
    level.engine.RunFrames(5);
    EXPECT_LT(wood.GetTransform().Position().x, x);
    // Stopped, nothing moves (after the step that takes the last move handed over).
    belt->ToggleStopStart();
    level.engine.Frame();
    x = wood.GetTransform().Position().x;
    level.engine.RunFrames(5);
    EXPECT_NEAR(wood.GetTransform().Position().x, x, 1e-4f);
}

}  // namespace
