/*
 * Switches a component on and off and passes its routine calls to the current engine's scheduler.
 * SetEnabled keeps live_ in step with the engine's step lists, and the destructor withdraws
 * whatever is still registered.
 */
#include "engine/core/component.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

namespace engine {

Component::~Component() {
    // Normally the engine has already unregistered it; this covers objects torn down with
    // their engine, or detached objects that never joined the world.
    if (!Engine::HasCurrent()) return;
    Engine& e = Engine::Current();
    if (!routines_.empty()) e.Routines().StopAll(*this);
    e.UnregisterSteps(*this);
}

Transform& Component::GetTransform() const {
    return owner_->GetTransform();
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Detached, inactive or not yet awoken: only the flag changes, and no callback runs.
    if (!owner_ || !owner_->ActiveInHierarchy() || !awoken_) return;
    Engine& e = Engine::Current();
    if (enabled && !live_ && !destroying_) {
        live_ = true;
        // A component that has started goes straight back to its frame steps. Otherwise it is
        // queued, and RunPendingStarts registers the steps after Start.
        if (started_)
            e.RegisterSteps(*this);
        else
            e.QueueStart(*this);
        SafeCall(*this, &Component::OnEnable);
    } else if (!enabled && live_) {
        live_ = false;
        e.UnregisterSteps(*this);
        SafeCall(*this, &Component::OnDisable);
    }
}

RoutineId Component::StartRoutine(Routine routine) {
    return Engine::Current().Routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
    Engine::Current().Routines().Stop(id);
}

void Component::StopAllRoutines() {
    Engine::Current().Routines().StopAll(*this);
}

}  // namespace engine
