#pragma once
// Effect rotators. RotateParticle spins an object (or the emitter shape of the particle system
// beside it) at a steady rate, or swings it around another object one degree a frame, and can
// put it back as it was when it is switched off. RotateParticleBySpeed turns a trail to point
// away from the way its body moves, twenty times a second, and only when the way has changed by
// more than a few degrees.

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "game/timing/my_cont_time.hpp"

namespace engine {
class ParticleSystem;
namespace physics {
class Rigidbody2D;
}
}  // namespace engine

namespace game {

class RotateParticle : public engine::Component {
  public:
    engine::Ref<engine::GameObject> GoToRotate;  // none: this object
    engine::Vec3 Speed{0, 0, 0};                 // degrees per second, per axis
    bool local = true;  // turn about its own axes and keep its local rotation (else the world's)
    bool ResetToDefault = false;
    bool UseParticleShape = false;
    engine::Ref<engine::GameObject> RotateAround;

    engine::Ref<engine::ParticleSystem> PS;
    engine::Quat DefaultRotation{1, 0, 0, 0};

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

  private:
    bool KeepsRotation() const { return ResetToDefault && !UseParticleShape && !RotateAround; }
};

class RotateParticleBySpeed : public engine::Component {
  public:
    engine::Ref<engine::physics::Rigidbody2D> rb;
    MyContTime::UpdateType UT = MyContTime::UpdateType::None;
    float lastAngle = 10000;  // degrees

    void OnEnable() override;
    void OnDisable() override;
    void CheckRotate(float DeltaTime);
};

}  // namespace game
