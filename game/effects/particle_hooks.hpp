#pragma once
// Particle event hooks. OnParticlesDiesCollides, beside a particle system, turns three particle
// happenings into runs of the level's action lists: the effect ending (its object switched
// off), a particle hitting something on CollisionLayer (with copies of templates made where it
// hit), and particles entering a trigger. One gate counts the events of an activation
// (MaxCountEventDetect) and spaces them (CdBetweenEventDetect); each event that passes runs its
// lists LoopMethosCount times. ResetParticleOnEnable restarts its particle system, children
// included, each time its object is switched on.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/layers.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/reflect/action_list.hpp"

namespace game {

class OnParticlesDiesCollides : public engine::Component, public engine::ParticleListener {
  public:
    std::int16_t MaxCountEventDetect = 1;
    float CdBetweenEventDetect = 0;  // seconds
    bool CdIsScaledTime = true;
    std::int16_t LoopMethosCount = 1;
    bool CheckCollisionLayer = true;
    engine::LayerMask CollisionLayer{1u << 19};
    engine::ActionList OnParticleDies;
    engine::ActionList OnParticleCollides;
    engine::ActionList OnParticleDiesOrCollides;
    engine::ActionList DoOnParticleTrigger;
    std::vector<engine::Ref<engine::GameObject>> InstantiateAtCollision;  // templates
    engine::Vec3 OffsetIAC{0, 0, 0};
    bool ManualCheckOnDie = false;
    float radius = 1;
    bool SetTriggerTransforms = false;
    bool AddTriggerPlayer = true;
    std::vector<engine::Ref<engine::GameObject>> TriggerTransforms;

    std::int16_t Counter = 0;
    double TimeCd = 0;
    engine::Ref<engine::ParticleSystem> part;
    std::optional<std::vector<engine::particles::Particle>> enter;
    std::vector<engine::particles::CollisionEvent> collisionEvents;
    bool TriggerAlreadySeted = false;

    double TimeNow() const;
    // Reports one collision event through the gate.
    void CollisionExecution();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnParticleCollision(engine::ParticleSystem& system, engine::GameObject& other) override;
    void OnParticleTrigger(engine::ParticleSystem& system) override;

  private:
    bool GateOpen() const;
    // Passes the gate (which must be open) and runs the lists LoopMethosCount times.
    void Pass(std::initializer_list<const engine::ActionList*> lists);
    void RegisterTriggers();
    bool AnythingNear() const;
};

class ResetParticleOnEnable : public engine::Component {
  public:
    engine::Ref<engine::ParticleSystem> PS;

    void Awake() override;
    void OnEnable() override;
};

}  // namespace game
