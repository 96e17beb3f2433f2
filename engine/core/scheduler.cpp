/*
 * Runs coroutines in numbered slots, from their start through each wait to their end. Start puts a
 * routine in a slot and Run resumes it; a wait inside it reaches Suspend, which records the
 * innermost frame and queues the slot with its generation. ResumeDue and ResumeEndOfFrame walk
 * those queues and call Run again. Slots are reused, so ids and queue items count only while their
 * generation matches the entry's.
 */
#include "engine/core/scheduler.hpp"

#include <algorithm>
#include <cassert>

#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/platform/log.hpp"

namespace engine {

namespace detail {
void SuspendRoutine(std::uint32_t slot, WaitKind kind, double seconds, std::coroutine_handle<> h) {
    Engine::Current().Routines().Suspend(slot, kind, seconds, h);
}
}  // namespace detail

RoutineScheduler::~RoutineScheduler() {
    // Slot 0 is the unused one. Destroying the outermost frame is enough: a nested routine is
    // owned by a Routine object in the frame that awaits it.
    for (std::uint32_t i = 1; i < entries_.size(); ++i)
        if (entries_[i].in_use) entries_[i].root.destroy();
}

// Takes the slot freed last, else appends one; a free_head_ of 0 means no free slot, as slot 0 is
// never handed out. Appending may move the entries, so references into entries_ do not survive
// this call.
std::uint32_t RoutineScheduler::Allocate() {
    std::uint32_t slot;
    if (free_head_ != 0) {
        slot = free_head_;
        free_head_ = entries_[slot].next_free;
    } else {
        slot = static_cast<std::uint32_t>(entries_.size());
        entries_.push_back(Entry{});
    }
    entries_[slot].in_use = true;
    ++live_;
    return slot;
}

void RoutineScheduler::Free(std::uint32_t slot) {
    Entry& e = entries_[slot];
    // A coroutine may be destroyed only while it is suspended, so a running one has to go through
    // stop_requested.
    assert(e.in_use && !e.running);
    Routine::Handle root = e.root;
    if (e.owner) {
        auto& list = e.owner->routines_;
        list.erase(std::find(list.begin(), list.end(), slot));
    }
    // The new generation makes old ids and queue items stale: {4, 1} no longer matches once slot 4
    // is at generation 2. Wrapping round skips 0.
    const std::uint32_t generation = e.generation + 1;
    e = Entry{};
    e.generation = generation == 0 ? 1 : generation;
    e.next_free = free_head_;
    free_head_ = slot;
    --live_;
    // Destroy last: the frame's locals may stop or start other routines from destructors.
    if (root) root.destroy();
}

// Takes over the coroutine frame and runs it to its first wait before returning. An empty routine
// or an inactive object gives an invalid id, and a routine that never waits has already ended when
// its id comes back.
RoutineId RoutineScheduler::Start(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    if (!owner.Owner().ActiveInHierarchy()) {
        LogError("Routine on \"{}\" not started: the object is inactive", owner.Owner().Path());
        h.destroy();
        return {};
    }
    const std::uint32_t slot = Allocate();
    Entry& e = entries_[slot];
    e.root = h;
    e.leaf = h;
    e.owner = &owner;
    h.promise().slot = slot;
    owner.routines_.push_back(slot);
    // Built before Run, which may free the slot or move the entries and leave e dangling.
    const RoutineId id{slot, e.generation};
    Run(slot);
    return id;
}

void RoutineScheduler::Run(std::uint32_t slot) {
    {
        Entry& e = entries_[slot];
        e.running = true;
        std::coroutine_handle<> leaf = e.leaf;
        leaf.resume();  // may grow entries_: re-read the entry afterwards
    }
    Entry& e = entries_[slot];
    e.running = false;
    // Asks the outermost frame, not the leaf: a nested routine that ends hands control to its
    // parent within the same resume.
    if (e.root.done()) {
        if (auto ex = e.root.promise().exception) {
            try {
                std::rethrow_exception(ex);
            } catch (const std::exception& err) {
                LogException("Routine on \"{}\" ended by an exception: {}",
                             e.owner ? e.owner->Owner().Path() : std::string("?"), err.what());
            } catch (...) {
                LogException("Routine on \"{}\" ended by an exception",
                             e.owner ? e.owner->Owner().Path() : std::string("?"));
            }
        }
        Free(slot);
    } else if (e.stop_requested) {
        Free(slot);
    }
}

// Called from inside Run, while the routine is suspending. Only the innermost frame is kept, since
// that is the one to resume; its parents continue as it ends.
void RoutineScheduler::Suspend(std::uint32_t slot, WaitKind kind, double seconds,
                               std::coroutine_handle<> leaf) {
    assert(slot != 0 && slot < entries_.size() && entries_[slot].in_use);
    Entry& e = entries_[slot];
    const TimeState& t = Engine::Current().TimeNow();
    e.leaf = leaf;
    e.kind = kind;
    e.frame = t.frame_count;
    // A scaled wait of 0.5 s begun at time 10 is due in the first later frame whose time is at
    // least 10.5.
    e.until = kind == WaitKind::RealSeconds ? t.unscaled_time + seconds : t.time + seconds;
    (kind == WaitKind::EndOfFrame ? end_of_frame_ : waiting_).push_back({slot, e.generation});
}

void RoutineScheduler::Stop(RoutineId id) {
    // A stale id is ignored, so stopping twice does no harm. The queue item of a stopped routine
    // stays behind and is dropped when its generation fails to match.
    if (!IsRunning(id)) return;
    Entry& e = entries_[id.slot];
    if (e.running)
        e.stop_requested = true;  // it is on the stack: end it when it next suspends
    else
        Free(id.slot);
}

void RoutineScheduler::StopAll(Component& owner) {
    // Copy: freeing edits the owner's list.
    const std::vector<std::uint32_t> slots = owner.routines_;
    for (std::uint32_t slot : slots) Stop({slot, entries_[slot].generation});
}

// True while the routine waits as well as while it executes, until its slot is freed.
bool RoutineScheduler::IsRunning(RoutineId id) const {
    return id.slot != 0 && id.slot < entries_.size() && entries_[id.slot].in_use &&
           entries_[id.slot].generation == id.generation;
}

bool RoutineScheduler::IsDue(const Entry& e) const {
    const TimeState& t = Engine::Current().TimeNow();
    // A wait begun in this frame is not due yet, which holds even a wait of 0 s back to a later
    // frame.
    if (e.frame >= t.frame_count) return false;
    switch (e.kind) {
        case WaitKind::NextFrame:
            return true;
        case WaitKind::ScaledSeconds:
            return t.time >= e.until;
        case WaitKind::RealSeconds:
            return t.unscaled_time >= e.until;
        case WaitKind::EndOfFrame:
            return true;
    }
    return false;
}

void RoutineScheduler::ResumeDue() {
    // Waits that begin while this runs go to the fresh list and wait for a later frame.
    std::swap(waiting_, due_scratch_);
    waiting_.clear();
    for (std::size_t i = 0; i < due_scratch_.size(); ++i) {
        const Waiting w = due_scratch_[i];
        // Used only before Run, which may move the entries.
        const Entry& e = entries_[w.slot];
        if (!e.in_use || e.generation != w.generation) continue;  // stopped meanwhile
        if (IsDue(e))
            Run(w.slot);
        else
            waiting_.push_back(w);
    }
    due_scratch_.clear();
}

void RoutineScheduler::ResumeEndOfFrame() {
    // Whatever was queued before the swap resumes without asking IsDue. A routine that waits for
    // the end of the frame again lands in the emptied list and runs at the next call.
    std::swap(end_of_frame_, eof_scratch_);
    end_of_frame_.clear();
    for (const Waiting w : eof_scratch_) {
        const Entry& e = entries_[w.slot];
        if (e.in_use && e.generation == w.generation) Run(w.slot);
    }
    eof_scratch_.clear();
}

}  // namespace engine
