// Stepped routines: when they resume, nesting, and how they end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/routine.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using engine::EndOfFrame;
using engine::Engine;
using engine::GameObject;
using engine::NextFrame;
using engine::Routine;
using engine::WaitRealSeconds;
using engine::WaitSeconds;

// Runs coroutines on a component and checks in which frame, and where within it, they go on.
// Host's routines and its Update write to one log with the frame number in front, so "0:" marks
// what ran before the first frame. A test starts a routine, which runs to its first wait inside
// StartRoutine, then steps the engine and compares the log. The engine keeps the list of live
// routines, and a count of 0 shows that ended or stopped ones have left it.
class Host : public engine::Component {
  public:
    std::vector<std::string> log;
    void Note(std::string s) {
        log.push_back(std::to_string(engine::Time::FrameCount()) + ":" + std::move(s));
    }
    void Update() override { Note("Update"); }

    // Waits once per step, so "end" comes n frames after the start. Frames(2) started before the
    // first frame gives 0:step0, 1:step1, 2:end.
    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Note("step" + std::to_string(i));
            co_await NextFrame{};
        }
        Note("end");
    }
    Routine Inner() {
        Note("inner-begin");
        co_await NextFrame{};
        Note("inner-end");
    }
    // Inner starts inside the co_await, and when it ends Outer goes on in the same frame. The
    // second Inner therefore begins in frame 1 and ends in frame 2.
    Routine Outer() {
        Note("outer-begin");
        co_await Inner();
        Note("outer-after-inner");
        co_await Inner();
        Note("outer-end");
    }
    Routine Scaled(double s) {
        co_await WaitSeconds{s};
        Note("scaled");
    }
    Routine Real(double s) {
        co_await WaitRealSeconds{s};
        Note("real");
    }
    Routine AtEnd() {
        co_await EndOfFrame{};
        Note("eof");
    }
    Routine Throws() {
        // Puts the throw into a later frame, so the exception comes out of a resume and not out of
        // StartRoutine.
        co_await NextFrame{};
        throw std::runtime_error("bad step");
    }
    Routine CatchesInner() {
        try {
            co_await Throws();
        } catch (const std::exception& e) {
            Note(std::string("caught ") + e.what());
        }
    }
    Routine DeactivatesSelf() {
        Note("before");
        // Ends the object's routines, but a running body isn't cut off: it goes on to its next
        // co_await and is dropped there.
        Owner().SetActive(false);
        Note("still running until the next wait");
        co_await NextFrame{};
        Note("never");
    }
};

class Routines : public ::testing::Test {
  protected:
    Routines() : host(GameObject::Create("host").AddComponent<Host>()) {
        engine.TimeNow().fixed_delta_time = 1.0f;
    }
    using V = std::vector<std::string>;
    V Take() { return std::exchange(host.log, {}); }
    // Declared before host because members are built in this order, and host's initializer already
    // needs an engine to create its object in.
    Engine engine;
    // Refers to a component that belongs to its object; once that object is destroyed, the
    // reference must not be used.
    Host& host;
};

TEST_F(Routines, StartRunsToFirstWaitAndResumesAfterUpdateEachFrame) {
    host.StartRoutine(host.Frames(2));
    EXPECT_EQ(Take(), (V{"0:step0"}));
    engine.RunFrames(3);
    EXPECT_EQ(Take(), (V{"1:Update", "1:step1", "2:Update", "2:end", "3:Update"}));
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST_F(Routines, StartedDuringUpdateDoesNotResumeInTheSameFrame) {
    struct Starter : engine::Component {
        Host* host = nullptr;
        bool once = false;
        void Update() override {
            if (!once) host->StartRoutine(host->Frames(1));
            once = true;
        }
    };
    // Added after Host, so its Update runs second and "1:step0" follows "1:Update". The wait
    // reached in frame 1 ends in frame 2.
    host.Owner().AddComponent<Starter>().host = &host;
    engine.RunFrames(2);
    EXPECT_EQ(Take(), (V{"1:Update", "1:step0", "2:Update", "2:end"}));
}

TEST_F(Routines, NestedRoutineRunsAtOnceAndOuterResumesWhenItEnds) {
    host.StartRoutine(host.Outer());
    EXPECT_EQ(Take(), (V{"0:outer-begin", "0:inner-begin"}));
    engine.RunFrames(2);
    EXPECT_EQ(Take(), (V{"1:Update", "1:inner-end", "1:outer-after-inner", "1:inner-begin", "2:Update",
                         "2:inner-end", "2:outer-end"}));
}

TEST_F(Routines, ScaledWaitStandsStillAtTimeScaleZeroWhileRealWaitGoesOn) {
    auto& clock = static_cast<engine::FixedClock&>(engine.GetClock());
    clock.SetFrameSeconds(0.1);
    engine::Time::SetTimeScale(0);
    host.StartRoutine(host.Scaled(0.25));
    host.StartRoutine(host.Real(0.25));
    engine.RunFrames(10);
    V log = Take();
    // After two frames 0.2 s have passed, which is too little; the third brings 0.3 s, so the wait
    // ends in frame 3.
    EXPECT_EQ(std::count(log.begin(), log.end(), "3:real"), 1) << "0.1 + 0.1 + 0.1 >= 0.25";
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& s) { return s.ends_with("scaled"); }), 0);
    engine::Time::SetTimeScale(1);
    engine.RunFrames(3);
    log = Take();
    // Scaled time starts to count in frame 11, so 0.25 s is passed in frame 13.
    EXPECT_NE(std::find(log.begin(), log.end(), "13:scaled"), log.end());
}

TEST_F(Routines, ZeroSecondWaitStillResumesNextFrame) {
    host.StartRoutine(host.Scaled(0));
    // The wait suspends even for zero seconds, so nothing is noted inside StartRoutine.
    EXPECT_TRUE(Take().empty());
    engine.Frame();
    EXPECT_EQ(Take(), (V{"1:Update", "1:scaled"}));
}

TEST_F(Routines, EndOfFrameResumesAfterLateUpdateOfTheSameFrame) {
    struct Late : engine::Component {
        Host* host = nullptr;
        void LateUpdate() override { host->Note("Late"); }
    };
    host.Owner().AddComponent<Late>().host = &host;
    engine.Frame();
    Take();
    host.StartRoutine(host.AtEnd());
    engine.Frame();
    EXPECT_EQ(Take(), (V{"2:Update", "2:Late", "2:eof"}));
}

TEST_F(Routines, StopOneOrAll) {
    auto a = host.StartRoutine(host.Frames(5));
    host.StartRoutine(host.Frames(5));
    Take();
    host.StopRoutine(a);
    host.StopRoutine(a);  // already stopped: nothing
    engine.Frame();
    // Two routines were started; the single step1 belongs to the one that wasn't stopped.
    EXPECT_EQ(Take(), (V{"1:Update", "1:step1"}));
    host.StopAllRoutines();
    engine.Frame();
    EXPECT_EQ(Take(), (V{"2:Update"}));
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST_F(Routines, DisablingTheComponentKeepsRoutinesButDeactivatingTheObjectEndsThem) {
    host.StartRoutine(host.Frames(3));
    host.SetEnabled(false);
    engine.Frame();
    // The disabled Host has no Update entry in frame 1, yet its routine went on.
    EXPECT_EQ(Take(), (V{"0:step0", "1:step1"}));
    host.Owner().SetActive(false);
    // Switching the object on again doesn't bring the routine back. The component is still
    // disabled, so the log stays empty altogether.
    host.Owner().SetActive(true);
    engine.RunFrames(3);
    EXPECT_EQ(Take(), V{});
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST_F(Routines, RoutineThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
    host.StartRoutine(host.DeactivatesSelf());
    EXPECT_EQ(Take(), (V{"0:before", "0:still running until the next wait"}));
    // The object is active again before the next frame, yet "never" doesn't appear: the routine
    // ended at its wait, not at its resume.
    host.Owner().SetActive(true);
    engine.RunFrames(2);
    EXPECT_EQ(Take(), (V{"1:Update", "2:Update"}));
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST_F(Routines, DestroyingTheObjectEndsItsRoutinesNestedOnesIncluded) {
    host.StartRoutine(host.Outer());
    engine::Destroy(&host.Owner());
    engine.Frame();  // resumes once more in this frame, then the object goes
    // host's component is gone by now, so its log can't be read and the engine's count is checked
    // instead.
    EXPECT_EQ(engine.Routines().Count(), 0u);
    engine.RunFrames(2);
}

TEST_F(Routines, CannotStartOnInactiveObject) {
    host.Owner().SetActive(false);
    testsupport::LogCapture log;
    // Calling Frames runs none of its body before the start, so a refused start leaves the log
    // without step0.
    EXPECT_FALSE(host.StartRoutine(host.Frames(1)).Valid());
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(log.Contains("inactive"));
}

TEST_F(Routines, ExceptionReachesTheAwaitingRoutineOrIsLoggedAtTheTop) {
    testsupport::LogCapture capture;
    host.StartRoutine(host.CatchesInner());
    host.StartRoutine(host.Throws());
    engine.Frame();
    const auto logged = capture.Messages(engine::LogKind::Exception);
    EXPECT_EQ(Take(), (V{"1:Update", "1:caught bad step"}));
    // One entry for two throws: the exception that CatchesInner caught isn't logged.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("bad step"), std::string::npos);
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

}  // namespace
