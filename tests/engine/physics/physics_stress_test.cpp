// The stress scene settles in its pit while the ball ploughs through it: no body falls out, no
// joint breaks (they have no break force), the ball gets into the crowd and the same run twice
// gives the same poses.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/scenarios/physics_stress.hpp"

namespace {

std::vector<engine::Vec3> SettledPoses() {
    engine::Engine engine;
    auto& physics = engine::physics::Install(engine);
    const engine::GameObject* ball = scenarios::BuildPhysicsStress(scenarios::PhysicsStressLayout());
    engine.RunFrames(90);
    EXPECT_EQ(physics.BodyCount(), 302u);
    EXPECT_LT(ball->GetTransform().Position().y, 10.0f);  // from 18, down among the bodies
    std::vector<engine::Vec3> poses;
    for (const auto& root : engine.Roots()) {
        poses.push_back(root->GetTransform().Position());
        for (auto* j : root->GetComponents<engine::physics::Joint2D>()) EXPECT_TRUE(j->IsMade());
    }
    return poses;
}

TEST(PhysicsStressTest, SettlesInThePitTheSameWayEachRun) {
    const auto first = SettledPoses();
    for (const auto& p : first) {
        EXPECT_GT(p.y, -0.5f);
        EXPECT_LT(std::abs(p.x), 12.5f);
    }
    EXPECT_EQ(SettledPoses(), first);
}

}  // namespace
