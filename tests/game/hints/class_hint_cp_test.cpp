// The hint player: which steps a hint plays, how a move drives the magnet (timed, fast, instant,
// at constant speed), waits between steps, the actions, the end of playback at a win, a death
// or leaving the level, and steps it cannot carry out.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/time.hpp"
#include "game/hints/class_hint_cp.hpp"
#include "tests/game/ball/ball_level_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;
using game::ClassHint_CP;
using game::ClHint;
using game::RollTheBall;

// A step that moves the magnet. `Move` keeps its default, and the group decides from which
// requested hint number on the step is played.
ClHint MoveTo(Vec3 to, float time_took = 0.3f, std::int16_t group = 1) {
    ClHint h;
    h.NextPos = to;
    h.TimeTook = time_took;
    h.HintGroup = group;
    return h;
}

// A step that presses a button and moves nothing. The delay is waited before the step's own press:
// a positive value in seconds, 0 for one frame, -1 for no wait at all.
ClHint Press(std::int16_t index, float delay = 0, std::int16_t group = 1) {
    ClHint h;
    h.Move = false;
    h.PressBtnIndex = index;
    h.Delay = delay;
    h.HintGroup = group;
    return h;
}

// What the player's two signals said, and in which frame.
struct HintListener {
    std::vector<bool> hinting;
    std::vector<std::int16_t> presses;
    // Runs parallel to `presses`: entry i is the frame in which press i was heard.
    std::vector<std::int64_t> press_frames;
    void OnHinting(bool on) { hinting.push_back(on); }
    void OnCan(std::int16_t abil) {
        presses.push_back(abil);
        press_frames.push_back(engine::Time::FrameCount());
    }
};

// Holds a level, a listener on the player's two static signals and the player that Add last made.
// The request, the lock and the signals are static and shared between players, so
// ExpectPlaybackOver checks that they were put back as well as the effect object.
struct HintPlayback : ::testing::Test {
    balltest::BallLevel level;
    HintListener heard;
    ClassHint_CP* player = nullptr;
    GameObject* particle = nullptr;

    HintPlayback() {
        auto p = GameObject::CreateDetached("ParticleHinting");
        // Starts switched off, so that an active effect later can only have been switched on after
        // this set-up.
        p->SetActive(false);
        particle = &level.engine.AdoptRoot(std::move(p));
        level.rtb->ParticleHinting = particle;
        ClassHint_CP::hintingEv.Add(engine::Bind(&heard, &HintListener::OnHinting));
        ClassHint_CP::CAN.Add(engine::Bind(&heard, &HintListener::OnCan));
    }

    // The level's hint player with these steps, asked to play up to `show` (0: not at all).
    ClassHint_CP& Add(std::vector<ClHint> steps, std::int16_t show) {
        // The request is set before adoption, so it is already there when the player starts. The
        // steps too are filled in while the object is detached, because the highest group is
        // worked out from them on adoption.
        ClassHint_CP::ShowHint = show;
        auto g = GameObject::CreateDetached("Hints");
        auto& c = g->AddComponent<ClassHint_CP>();
        c.Hints = std::move(steps);
        level.engine.AdoptRoot(std::move(g));
        player = &c;
        return c;
    }
    // Frames until playback is over; false if it is not within `limit`.
    bool RunUntilDone(int limit = 45 * 30) {
        for (int i = 0; i < limit; ++i) {
            level.engine.Frame();
            // Looked at after each frame, so playback has to begin in the first frame run here; a
            // player that had not started yet would pass for a finished one. The default limit is
            // 1350 frames, or 30 s.
            if (!player->HintShowed && !player->Playing()) return true;
        }
        return false;
    }
    void ExpectPlaybackOver() const {
        EXPECT_FALSE(RollTheBall::LockedByHinting);
        EXPECT_FALSE(RollTheBall::HintingNormalized);
        EXPECT_EQ(ClassHint_CP::ShowHint, 0);
        EXPECT_FALSE(particle->ActiveSelf());
        // Stops this helper before back() would read an empty vector. It does not end the calling
        // test.
        ASSERT_FALSE(heard.hinting.empty());
        EXPECT_EQ(heard.hinting.back(), false);
    }
};

TEST_F(HintPlayback, AvailabeHintIsTheHighestGroup) {
    const struct {
        std::vector<ClHint> steps;
        int expected;
    } cases[] = {
        {{MoveTo({0, 1, 0}), Press(0)}, 1},
        {{MoveTo({0, 1, 0}), MoveTo({0, 1, 0}, 0.3f, 2), Press(1, 0, 3)}, 3},
        {{}, 0},
    };
    // Each pass adds another player to the same level, and its count is read right after adoption,
    // without running a frame.
    for (const auto& c : cases) EXPECT_EQ(Add(c.steps, 0).AvailabeHint, c.expected);
    // A fresh player holds one default step of group 1.
    auto g = GameObject::CreateDetached("Fresh");
    auto& fresh = g->AddComponent<ClassHint_CP>();
    level.engine.AdoptRoot(std::move(g));
    EXPECT_EQ(fresh.Hints.size(), 1u);
    EXPECT_EQ(fresh.AvailabeHint, 1);
    // The most recently adopted player has taken over `_CI` from the ones made in the loop.
    EXPECT_EQ(ClassHint_CP::_CI.Get(), &fresh);
}

TEST_F(HintPlayback, AHintPlaysItsGroupAndTheOnesBeforeAndStopsAtTheNext) {
    Add({Press(0), Press(1), Press(2, 0, 2), Press(3, 0, 3)}, 1);
    level.engine.Frame();
    EXPECT_TRUE(player->HintShowed);
    ASSERT_TRUE(RunUntilDone());
    // Request 1 takes both steps of group 1 and stops at the first step of group 2, so the index
    // is left at 2, the step that was not played.
    EXPECT_EQ(heard.presses, (std::vector<std::int16_t>{0, 1}));
    EXPECT_EQ(player->IndexCurHint, 2);
    EXPECT_EQ(heard.hinting, (std::vector<bool>{true, false}));
    ExpectPlaybackOver();
}

TEST_F(HintPlayback, WithoutARequestNothingPlays) {
    Add({Press(0)}, 0);
    level.engine.RunFrames(30);
    EXPECT_FALSE(player->HintShowed);
    EXPECT_TRUE(heard.hinting.empty());
    EXPECT_TRUE(heard.presses.empty());
}

TEST_F(HintPlayback, TheStartLocksThePlayerOutAndShowsTheEffect) {
    // The delay of 1 s keeps playback open while the lock and the effect are checked.
    Add({Press(0, 1.0f)}, 1);
    level.engine.RunFrames(3);
    EXPECT_TRUE(RollTheBall::LockedByHinting);
    EXPECT_TRUE(particle->ActiveSelf());
    level.rtb->OnPress(true);
    EXPECT_FALSE(level.rtb->IsClicking) << "the player's press is ignored";
    ASSERT_TRUE(RunUntilDone());
    ExpectPlaybackOver();
}

TEST_F(HintPlayback, ATimedMoveInterpolatesAndTheMagnetArrives) {
    Add({MoveTo({0, 1, 0}, 0.5f)}, 1);
    // Until the path is half way, NextPos is short of the target.
    bool interpolated = false;
    for (int i = 0; i < 25; ++i) {
        level.engine.Frame();
        // A target set at once would take y from 0 to 1 with nothing between, so one frame with an
        // in-between value is enough to prove interpolation.
        if (RollTheBall::LockedByHinting && level.rtb->IsClicking && ClassHint_CP::NextPos.y > 0.05f &&
            ClassHint_CP::NextPos.y < 0.95f)
            interpolated = true;
    }
    EXPECT_TRUE(interpolated);
    ASSERT_TRUE(RunUntilDone());
    EXPECT_NEAR(level.MagnetPos().y, 1.0f, 0.005f);
    EXPECT_FALSE(level.rtb->IsClicking);
    ExpectPlaybackOver();
}

// TimeTook 0 or below, or a path faster than 80 units a second, sets the target at once.
TEST_F(HintPlayback, FastAndInstantMovesSetTheTargetAtOnce) {
    const struct {
        float time_took;
        Vec3 target;
    } cases[] = {{0.0f, {1, 1, 0}}, {-1.0f, {-1, 0.5f, 0}}, {0.01f, {0, -2.5f, 0}}};  // the last: 250 units/s
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time_took);
        Add({MoveTo(c.target, c.time_took)}, 1);
        // The magnet counts as pressed from the step's first frame, so the loop stops right there
        // and NextPos is read before any later frame could change it.
        for (int i = 0; i < 45 && !level.rtb->IsClicking; ++i) level.engine.Frame();
        // Tells a step that never began, with the 45 frames used up, from one that began with the
        // wrong target.
        ASSERT_TRUE(level.rtb->IsClicking);
        EXPECT_EQ(ClassHint_CP::NextPos, c.target) << "in the step's first frame";
        ASSERT_TRUE(RunUntilDone());
        EXPECT_LE(glm::distance(level.MagnetPos(), c.target), 0.005f);
    }
}

TEST_F(HintPlayback, ANormalizedMoveIsFlaggedExactlyWhileItWaitsAndNeverInterpolates) {
    // The 2 s would be interpolated in a plain timed move; with Normalize set, NextPos has to be
    // the full target in each flagged frame.
    ClHint h = MoveTo({0, 1, 0}, 2.0f);
    h.Normalize = true;
    h.Error = 0.02f;
    // The delay of -1 lets the press follow the move without a frame between them, so a flag
    // cleared too late would still be up when the press is heard.
    Add({h, Press(0, -1)}, 1);
    level.engine.Frame();
    int flagged_frames = 0;
    // The first frame has already started playback, so the loop ends when playback does, or after
    // 450 frames.
    for (int i = 0; i < 45 * 10 && player->HintShowed; ++i) {
        level.engine.Frame();
        if (RollTheBall::HintingNormalized) {
            ++flagged_frames;
            EXPECT_EQ(ClassHint_CP::NextPos, Vec3(0, 1, 0));
            EXPECT_TRUE(level.rtb->IsClicking);
        }
        if (!heard.presses.empty()) {
            EXPECT_FALSE(RollTheBall::HintingNormalized);
        }
    }
    // 0.2 * 4 / 45 units a frame: about 56 frames for one unit.
    EXPECT_GT(flagged_frames, 40);
    EXPECT_EQ(heard.presses.size(), 1u);
    ExpectPlaybackOver();
}

TEST_F(HintPlayback, DelaysWaitSecondsOneFrameOrNotAtAll) {
    Add({Press(0, 0.5f), Press(1, -1), Press(2, 0), Press(3, 0.3f)}, 1);
    ASSERT_TRUE(RunUntilDone());
    ASSERT_EQ(heard.press_frames.size(), 4u);
    EXPECT_EQ(heard.press_frames[1], heard.press_frames[0]) << "Delay -1: the same frame";
    EXPECT_EQ(heard.press_frames[2], heard.press_frames[1] + 1) << "Delay 0: the next frame";
    // 0.3 s is 13.5 frames, so with a tolerance of 1 both 13 and 14 frames pass.
    EXPECT_NEAR(static_cast<double>(heard.press_frames[3] - heard.press_frames[2]), 0.3 * 45, 1.0);
}

TEST_F(HintPlayback, ActionsPressTheirButtonsAndOtherIndicesDoNothing) {
    ClHint push = Press(15);
    // Index 15 sends no press signal. It uses the step's NextPos as a parameter: the 0.5 in z
    // arrives as the ForeignForceFactor checked below.
    push.NextPos = Vec3(0, 0, 0.5f);
    std::vector<ClHint> steps{Press(0), Press(1), Press(2), Press(3), push};
    // Includes negative values and the lowest 16-bit number, so an index must not be used for a
    // lookup without a range check. Such steps are passed over and playback goes on.
    for (std::int16_t unknown : {4, 5, 6, 7, 8, 9, 13, 14, 16, 99, -1, -32768})
        steps.push_back(Press(unknown));
    Add(steps, 1);
    ASSERT_TRUE(RunUntilDone());
    EXPECT_EQ(heard.presses, (std::vector<std::int16_t>{0, 1, 2, 3}));
    EXPECT_FLOAT_EQ(level.rtb->ForeignForceFactor, 0.5f);
    // When the list runs out, the index stays on the last step, here 16 of 17 steps. Stopping at a
    // higher group leaves it on the first unplayed step instead.
    EXPECT_EQ(player->IndexCurHint, static_cast<int>(steps.size()) - 1);
    ExpectPlaybackOver();
}

TEST_F(HintPlayback, AnEmptyListEndsPlaybackAtOnce) {
    // A request with no steps still sends both signals, on and then off, so listeners see a
    // complete playback.
    Add({}, 1000);
    ASSERT_TRUE(RunUntilDone(30));
    EXPECT_EQ(heard.hinting, (std::vector<bool>{true, false}));
    ExpectPlaybackOver();
}

TEST_F(HintPlayback, WinningOrDyingDuringAStepEndsPlayback) {
    for (const bool win : {true, false}) {
        SCOPED_TRACE(win ? "won" : "died");
        // A win or a death ends the game in that level, so each case gets its own level and
        // listener. The fixture's level runs no frames here.
        balltest::BallLevel fresh;
        HintListener listener;
        ClassHint_CP::hintingEv.Add(engine::Bind(&listener, &HintListener::OnHinting));
        ClassHint_CP::CAN.Add(engine::Bind(&listener, &HintListener::OnCan));
        ClassHint_CP::ShowHint = 1000;
        auto g = GameObject::CreateDetached("Hints");
        auto& c = g->AddComponent<ClassHint_CP>();
        c.Hints = {MoveTo({0, 1, 0}, 3.0f), Press(0)};
        fresh.engine.AdoptRoot(std::move(g));
        // 30 frames are two thirds of a second, well inside the 3 s move, so the end comes in the
        // middle of a step.
        fresh.engine.RunFrames(30);
        ASSERT_TRUE(RollTheBall::LockedByHinting);
        if (win)
            fresh.rtb->GoalReached();
        else
            fresh.rtb->BallDied(RollTheBall::DieMethod::ByLaserTrap);
        // This flag drops within the call itself, while the rest of the playback state is checked
        // only after two more frames.
        EXPECT_FALSE(c.GameIsRunning);
        fresh.engine.RunFrames(2);
        EXPECT_FALSE(c.HintShowed);
        EXPECT_FALSE(RollTheBall::LockedByHinting);
        EXPECT_EQ(ClassHint_CP::ShowHint, 0);
        EXPECT_EQ(listener.hinting, (std::vector<bool>{true, false}));
        EXPECT_TRUE(listener.presses.empty()) << "no further step starts";
    }
}

TEST_F(HintPlayback, LeavingTheLevelDuringPlaybackClearsTheRequest) {
    Add({MoveTo({0, 1, 0}, 3.0f)}, 1000);
    level.engine.RunFrames(20);
    ASSERT_TRUE(RollTheBall::LockedByHinting);
    // No frame follows: switching the player off has to clear everything by itself. ShowHint is
    // static, so a request left standing would outlive this level.
    player->Owner().SetActive(false);
    EXPECT_EQ(ClassHint_CP::ShowHint, 0);
    EXPECT_FALSE(RollTheBall::LockedByHinting) << "the player steers again";
    EXPECT_FALSE(level.rtb->IsClicking) << "the magnet no longer acts as pressed";
}

// A target beyond the bounds can never be reached: the magnet waits at the bound until the
// time limit, then playback ends with a message instead of waiting for ever.
TEST_F(HintPlayback, AMoveThatCannotArriveEndsPlaybackWithAMessage) {
    testsupport::LogCapture log;
    Add({MoveTo({0, 50, 0}, 0), Press(0)}, 1);
    // The player's own time limit plus 2 s, in frames, so that its limit ends the wait and not the
    // one of this test.
    const int limit = static_cast<int>((ClassHint_CP::kApproachTimeLimit + 2) * 45);
    ASSERT_TRUE(RunUntilDone(limit));
    EXPECT_FLOAT_EQ(level.MagnetPos().y, 3.0f) << "held at the upper bound";
    EXPECT_TRUE(heard.presses.empty()) << "no step after the failed one";
    EXPECT_TRUE(log.Contains("never brought the magnet")) << log.All();
    ExpectPlaybackOver();
}

TEST_F(HintPlayback, SavePosAppendsTheMagnetsPlaceAndTestingPlaysEverything) {
    ClassHint_CP& c = Add({Press(0, 0, 5)}, 0);
    level.DragTo(Vec3(0, 1, 0));
    c.SavePos();
    ASSERT_EQ(c.Hints.size(), 2u);
    EXPECT_EQ(c.Hints[1].NextPos, level.rtb->CurrentPosLocal());
    // The saved step gets group 1, although the step before it has group 5.
    EXPECT_EQ(c.Hints[1].HintGroup, 1);
    // Ends the drag first, so that the magnet is not still held by the test when playback takes it
    // over.
    level.rtb->OnPress(false);
    c.Testing();
    // 1000 lies above every group in this list, so no step is held back.
    EXPECT_EQ(ClassHint_CP::ShowHint, 1000);
    // Stops at the first press heard; the saved move that follows it is not awaited.
    for (int i = 0; i < 45 * 5 && heard.presses.empty(); ++i) level.engine.Frame();
    EXPECT_EQ(heard.presses, (std::vector<std::int16_t>{0})) << "group 5 plays too";
}

}  // namespace
