#pragma once
// SetParticleLife: keeps a particle stream's reach equal to the distance to its target (the
// goal ball, the object's parent or a named object) by fitting the particles' lifetime, their
// start speed or the emitter's depth scale, at activation or every frame. Late in the stream's
// life it can take the particles over and pull them onto the target, or aim them at it. When
// the stream has run its course it switches its own object off (after PlusSubEmitterLife, so
// that sub-emitters can finish).

#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/particles/particle.hpp"

namespace engine {
class ParticleSystem;
}

namespace game {

class RotateParticle;

class SetParticleLife : public engine::Component {
  public:
    enum class AttractMode : std::int32_t { Move = 0, Slerp = 1, Lerp = 2, SlerpUC = 3, LerpUC = 4 };

    bool AllowThisToDisableParticle = true;
    bool UseScale = false;
    bool UseSpeed = false;
    bool TargetIsPlayer = false;
    bool TargetIsMyParent = false;
    engine::Ref<engine::GameObject> Target;  // none: the goal ball
    float LifeTimeFactor = 1;
    bool ContinueOnUpdate = false;
    bool GetSpeedJustOnce = true;
    bool AttractByTarget = false;
    bool justAttract = false;
    bool JustChangeTheDirection = false;
    bool ChangeDirectionJustOnce = false;
    float PercentLifeAttractive = 0.8f;
    AttractMode AttractiveMode = AttractMode::Move;
    float PlusSubEmitterLife = 0;  // seconds

    float partSpeed = -1000;
    float PartLifetime = 0;  // seconds
    float TimePassed = 0;    // scaled seconds since activation
    float speed = 0;         // this frame's pull
    std::int32_t particlesCount = 0;
    std::vector<engine::particles::Particle> particles;
    bool NoiseWasEnable = false;
    bool RotateParticleWasEnabel = false;
    bool Continue = true;
    bool GotSpeed = false;
    float ConstSpeed = 0;

    engine::Ref<engine::ParticleSystem> PS;
    engine::Ref<RotateParticle> Rotator;

    float PartSpeed() const;
    float GetSpeedOfMainParticle();
    void UpdateLife();
    void DisableObject();
    void DisableObjectNow();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

  private:
    engine::GameObject* TargetObject() const;
    void TakeOver(engine::ParticleSystem& ps, float dt);
    engine::Routine SwitchOffLater(float seconds);
    engine::RoutineId switch_off_{};
    bool switching_off_ = false;
};

}  // namespace game
