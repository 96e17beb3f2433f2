// The level's end: stars, the stored result, the end event, and both deaths.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "engine/platform/data_dir.hpp"
#include "game/progress/level_control.hpp"
#include "game/progress/sts.hpp"
#include "game/progress/values_to_save.hpp"
#include "tests/game/ball/ball_level_fixture.hpp"

namespace {

using balltest::BallLevel;
using engine::Vec3;
using game::RollTheBall;

// The listener is a plain function without state, so the states it receives collect in this
// global, which outlives a test.
std::vector<int> g_outcome_events;
void RecordOutcome(std::int16_t state) {
    g_outcome_events.push_back(state);
}

struct Outcome : ::testing::Test {
    Outcome() { g_outcome_events.clear(); }
    // The tests register after making their level. Each case of the star test registers again and
    // still gets one event, so a registration does not outlast its level.
    void Listen() { RollTheBall::GameJustEnded.Add(&RecordOutcome); }
};

TEST_F(Outcome, StarsAreTheStartPlusPickupsPlusTheBonusClampedToOneToThree) {
    struct Case {
        int starting, pickups;
        std::int16_t x2_budget;
        std::vector<std::int16_t> x2_stars;
        int reported;
    };
    // The sum is starting stars plus pickups plus one per threshold the X2 budget meets. In the
    // second case 1 + 2 + 2 = 5, cut to 3; in the fourth a budget of 2 meets 1 but not 3, so 1 + 0
    // + 1 = 2.
    const Case cases[] = {
        {1, 0, -1, {}, 1},        // the plain win
        {1, 2, 3, {1, 3}, 3},     // 5 is reported as 3
        {0, 0, -1, {}, 1},        // never less than one
        {1, 0, 2, {1, 3}, 2},     // one threshold met
        {2, 0, 1000, {1, 3}, 3},  // unlimited meets every threshold
    };
    for (const Case& c : cases) {
        g_outcome_events.clear();
        BallLevel level([&](game::LevelProperties& p) {
            p.StartingStars = static_cast<std::uint8_t>(c.starting);
            p.X2 = c.x2_budget;
            p.X2Stars = c.x2_stars;
        });
        Listen();
        for (int i = 0; i < c.pickups; ++i) level.rtb->AddStar();
        level.rtb->GoalReached();
        level.rtb->GoalReached();  // a second arrival changes nothing
        // A win reports its stars, and comparing the whole list also proves that the second
        // arrival sent no event.
        EXPECT_EQ(g_outcome_events, std::vector<int>{c.reported}) << "starting " << c.starting;
        EXPECT_EQ(level.rtb->StarsGotHere, c.reported);
        EXPECT_TRUE(level.rtb->GameEnded);
        EXPECT_TRUE(level.goal->FindChild("VictoryParticle")->ActiveSelf());
    }
}

TEST_F(Outcome, WithoutListenersTheLevelStillEndsButNoEventWentOut) {
    BallLevel level;
    level.rtb->GoalReached();
    EXPECT_TRUE(level.rtb->PullUpTheGoal);
    // GameEnded stays down when nobody hears the event, so it is no sign of whether the goal was
    // reached; PullUpTheGoal does go up here.
    EXPECT_FALSE(level.rtb->GameEnded);
    EXPECT_TRUE(level.goal->FindChild("VictoryParticle")->ActiveSelf());
}

TEST_F(Outcome, AfterTheWinTheGoalSwellsToOnePointSixEightAndTheMagnetStays) {
    BallLevel level;
    level.rtb->GoalReached();
    level.rtb->OtherForce(engine::Vec2(5, 0), false);
    level.DragTo(Vec3(0, 1, 0));
    level.engine.RunFrames(120);  // about 2.7 s; the swelling takes about 1.36 s
    EXPECT_EQ(level.MagnetPos(), Vec3(0, 0, 0));
    EXPECT_NEAR(level.BallPos().x, 0, 1e-6f) << "pending pushes are not applied";
    EXPECT_GE(level.rtb->GoalFactorScale, 1.68f);
    // The scale grows by 0.5 a second, 0.5 / 45 = 0.011 a frame, and stops at the first value not
    // below 1.68, so it may overshoot by less than one step.
    EXPECT_LT(level.rtb->GoalFactorScale, 1.68f + 0.5f / 45 + 1e-5f);
    EXPECT_NEAR(level.goal->GetTransform().LocalScale().x, level.rtb->GoalFactorScale, 1e-5f);
}

TEST_F(Outcome, ALaserDeathHidesTheBallAndShowsOnlyItsDeathEffect) {
    BallLevel level;
    Listen();
    level.rtb->BallDied(RollTheBall::DieMethod::ByLaserTrap);
    level.rtb->BallDied(RollTheBall::DieMethod::BlackHole);  // a second death does nothing
    level.rtb->GoalReached();                                // the goal is still guarded only by itself
    // 10 reports the death. The 1 that follows is the goal's, which a death does not block.
    EXPECT_EQ(g_outcome_events, (std::vector<int>{10, 1}));
    EXPECT_TRUE(RollTheBall::LockMovement.Value());
    // The lock is counted, so 1 shows that the second death did not lock again.
    EXPECT_EQ(RollTheBall::LockMovement.count, 1);
    EXPECT_FALSE(level.ball->GetComponent<engine::physics::Collider2D>()->Enabled());
    EXPECT_FALSE(level.ball->GetComponent<engine::SpriteRenderer>()->Enabled());
    for (const auto& child : level.ball->Children())
        EXPECT_EQ(child->ActiveSelf(), child->Name() == "DieByMagnet") << child->Name();
    level.DragTo(Vec3(0, 1, 0));
    EXPECT_EQ(level.MagnetPos(), Vec3(0, 0, 0)) << "the magnet no longer follows";
}

TEST_F(Outcome, NoDeathAfterAWin) {
    BallLevel level;
    Listen();
    level.rtb->GoalReached();
    level.rtb->BallDied(RollTheBall::DieMethod::BlackHole);
    EXPECT_EQ(g_outcome_events, std::vector<int>{1});
    EXPECT_FALSE(level.rtb->Died);
}

TEST_F(Outcome, ABlackHoleTurnsTheBallRedAndShrinksItToAQuarterInOneAndAHalfSeconds) {
    BallLevel lost;
    Listen();
    lost.rtb->BallDied(RollTheBall::DieMethod::BlackHole);
    EXPECT_EQ(g_outcome_events, std::vector<int>{10});
    EXPECT_EQ(lost.ball->GetComponent<engine::SpriteRenderer>()->Color, (engine::ColorRGBA{1, 0, 0, 1}));
    // 30 frames are 0.67 s. A steady shrink from 1 to 0.23 in 1.5 s stands at 1 - 0.77 * 0.67 /
    // 1.5 = 0.66 by then.
    lost.engine.RunFrames(30);
    const float midway = lost.ball->GetTransform().LocalScale().x;
    EXPECT_LT(midway, 0.7f);
    EXPECT_GT(midway, 0.4f);
    lost.engine.RunFrames(60);
    // After 90 frames, or 2 s, the shrink is over. The tolerance is one frame's step, 0.77 / 1.5 /
    // 45 = 0.011, as it may end a step off 0.23.
    EXPECT_NEAR(lost.ball->GetTransform().LocalScale().x, 0.23f, 0.77f / 1.5f / 45 + 1e-4f);
    const float final_scale = lost.ball->GetTransform().LocalScale().x;
    lost.engine.RunFrames(10);
    EXPECT_FLOAT_EQ(lost.ball->GetTransform().LocalScale().x, final_scale) << "the routine has ended";
}

TEST_F(Outcome, AScaleOfOneEndsTheRoutineAtOnceAndNoTimeScalesAtOnce) {
    BallLevel level;
    level.rtb->StartRoutine(level.rtb->ChangeBallGoalScale(1, 1));
    level.engine.RunFrames(5);
    EXPECT_EQ(level.ball->GetTransform().LocalScale(), Vec3(1, 1, 1));
    level.rtb->StartRoutine(level.rtb->ChangeBallGoalScale(0.5f, 0));
    // No frame has run since the start, so a duration of 0 sets the scale inside StartRoutine.
    EXPECT_EQ(level.ball->GetTransform().LocalScale(), Vec3(0.5f, 0.5f, 0.5f));
}

// With the game-state service: the result is stored and the next level unlocked.
struct OutcomeStored : Outcome {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("lodestone-outcome-" + std::to_string(::getpid()));
    // The comma expression clears leftovers before the path is put in force. dir has to stay
    // declared above, since members are initialised in order of declaration.
    engine::ScopedPersistentDataPath data{(std::filesystem::remove_all(dir), dir.string())};
    ~OutcomeStored() override { std::filesystem::remove_all(dir); }
};

TEST_F(OutcomeStored, AWinIsStoredTheNextLevelOpensAndTheFurthestLevelMovesOnlyForward) {
    BallLevel level([](game::LevelProperties& p) { p.StartingStars = 2; });
    engine::GameObject::Create("GameState").AddComponent<game::STS>();
    ASSERT_NE(game::STS::VS(), nullptr);
    game::LevelControl::LevelNum = 3;
    game::STS::VS()->MaxLevelPassed = "5";
    const int ads_before = game::STS::VS()->PassedLevelFromLastAd;
    level.rtb->GoalReached();
    EXPECT_EQ(game::STS::GetLevelStars(3), 2);
    EXPECT_EQ(game::STS::GetLevelStars(4), 0) << "reachable now";
    EXPECT_EQ(game::STS::VS()->PassedLevelFromLastAd, ads_before + 1);
    EXPECT_EQ(game::STS::VS()->MaxLevelPassed, "5") << "not the furthest level passed";
}

TEST_F(OutcomeStored, WinningTheLastLevelMakesItTheFurthestPassed) {
    BallLevel last;
    engine::GameObject::Create("GameState").AddComponent<game::STS>();
    ASSERT_NE(game::STS::VS(), nullptr);
    // There is no level after this one to open, and the furthest mark takes what CurrentLevel
    // gives for this one.
    game::LevelControl::LevelNum = game::LevelControl::LastLevelIndex();
    last.rtb->GoalReached();
    EXPECT_EQ(game::STS::VS()->MaxLevelPassed, game::LevelControl::CurrentLevel());
    EXPECT_EQ(game::STS::GetLevelStars(game::LevelControl::LastLevelIndex()), 1);
}

}  // namespace
