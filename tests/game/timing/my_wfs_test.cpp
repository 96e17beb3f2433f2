// Pausable waits, run nested in a component's routine as the game does. Frames are 0.25 s so
// that the summed frame times are exact.
#include "game/timing/my_wfs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/engine.hpp"

namespace {

using engine::FixedClock;
using game::MyWFS;

// Runs a wait nested in its own routine and notes the frame in which the wait ended.
class Waiter : public engine::Component {
  public:
    // Stays -1 while the wait is running. Tests set it back before they start another wait on the
    // same component.
    std::int64_t ended_frame = -1;
    // The wait is held by reference while the routine is suspended, so it has to outlive the
    // routine's use of it.
    engine::Routine Run(MyWFS& wait) {
        co_await wait.WFS();
        ended_frame = engine::Time::FrameCount();
    }
};

class WaitTest : public ::testing::Test {
  protected:
    WaitTest() { static_cast<FixedClock&>(engine.GetClock()).SetFrameSeconds(0.25); }
    // The routine runs up to its first suspension within this call, which is how an empty wait can
    // end in frame 0.
    void Start(MyWFS& wait) { waiter.StartRoutine(waiter.Run(wait)); }

    // Declared before the waiter, because members are initialised in this order and the waiter's
    // object is created in a running engine.
    engine::Engine engine;
    Waiter& waiter = engine::GameObject::Create("waiter").AddComponent<Waiter>();
};

TEST_F(WaitTest, AnEmptyWaitIsFinishedFromTheStartAndEndsAtItsFirstStep) {
    for (float seconds : {0.0f, -2.0f}) {
        MyWFS wait(seconds, false);
        EXPECT_TRUE(wait.IsDone);
        EXPECT_FALSE(wait.Continue);
        // A negative length is stored as 0, not as given.
        EXPECT_EQ(wait.WaitTillTime, 0.0f);
        waiter.ended_frame = -1;
        Start(wait);
        EXPECT_EQ(waiter.ended_frame, 0) << seconds;  // before any frame has run
    }
}

TEST_F(WaitTest, AWaitEndsInTheFrameTheCountedTimeReachesItsLength) {
    MyWFS wait(1.0f, false);
    EXPECT_FALSE(wait.IsDone);
    EXPECT_TRUE(wait.Continue);
    EXPECT_TRUE(wait.IsDoneAble());
    EXPECT_TRUE(wait.IsPauseAble());
    Start(wait);
    engine.RunFrames(3);
    EXPECT_EQ(waiter.ended_frame, -1);
    EXPECT_FALSE(wait.IsDone);
    // The fourth frame brings the count to 4 x 0.25 = 1.0 s; reaching the length exactly is enough
    // to end the wait.
    engine.Frame();
    EXPECT_EQ(waiter.ended_frame, 4);
    EXPECT_TRUE(wait.IsDone);
    EXPECT_FLOAT_EQ(wait.PassedTime, 1.0f);
}

TEST_F(WaitTest, PausedFramesAreNotCountedUnlessPausingIsRefused) {
    MyWFS paused(1.0f, false);
    Start(paused);
    engine.Frame();  // 0.25 s counted
    paused.PauseThisWait(true);
    engine.RunFrames(12);  // 3 s paused
    EXPECT_FLOAT_EQ(paused.PassedTime, 0.25f);
    paused.PauseThisWait(false);
    engine.RunFrames(2);
    EXPECT_EQ(waiter.ended_frame, -1);
    engine.Frame();
    // One counted frame, twelve paused and three more counted make 16.
    EXPECT_EQ(waiter.ended_frame, 16);

    MyWFS firm(1.0f, false);
    firm.SetIsPauseAble(false);
    // The request is dropped, not stored, so this wait needs just its four frames, from 16 to 20.
    firm.PauseThisWait(true);
    EXPECT_FALSE(firm.Paused);
    waiter.ended_frame = -1;
    Start(firm);
    engine.RunFrames(4);
    EXPECT_EQ(waiter.ended_frame, 20);
}

TEST_F(WaitTest, AtTimeScaleZeroOnlyAnUnscaledWaitEnds) {
    engine::Time::SetTimeScale(0);
    MyWFS scaled(1.0f, false);
    MyWFS unscaled(1.0f, true);
    auto& other = engine::GameObject::Create("other").AddComponent<Waiter>();
    Start(scaled);
    other.StartRoutine(other.Run(unscaled));
    engine.RunFrames(100);
    EXPECT_EQ(waiter.ended_frame, -1);
    EXPECT_FALSE(scaled.IsDone);
    // The unscaled wait counts real frame time and needs its usual four frames, while the scaled
    // one adds zero each time.
    EXPECT_EQ(other.ended_frame, 4);
    EXPECT_TRUE(unscaled.IsDone);
}

TEST_F(WaitTest, StoppingEndsTheWaitAtItsNextStepAndIsDoneFollowsIsDoneAble) {
    MyWFS wait(10.0f, false);
    Start(wait);
    engine.Frame();
    wait.StopThisWait();
    // The flag changes inside the call, but the routine only notices at its next step, one frame
    // later.
    EXPECT_TRUE(wait.IsDone);  // at once
    engine.Frame();
    EXPECT_EQ(waiter.ended_frame, 2);

    MyWFS quiet(10.0f, false);
    quiet.SetIsDoneAble(false);
    waiter.ended_frame = -1;
    Start(quiet);
    engine.Frame();
    quiet.StopThisWait();
    engine.Frame();
    EXPECT_EQ(waiter.ended_frame, 4);
    // The routine has ended, yet the flag stays false. With IsDoneAble off, IsDone cannot tell
    // whether a wait is over.
    EXPECT_FALSE(quiet.IsDone);

    // Turning IsDoneAble off clears a finish already recorded.
    MyWFS empty(0.0f, false);
    empty.SetIsDoneAble(false);
    EXPECT_FALSE(empty.IsDone);
}

TEST_F(WaitTest, ChangingTheLengthOrResettingTheCountActsAtTheNextStep) {
    MyWFS shortened(10.0f, false);
    Start(shortened);
    engine.RunFrames(4);  // 1 s counted
    // The 1 s already counted exceeds the new length, but nothing ends until the next step
    // compares the two.
    shortened.ChangeWaitTime(0.5f);
    EXPECT_EQ(waiter.ended_frame, -1);
    engine.Frame();
    EXPECT_EQ(waiter.ended_frame, 5);
    EXPECT_TRUE(shortened.IsDone);

    MyWFS restarted(1.0f, false);
    waiter.ended_frame = -1;
    Start(restarted);
    engine.RunFrames(3);  // 0.75 s counted
    restarted.ResetCounter();
    engine.RunFrames(3);
    EXPECT_EQ(waiter.ended_frame, -1);
    engine.Frame();
    // Started in frame 5 and reset after frame 8, the wait needs four full frames again and ends
    // in frame 12.
    EXPECT_EQ(waiter.ended_frame, 12);
}

TEST_F(WaitTest, CompareToSortsLargerHashesFirst) {
    std::vector<MyWFS> waits;
    // The extreme values are included because comparing by subtraction would overflow int. The
    // smallest is written as a difference since 2147483648 does not fit an int.
    for (int h : {5, -7, 2147483647, 0, -2147483647 - 1}) {
        waits.emplace_back(1.0f, false);
        waits.back().Hash = h;
    }
    EXPECT_EQ(waits[0].CompareTo(waits[1]), -1);
    EXPECT_EQ(waits[1].CompareTo(waits[0]), 1);
    EXPECT_EQ(waits[3].CompareTo(waits[3]), 0);
    // A negative result puts the first wait ahead. Equal hashes give 0 and so false, as std::sort
    // requires of its comparison.
    std::sort(waits.begin(), waits.end(), [](const MyWFS& a, const MyWFS& b) { return a.CompareTo(b) < 0; });
    std::vector<int> order;
    for (const MyWFS& w : waits) order.push_back(w.Hash);
    EXPECT_EQ(order, (std::vector<int>{2147483647, 5, 0, -7, -2147483647 - 1}));

    // Drawn over the whole range: both signs turn up among a few dozen waits.
    bool negative = false, positive = false;
    for (int i = 0; i < 64; ++i) {
        const MyWFS w(1.0f, false);
        negative |= w.Hash < 0;
        positive |= w.Hash > 0;
    }
    // If both signs are equally likely, 64 draws of a single sign have a chance of about 1 in
    // 2^63.
    EXPECT_TRUE(negative && positive);
}

}  // namespace
