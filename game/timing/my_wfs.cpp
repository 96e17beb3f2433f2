/*
 * Counts frame time in a stepped routine, which pausing, stopping, resetting and resizing steer
 * only through fields that its loop rereads each frame.
 */
#include "game/timing/my_wfs.hpp"

#include <limits>

#include "engine/core/time.hpp"
#include "game/shared/my_math.hpp"

namespace game {

MyWFS::MyWFS(float Seconds, bool UnscaledTime)
    : UnscaledTime(UnscaledTime),
      Hash(MyMath::Random(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), true)) {
    if (Seconds > 0) {
        WaitTillTime = Seconds;
        Continue = true;
        IsDone = false;
    } else {
        // An empty wait is finished from the start.
        WaitTillTime = 0;
        Continue = false;
        IsDone = true;
    }
}

engine::Routine MyWFS::WFS() {
    // The first test comes before any counting, so a finished or stopped wait ends at once.
    while (Continue && PassedTime < WaitTillTime) {
        co_await engine::NextFrame{};
        // A paused wait still steps, so a stop can end it. With 0.75 s frames a 2 s wait ends on
        // the third, at 2.25.
        if (!Paused)
            PassedTime += UnscaledTime ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime();
    }
    if (_IsDoneAble) IsDone = true;
}

void MyWFS::PauseThisWait(bool Pause) {
    if (_IsPauseAble) Paused = Pause;
}

void MyWFS::StopThisWait() {
    Continue = false;
    if (_IsDoneAble) IsDone = true;
}

// Leaves Continue and IsDone alone, so a wait that ran out can run WFS() again, while a stopped
// one ends at once.
void MyWFS::ResetCounter() {
    PassedTime = 0;
}

void MyWFS::ChangeWaitTime(float Seconds) {
    WaitTillTime = Seconds;
}

// Compares because subtracting two hashes from the whole int range could overflow.
int MyWFS::CompareTo(const MyWFS& that) const {
    if (Hash > that.Hash) return -1;
    if (Hash < that.Hash) return 1;
    return 0;
}

void MyWFS::SetIsDoneAble(bool value) {
    _IsDoneAble = value;
    if (!value) IsDone = false;
}

}  // namespace game
