#pragma once
// EventRunner: what a level designer puts on an object to run action lists at the moments of
// its life (created, before its first frame, destroyed, switched on, switched off, and a
// "Player" object entering or leaving its 3D trigger), each after its own delay, and to switch
// the object off by itself a while after every activation (a door that stays open 2 s).

#include <array>

#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "engine/physics/physics3d.hpp"
#include "engine/reflect/action_list.hpp"

namespace game {

class EventRunner : public engine::Component, public engine::physics::ContactListener3D {
  public:
    float CanBeEnabledForPeriod = 0;  // > 0: deactivate the object this long after each activation
    bool UseScaledTime = true;        // for that period
    bool DelayUseScaledTime = true;   // for the delays of every moment

    // Per moment: its delay, then the engine event, then the toolkit actions (the "ED" lists).
    float AwakeDelay = 0;
    engine::ActionList DoOnAwake, DoOnAwakeED;
    float StartDelay = 0;
    engine::ActionList DoOnStart, DoOnStartED;
    float DestroyDelay = 0;
    engine::ActionList DoOnDestroy, DoOnDestroyED;
    float EnableDelay = 0;
    engine::ActionList DoOnEnable, DoOnEnableED;
    float DisableDelay = 0;
    engine::ActionList DoOnDisable, DoOnDisableED;
    float PEnTDelay = 0;
    engine::ActionList DoOnEnterTr, DoOnEnterTrED;
    float PExTDelay = 0;
    engine::ActionList DoOnExitTr, DoOnExitTrED;

    // Takes effect at the next activation.
    void SetDisablingTime(float Timer) { CanBeEnabledForPeriod = Timer; }

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::physics::Collider3D& other) override;
    void OnTriggerExit(engine::physics::Collider3D& other) override;

  private:
    enum class Moment { Awake, Start, Destroy, Enable, Disable, EnterTrigger, ExitTrigger };

    // Starts the moment's routine; an error on the way is swallowed.
    void Begin(Moment m);
    engine::Routine RunMoment(float delay, engine::ActionList event, engine::ActionList actions);
    engine::Routine DisableThis();

    engine::RoutineId disabling_;
};

}  // namespace game
