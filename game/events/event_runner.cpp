/*
 * Turns engine callbacks into timed action lists: each callback passes a Moment to Begin, which
 * starts a RunMoment routine with that moment's delay and two lists. OnEnable may also start
 * DisableThis, a countdown that switches the whole object off. Its id is kept in disabling_, so
 * that OnDisable can cancel the countdown when only this component is switched off.
 */
#include "game/events/event_runner.hpp"

#include <exception>

#include "engine/core/game_object.hpp"
#include "engine/platform/log.hpp"
#include "engine/reflect/type_registry.hpp"
#include "game/events/register_types.hpp"

namespace game {

namespace {

// The strings are the names by which scene files and action lists reach these members, so renaming
// one also means changing the data that uses it.
void DeclareEventRunner(engine::TypeBuilder<EventRunner>& t) {
    t.Field("CanBeEnabledForPeriod", &EventRunner::CanBeEnabledForPeriod);
    t.Field("UseScaledTime", &EventRunner::UseScaledTime);
    t.Field("DelayUseScaledTime", &EventRunner::DelayUseScaledTime);
    t.Field("AwakeDelay", &EventRunner::AwakeDelay);
    t.Field("DoOnAwake", &EventRunner::DoOnAwake);
    t.Field("DoOnAwakeED", &EventRunner::DoOnAwakeED);
    t.Field("StartDelay", &EventRunner::StartDelay);
    t.Field("DoOnStart", &EventRunner::DoOnStart);
    t.Field("DoOnStartED", &EventRunner::DoOnStartED);
    t.Field("DestroyDelay", &EventRunner::DestroyDelay);
    t.Field("DoOnDestroy", &EventRunner::DoOnDestroy);
    t.Field("DoOnDestroyED", &EventRunner::DoOnDestroyED);
    t.Field("EnableDelay", &EventRunner::EnableDelay);
    t.Field("DoOnEnable", &EventRunner::DoOnEnable);
    t.Field("DoOnEnableED", &EventRunner::DoOnEnableED);
    t.Field("DisableDelay", &EventRunner::DisableDelay);
    t.Field("DoOnDisable", &EventRunner::DoOnDisable);
    t.Field("DoOnDisableED", &EventRunner::DoOnDisableED);
    t.Field("PEnTDelay", &EventRunner::PEnTDelay);
    t.Field("DoOnEnterTr", &EventRunner::DoOnEnterTr);
    t.Field("DoOnEnterTrED", &EventRunner::DoOnEnterTrED);
    t.Field("PExTDelay", &EventRunner::PExTDelay);
    t.Field("DoOnExitTr", &EventRunner::DoOnExitTr);
    t.Field("DoOnExitTrED", &EventRunner::DoOnExitTrED);
    t.Operation("SetDisablingTime", &EventRunner::SetDisablingTime);
}

}  // namespace

void RegisterEventRunnerTypes() {
    engine::RegisterComponent<EventRunner>("EventRunner", &DeclareEventRunner);
}

// An object that is inactive, itself or through a parent, runs no Awake actions; OnDestroy applies
// the same check.
void EventRunner::Awake() {
    if (Owner().ActiveInHierarchy()) Begin(Moment::Awake);
}

void EventRunner::Start() {
    Begin(Moment::Start);
}

void EventRunner::OnDestroy() {
    if (Owner().ActiveInHierarchy()) Begin(Moment::Destroy);
}

void EventRunner::OnEnable() {
    // The period is tested anew at each activation. With 2 the object goes dark 2 s after it is
    // enabled, and does so again after the next activation; with zero or less no countdown starts.
    if (CanBeEnabledForPeriod > 0) disabling_ = StartRoutine(DisableThis());
    Begin(Moment::Enable);
}

void EventRunner::OnDisable() {
    // When the object itself goes dark it no longer counts as active, and its routines end with
    // it: the actions run only when this component alone is switched off.
    if (!Owner().ActiveInHierarchy()) return;
    // Without this the countdown would go on and later switch off an object whose EventRunner is
    // already disabled.
    if (disabling_.Valid()) StopRoutine(disabling_);
    disabling_ = {};
    Begin(Moment::Disable);
}

void EventRunner::OnTriggerEnter(engine::physics::Collider3D& other) {
    // The tag is read from the collider's own object, so a tag set only on its parent does not
    // count.
    if (other.Owner().CompareTag("Player")) Begin(Moment::EnterTrigger);
}

void EventRunner::OnTriggerExit(engine::physics::Collider3D& other) {
    if (other.Owner().CompareTag("Player")) Begin(Moment::ExitTrigger);
}

// An exception that comes out of StartRoutine is logged with the object's path and goes no
// further, so the engine callback that led here returns normally.
void EventRunner::Begin(Moment m) {
    try {
        switch (m) {
            case Moment::Awake:
                StartRoutine(RunMoment(AwakeDelay, DoOnAwake, DoOnAwakeED));
                break;
            case Moment::Start:
                StartRoutine(RunMoment(StartDelay, DoOnStart, DoOnStartED));
                break;
            case Moment::Destroy:
                StartRoutine(RunMoment(DestroyDelay, DoOnDestroy, DoOnDestroyED));
                break;
            case Moment::Enable:
                StartRoutine(RunMoment(EnableDelay, DoOnEnable, DoOnEnableED));
                break;
            case Moment::Disable:
                StartRoutine(RunMoment(DisableDelay, DoOnDisable, DoOnDisableED));
                break;
            case Moment::EnterTrigger:
                StartRoutine(RunMoment(PEnTDelay, DoOnEnterTr, DoOnEnterTrED));
                break;
            case Moment::ExitTrigger:
                StartRoutine(RunMoment(PExTDelay, DoOnExitTr, DoOnExitTrED));
                break;
        }
    } catch (const std::exception& e) {
        engine::Log("evr0-run EventRunner on {}: {}", Owner().Path(), e.what());
    }
}

// The lists are taken by value: a copy shares the calls, and keeps them whatever happens to
// this component's fields while the delay runs.
engine::Routine EventRunner::RunMoment(float delay, engine::ActionList event, engine::ActionList actions) {
    // A delay of zero or less awaits nothing, so both lists run in one go as soon as the routine
    // runs.
    if (delay > 0) {
        if (DelayUseScaledTime)
            co_await engine::WaitSeconds{delay};
        else
            co_await engine::WaitRealSeconds{delay};
    }
    // The order is fixed: if the first list throws, the second one is not run.
    event.Invoke();
    actions.Invoke();
}

engine::Routine EventRunner::DisableThis() {
    if (UseScaledTime)
        co_await engine::WaitSeconds{CanBeEnabledForPeriod};
    else
        co_await engine::WaitRealSeconds{CanBeEnabledForPeriod};
    // Cleared before the object goes dark, because OnDisable then returns at its first check and
    // would leave the id of this ending routine behind.
    disabling_ = {};
    Owner().SetActive(false);
}

}  // namespace game
