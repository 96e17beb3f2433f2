// Traps and pickups on the ball test level: the laser's beam stopped by its first hit, deaths
// reported once, the goal ball known by tag and layer together, stars taken once and shrunk away.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/collider2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/renderers.hpp"
#include "engine/ui/widgets.hpp"
#include "game/elements/traps.hpp"
#include "tests/game/ball/ball_level_fixture.hpp"

namespace {

using balltest::BallLevel;
using engine::GameObject;
using engine::Vec3;
using game::RollTheBall;

constexpr std::uint32_t kBallGoalMask = 1u << 8;
constexpr int kWallLayer = 11;

std::vector<int> g_endings;
void RecordEnding(std::int16_t state) {
    g_endings.push_back(state);
}

struct Traps : ::testing::Test {
    BallLevel level;
    Traps() {
        g_endings.clear();
        RollTheBall::GameJustEnded.Add(&RecordEnding);
    }

    // Objects are built detached and then put in the world, as a scene file's are, so that
    // their colliders are made with the settings given here.
    GameObject& Adopt(std::unique_ptr<GameObject> object) {
        return level.engine.AdoptRoot(std::move(object));
    }

    // A static box on the wall layer.
    GameObject& Wall(Vec3 at, engine::Vec2 size) {
        auto wall = GameObject::CreateDetached("Wall");
        wall->SetLayer(kWallLayer);
        wall->GetTransform().SetPosition(at);
        wall->AddComponent<engine::physics::Rigidbody2D>().BodyType =
            engine::physics::RigidbodyType2D::Static;
        wall->AddComponent<engine::physics::BoxCollider2D>().Size = size;
        return Adopt(std::move(wall));
    }

    // A trigger circle at `at` carrying a star.
    game::StarPickUp& Star(Vec3 at) {
        auto object = GameObject::CreateDetached("Star");
        object->GetTransform().SetPosition(at);
        object->AddComponent<engine::physics::CircleCollider2D>().IsTrigger = true;
        auto& star = object->AddComponent<game::StarPickUp>();
        star.LayerBallGoal = engine::LayerMask(kBallGoalMask);
        Adopt(std::move(object));
        return star;
    }

    // A laser whose fire point sits at `at` and shoots toward -x (rotated by `degrees` about z).
    game::LaserTrap& Laser(Vec3 at, float degrees = 0) {
        auto& trap = GameObject::Create("Laser");
        trap.AddComponent<engine::ui::TweenRotation>();
        auto& fire = GameObject::Create("FirePoint");
        fire.SetParent(&trap);
        fire.GetTransform().SetPosition(at);
        fire.GetTransform().SetEulerAngles(Vec3(0, 0, degrees));
        fire.AddComponent<engine::LineRenderer>();
        auto& laser = trap.AddComponent<game::LaserTrap>();
        laser.FireGO = &fire;
        laser.Targets = engine::LayerMask(kBallGoalMask | (1u << kWallLayer));
        laser.Awake();  // the fire point was set after the component woke
        return laser;
    }
};

TEST_F(Traps, TheBeamKillsTheBallInItsPathAndTellsItOnce) {
    auto& laser = Laser(Vec3(3, -1, 0));
    level.engine.Frame();
    ASSERT_TRUE(laser.RC.Collider);
    EXPECT_NEAR(laser.LR->GetPosition(1).x, 0.2f, 0.01f);  // the ball's edge
    EXPECT_EQ(g_endings, std::vector<int>{10});
    EXPECT_TRUE(level.rtb->Died);
    // The trap keeps firing at the dead ball, but the death is told once.
    level.engine.Frame();
    EXPECT_EQ(g_endings.size(), 1u);
}

TEST_F(Traps, AWallInBetweenSavesTheBall) {
    Wall(Vec3(1.5f, -1, 0), {0.2f, 2});
    auto& laser = Laser(Vec3(3, -1, 0));
    level.engine.Frame();
    EXPECT_NEAR(laser.LR->GetPosition(1).x, 1.6f, 0.01f);
    EXPECT_NEAR(laser.LR->GetPosition(0).x, 3.0f, 1e-5f);
    EXPECT_TRUE(g_endings.empty());
}

TEST_F(Traps, ABallBeyondTheBeamsReachIsSafeAndTheBeamIsTenUnitsLong) {
    // Pointing straight down (the fire point turned 90 degrees: -x becomes -y) from above the
    // ball, 11 units away.
    auto& laser = Laser(Vec3(0, 10, 0.5f), 90);
    level.engine.Frame();
    EXPECT_FALSE(laser.RC.Collider);
    const Vec3 end = laser.LR->GetPosition(1);
    EXPECT_NEAR(end.x, 0, 1e-4f);
    EXPECT_NEAR(end.y, 0, 1e-4f);
    EXPECT_NEAR(end.z, 0.5f, 1e-6f);
    EXPECT_TRUE(g_endings.empty());
}

TEST_F(Traps, ADeactivatedLaserStopsForGood) {
    auto& laser = Laser(Vec3(3, -1, 0));
    laser.DeactiveTrap();
    level.engine.Frame();
    EXPECT_FALSE(laser.Active);
    EXPECT_FALSE(laser.FireGO->ActiveSelf());
    EXPECT_FALSE(laser.Owner().GetComponent<engine::ui::TweenRotation>()->Enabled());
    EXPECT_TRUE(g_endings.empty());
}

TEST_F(Traps, ALookAlikeOnAnotherLayerIsNeitherKilledNorRewarded) {
    level.ball->SetLayer(3);
    Laser(Vec3(3, -1, 0)).Targets = engine::LayerMask::Everything();
    auto& star = Star(Vec3(0, -1, 0));
    level.engine.RunFrames(3);
    EXPECT_TRUE(g_endings.empty());
    EXPECT_FALSE(star.Added);
    EXPECT_EQ(level.rtb->StarsGotHere, 1);
}

TEST_F(Traps, ADeadTrapThatTouchesAndTriggersInOneStepKillsOnce) {
    // A solid trap with a trigger around it, both on the ball.
    auto trap = GameObject::CreateDetached("Spikes");
    trap->GetTransform().SetPosition(Vec3(0, -1.35f, 0));
    trap->AddComponent<engine::physics::Rigidbody2D>().BodyType = engine::physics::RigidbodyType2D::Static;
    trap->AddComponent<engine::physics::BoxCollider2D>().Size = {1, 0.3f};
    auto& around = trap->AddComponent<engine::physics::BoxCollider2D>();
    around.Size = {2, 1};
    around.IsTrigger = true;
    auto& dead = trap->AddComponent<game::DeadTrap>();
    dead.BallGoalLayer = engine::LayerMask(kBallGoalMask);
    dead.DM = RollTheBall::DieMethod::ByMagnetTrap;
    Adopt(std::move(trap));
    level.engine.RunFrames(5);
    EXPECT_EQ(g_endings, std::vector<int>{10});
    // Died by a trap: only the "DieByMagnet" child shows.
    EXPECT_TRUE(level.ball->FindChild("DieByMagnet")->ActiveSelf());
}

TEST_F(Traps, TwoStarsAddTwoAndEachShrinksAwayOnce) {
    std::vector<game::StarPickUp*> stars;
    for (float y : {0.0f, 1.2f}) {
        auto& star = Star(Vec3(0, y, 0));
        auto& effect = GameObject::Create("StarParticle");
        effect.SetActive(false);
        star.PartDest = &effect;
        stars.push_back(&star);
    }
    // Drag the ball up through both.
    for (int i = 0; i < 60 && level.BallPos().y < 1.5f; ++i) level.DragTo(Vec3(0, 3, 0));
    for (auto* star : stars) {
        EXPECT_TRUE(star->Added);
        EXPECT_TRUE(star->PartDest->ActiveSelf());
    }
    EXPECT_EQ(level.rtb->StarsGotHere, 3);  // the starting star plus two

    // About 0.23 s of frames later each star is gone, and passing again adds nothing.
    level.engine.RunFrames(20);
    for (auto* star : stars) EXPECT_FALSE(star->Owner().ActiveSelf());
    EXPECT_EQ(level.rtb->StarsGotHere, 3);
}

TEST_F(Traps, ALaserWithoutItsFirePointIsRefusedAtLoad) {
    game::LaserTrap none;
    EXPECT_NE(game::LaserTrap::MissingReferences(none), "");
    auto& bare = GameObject::Create("Bare");
    none.FireGO = &bare;
    EXPECT_NE(game::LaserTrap::MissingReferences(none).find("LineRenderer"), std::string::npos);
}

}  // namespace
