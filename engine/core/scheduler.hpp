#pragma once
// RoutineScheduler: keeps the routines that are waiting and resumes them when they are due.
// Owned by the Engine; game code uses Component::StartRoutine and the waits of routine.hpp.

#include <cstdint>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {

class Component;

class RoutineScheduler {
  public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineId Start(Component& owner, Routine routine);
    void Stop(RoutineId id);
    void StopAll(Component& owner);
    bool IsRunning(RoutineId id) const;
    std::size_t Count() const { return live_; }

    // Frame phases: the routine phase (after Update) and the end-of-frame phase.
    void ResumeDue();
    void ResumeEndOfFrame();

    void Suspend(std::uint32_t slot, WaitKind kind, double seconds, std::coroutine_handle<> leaf);

  private:
    struct Entry {
        Routine::Handle root;
        std::coroutine_handle<> leaf;
        Component* owner = nullptr;
        std::int64_t frame = 0;  // the frame it started waiting in
        double until = 0;        // the time it waits for
        std::uint32_t generation = 1;
        std::uint32_t next_free = 0;
        WaitKind kind = WaitKind::NextFrame;
        bool running = false;
        bool stop_requested = false;
        bool in_use = false;
    };
    struct Waiting {
        std::uint32_t slot;
        std::uint32_t generation;
    };

    std::uint32_t Allocate();
    void Run(std::uint32_t slot);
    void Free(std::uint32_t slot);
    bool IsDue(const Entry& e) const;

    std::vector<Entry> entries_{Entry{}};  // slot 0 is never used
    std::uint32_t free_head_ = 0;
    std::size_t live_ = 0;
    std::vector<Waiting> waiting_, due_scratch_;
    std::vector<Waiting> end_of_frame_, eof_scratch_;
};

}  // namespace engine
