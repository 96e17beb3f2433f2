#pragma once
// A wait of some seconds for stepped routines that, unlike a plain timed wait, can be paused
// and resumed, stopped early, restarted from zero and lengthened or shortened while it runs,
// and tells afterwards whether it ran to its end. It counts scaled game time, or real time
// when UnscaledTime is set.
//
//   MyWFS wait(2.0f, false);           // kept as a member: it must outlive its routine
//   co_await wait.WFS();               // inside a routine started with StartRoutine
//
// WFS() works on this object, so the object must stay alive (and stay where it is) for as
// long as the routine runs; a member of the component that runs the routine does, since the
// component's routines end with it.

#include "engine/core/routine.hpp"

namespace game {

class MyWFS {
  public:
    // A wait of Seconds; zero or less makes a wait that is finished from the start.
    MyWFS(float Seconds, bool UnscaledTime);

    // The stepped routine of the wait: it tests at once, then counts one frame's time per
    // frame (unless paused) and ends at the first frame in which the count reaches
    // WaitTillTime, or at the first step after the wait is stopped.
    engine::Routine WFS();

    // Pauses or resumes the counting; nothing when pausing is not allowed.
    void PauseThisWait(bool Pause);
    // Ends the wait at its next step; counts as finished when IsDoneAble.
    void StopThisWait();
    // Counts from zero again.
    void ResetCounter();
    // A new length, read at the next step; one below PassedTime ends the wait then.
    void ChangeWaitTime(float Seconds);
    // Orders waits by Hash, larger first: -1 when this Hash is greater, 1 when smaller.
    int CompareTo(const MyWFS& that) const;

    // Whether finishing may set IsDone. Turning it off also clears IsDone.
    bool IsDoneAble() const { return _IsDoneAble; }
    void SetIsDoneAble(bool value);
    bool IsPauseAble() const { return _IsPauseAble; }
    void SetIsPauseAble(bool value) { _IsPauseAble = value; }

    bool IsDone = false;  // finished (only ever set while IsDoneAble)
    bool Continue = false;
    bool UnscaledTime = false;
    float WaitTillTime = 0;
    float PassedTime = 0;
    bool Paused = false;
    int Hash = 0;  // drawn over the whole int range at construction; the sort key of waits

  private:
    bool _IsDoneAble = true;
    bool _IsPauseAble = true;
};

}  // namespace game
