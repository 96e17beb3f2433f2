// The magnet's approach inside the bounds, the ball following it, and pushes.

#include <gtest/gtest.h>

#include "tests/game/ball/ball_level_fixture.hpp"

namespace {

using balltest::BallLevel;
using engine::Vec2;
using engine::Vec3;
using game::RollTheBall;

constexpr float kDt = 1.0f / 45.0f;
// The fraction of the remaining way that the magnet covers in a frame: 4 / 45 = 0.089.
constexpr float kReach = kDt * 4;  // RollSpeed 4, factor 1

TEST(RollTheBallMove, TheMagnetCoversAFractionOfTheWayAndTheBallSixTimesItsDisplacement) {
    BallLevel level;
    level.DragTo(Vec3(0, 1, 0));
    EXPECT_NEAR(level.MagnetPos().y, kReach * 1, 1e-5f);
    // The ball's move is carried out by the next physics step.
    level.rtb->OnPress(false);
    // The finger is lifted first, so this frame carries out the ball's move without adding another
    // magnet step. The ball goes from -1 to -1 + 6 * 0.089 = -0.47.
    level.engine.Frame();
    EXPECT_NEAR(level.BallPos().y, -1 + 6 * kReach, 1e-4f);
    EXPECT_NEAR(level.BallPos().x, 0, 1e-6f);
    EXPECT_NEAR(level.MagnetPos().y, kReach, 1e-5f) << "a released magnet stays";

    // Not normalised: at twice the distance the magnet covers the same fraction, so twice the way.
    level.DragTo(Vec3(0, kReach + 2, 0));
    EXPECT_NEAR(level.MagnetPos().y, kReach + kReach * 2, 1e-4f);
}

TEST(RollTheBallMove, TheBoundsClampAndShowTheirIndicatorsWhileTheyHold) {
    BallLevel level;
    level.DragTo(Vec3(0, 100, 0));  // 100 * reach = 8.9 would pass the top bound at 3
    EXPECT_FLOAT_EQ(level.MagnetPos().y, 3);
    EXPECT_TRUE(level.Shown(level.up));
    EXPECT_FALSE(level.Shown(level.down));
    level.rtb->OnPress(false);
    level.engine.Frame();
    // The clamped step is 3, so the ball travels 18 units, from -1 to 17; the unclamped 8.9 would
    // have sent it 53.
    EXPECT_NEAR(level.BallPos().y, -1 + 6 * 3, 1e-3f) << "only the magnet's clamped displacement";

    level.DragTo(Vec3(0, 0, 0));  // back inside: hidden in the same frame
    EXPECT_LT(level.MagnetPos().y, 3);
    EXPECT_FALSE(level.Shown(level.up));

    // From about (0, 2.73) the step would lead to roughly (-8.9, -6.4), past the left bound at -2
    // and the lower one at -3.
    level.DragTo(Vec3(-100, -100, 0));  // two bounds at once
    EXPECT_FLOAT_EQ(level.MagnetPos().x, -2);
    EXPECT_FLOAT_EQ(level.MagnetPos().y, -3);
    EXPECT_TRUE(level.Shown(level.left));
    EXPECT_TRUE(level.Shown(level.down));
    EXPECT_FALSE(level.Shown(level.right));
}

TEST(RollTheBallMove, ATouchAtTheMagnetMovesNothingAndTurnsNoParticle) {
    BallLevel level;
    level.DragTo(Vec3(0, 0, 0));
    level.engine.Frame();
    EXPECT_EQ(level.MagnetPos(), Vec3(0, 0, 0));
    EXPECT_EQ(level.BallPos(), Vec2(0, -1));
    const engine::Quat q = level.ball->FindChild("MovingParticle")->GetTransform().Rotation();
    // A zero step has no direction, so the particle keeps the identity rotation, whose w is 1.
    EXPECT_FLOAT_EQ(q.w, 1);
}

TEST(RollTheBallMove, TheMovingParticleTrailsBehindTheMotion) {
    BallLevel level;
    level.DragTo(Vec3(1, 0, 0));  // moving right: the holder's x axis points left
    const engine::Quat q = level.ball->FindChild("MovingParticle")->GetTransform().Rotation();
    const Vec3 x_axis = q * Vec3(1, 0, 0);
    EXPECT_NEAR(x_axis.x, -1, 1e-5f);
    EXPECT_NEAR(x_axis.y, 0, 1e-5f);
}

TEST(RollTheBallMove, ALockedMagnetAndAHintIgnoreThePlayersFinger) {
    BallLevel level;
    RollTheBall::LockMovement = true;
    level.DragTo(Vec3(0, 1, 0));
    EXPECT_EQ(level.MagnetPos(), Vec3(0, 0, 0));
    // Unlocked again, so that what follows depends on the hint flag alone.
    RollTheBall::LockMovement.ResetToFalse();

    // DragTo left the finger down. It is lifted before the hint starts, or IsClicking would be
    // true whether or not the press was ignored.
    level.rtb->OnPress(false);
    RollTheBall::LockedByHinting = true;
    level.rtb->OnPress(true);
    EXPECT_FALSE(level.rtb->IsClicking) << "a press during hint playback is ignored";
    level.rtb->IsClicking = true;  // the hint player holds the magnet
    level.rtb->OnPress(false);
    EXPECT_TRUE(level.rtb->IsClicking) << "and so is a release";

    // While a hint plays, NextPos takes the finger's place as the point the magnet goes to.
    game::HintSignals::NextPos = Vec3(0, 1, 0);
    level.engine.Frame();
    EXPECT_NEAR(level.MagnetPos().y, kReach, 1e-5f) << "driven toward the hint's point";

    // At constant speed: 0.2 * f per frame, stepping past a point closer than one step.
    RollTheBall::HintingNormalized = true;
    // The step is 0.2 * 0.089 = 0.018 whatever the distance, so a point 0.001 away is overshot.
    game::HintSignals::NextPos = level.MagnetPos() + Vec3(0.001f, 0, 0);
    const Vec3 before = level.MagnetPos();
    level.engine.Frame();
    EXPECT_NEAR(level.MagnetPos().x - before.x, 0.2f * kReach, 1e-5f);
}

TEST(RollTheBallPush, PushesAddUpAndAreAppliedOnceAtTheNextFrame) {
    BallLevel level;
    level.rtb->OtherForce(Vec2(5, 0), false);
    level.rtb->OtherForce(Vec2(0, 10), false);
    level.rtb->OtherForce(Vec2(0, 0), false);  // no push at all
    EXPECT_TRUE(level.rtb->ThereIsForce);
    // A push is scaled by a fifth before it is added: 5 gives 1 and 10 gives 2. The ball then
    // moves six times that, 6 and 12.
    EXPECT_EQ(level.rtb->ForeignForces, Vec2(1, 2));
    level.engine.Frame();  // the controller asks for the move
    EXPECT_FALSE(level.rtb->ThereIsForce);
    level.engine.RunFrames(3);  // carried out once, then nothing more
    EXPECT_NEAR(level.BallPos().x, 6, 1e-4f);
    EXPECT_NEAR(level.BallPos().y, -1 + 12, 1e-4f);
    EXPECT_EQ(level.MagnetPos(), Vec3(0, 0, 0)) << "pushes never move the magnet";

    level.rtb->ChangeForeignForceFactor(0.5f);
    level.rtb->OtherForce(Vec2(5, 0), false);
    // The sum was emptied when it was applied, so this is the new push alone: 5 / 5 * 0.5.
    EXPECT_EQ(level.rtb->ForeignForces, Vec2(0.5f, 0));
}

TEST(RollTheBallPush, LockedOrDeadPushesAreDroppedUnlessAllowed) {
    BallLevel level;
    RollTheBall::LockMovement = true;
    level.rtb->OtherForce(Vec2(5, 0), false);
    EXPECT_FALSE(level.rtb->ThereIsForce);
    level.rtb->OtherForce(Vec2(5, 0), true);  // belts and black holes allow it
    EXPECT_TRUE(level.rtb->ThereIsForce);
    level.rtb->Died = true;
    level.rtb->OtherForce(Vec2(5, 0), true);
    // Death refuses even an allowed push: the sum still holds the one taken before, 1 and not 2.
    EXPECT_EQ(level.rtb->ForeignForces, Vec2(1, 0));
}

TEST(RollTheBallPush, AHeldMagnetCarriesThePushWithTheSpeedFactor) {
    BallLevel level;
    level.rtb->ChangeBallSpeed(game::StaticValues::BallSpeedMode::Fast);  // factor 2
    // Pushed before the drag, so the frame that DragTo runs takes both in one move.
    level.rtb->OtherForce(Vec2(5, 0), false);
    level.DragTo(Vec3(0, 1, 0));
    level.rtb->OnPress(false);
    level.engine.Frame();
    // The factor of 2 applies to the push and to the magnet's part alike: x gets 6 * 2 * 1 = 12, y
    // gets 6 * 2 * 0.089 = 1.07.
    EXPECT_NEAR(level.BallPos().x, 6 * 2 * 1.0f, 1e-4f);
    EXPECT_NEAR(level.BallPos().y, -1 + 6 * 2 * kReach, 1e-4f);
}

TEST(RollTheBallPush, InSlowMotionTheBallStaysButPushesStillMoveItFully) {
    BallLevel level;
    level.rtb->ChangeBallSpeed(game::StaticValues::BallSpeedMode::Zero);  // factor 0
    level.DragTo(Vec3(0, 1, 0));
    EXPECT_GT(level.MagnetPos().y, 0) << "the magnet still follows the finger";
    level.rtb->OtherForce(Vec2(5, 0), false);
    level.DragTo(Vec3(0, 1, 0));
    EXPECT_FALSE(level.rtb->ThereIsForce) << "taken by the step for pushes without the magnet";
    level.rtb->OnPress(false);
    level.engine.Frame();
    // 6 is six times the push of 1; with the factor of 0 it would have been nothing.
    EXPECT_NEAR(level.BallPos().x, 6, 1e-4f) << "the speed factor does not apply to it";
    EXPECT_NEAR(level.BallPos().y, -1, 1e-4f);
}

TEST(RollTheBallState, CreationAndResetSetTheLevelUp) {
    BallLevel level([](game::LevelProperties& p) { p.StartingStars = 2; });
    EXPECT_EQ(level.rtb->StarsGotHere, 2);
    EXPECT_EQ(RollTheBall::AbilitiesState, 2);
    EXPECT_EQ(RollTheBall::BSM, game::StaticValues::BallSpeedMode::Normal);
    EXPECT_FLOAT_EQ(level.rtb->Up, 3);
    EXPECT_FLOAT_EQ(level.rtb->Left, -2);
    EXPECT_EQ(RollTheBall::_CI.Get(), level.rtb);
    EXPECT_EQ(game::StaticValues::PlayerTrans(), level.ball);
    EXPECT_EQ(level.rtb->LayerBallGoal, 8);
    EXPECT_EQ(level.rtb->LocalToWorld(Vec3(1, 0, 0)), Vec3(1, 0, 0));

    // The bounds are read once: a marker that moves later changes nothing.
    level.up->GetTransform().SetPosition(Vec3(0, 10, 0));
    level.DragTo(Vec3(0, 100, 0));
    EXPECT_FLOAT_EQ(level.MagnetPos().y, 3);

    // Moved off their reset values first, so that ResetAll has something to undo; IsClicking is
    // still true from the drag.
    level.rtb->ChangeRollSpeedFactor(0.4f);
    RollTheBall::LockMovement = true;
    level.rtb->ResetAll();
    EXPECT_FLOAT_EQ(RollTheBall::RollSpeedFactor, 1);
    EXPECT_FALSE(RollTheBall::LockMovement.Value());
    EXPECT_FALSE(level.rtb->IsClicking);
}

}  // namespace
