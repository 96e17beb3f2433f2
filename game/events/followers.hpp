#pragma once
// Followers for decorations and moving parts. LookAtObject keeps an object (or the emission
// shape of its particle system) turned toward a target, by default the goal ball, and can hold
// it at another target plus an offset. FollowTweenPath sends its object along a path of nodes
// drawn in the level, shortly after each activation.

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/tween/path_curve.hpp"

namespace engine {
class ParticleSystem;
class TweenPath;
}  // namespace engine

namespace game {

class LookAtObject : public engine::Component {
  public:
    engine::Ref<engine::GameObject> Source;  // what is turned and placed; this object when none
    bool JustOnEnable = true;                // turn once per activation
    bool ChangeRotation = true;
    bool TargetIsPlayer = false;
    bool TargetIsMyParent = false;
    engine::Ref<engine::GameObject> Target;
    bool RotateParticleShape = false;
    bool AlsoChangePosition = false;
    bool PosTargetIsPlayer = true;
    engine::Ref<engine::GameObject> PosTarget;
    engine::Vec3 Addon{0, 0, 0};  // world offset from the position target
    bool StartLookingb = false;
    bool StartPos = false;

    void StartLooking() { StartLookingb = static_cast<bool>(Target); }
    void StopLooking() { StartLookingb = false; }
    void StartPosing() { StartPos = static_cast<bool>(PosTarget); }
    void StopPosing() { StartPos = false; }
    void DoJob();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

  private:
    engine::Ref<engine::ParticleSystem> shape_;  // with RotateParticleShape
};

class FollowTweenPath : public engine::Component {
  public:
    bool ResetPositionOnEnable = true;
    std::vector<engine::Ref<engine::GameObject>> DeactiveActivePrewarm;
    engine::Ref<engine::TweenPath> Path;
    float time = 5;  // seconds per pass
    engine::TweenEase easeType = engine::TweenEase::EaseInOutSine;
    engine::TweenLoop loopType = engine::TweenLoop::None;
    bool orientToPath = false;
    float lookahead = 0.05f;
    engine::Vec3 DefPos{0, 0, 0};  // where the object was created

    void run();
    // The point at fraction t of the path, as the pass reaches it; zero without a path.
    engine::Vec3 PointOnPath(float t) const;

    void Awake() override;
    void OnEnable() override;

  private:
    engine::Routine RunSoon();
};

}  // namespace game
