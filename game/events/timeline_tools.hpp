#pragma once
// TimelineTools: a list of scripted records for a level: move records slide their targets to a
// destination along an easing curve (all of the list, or the records of one code string, on
// request from action lists), and two kinds of record keep animators and particle systems
// running in unscaled time while the component is active, so they go on while the game is
// slowed or stopped.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/reflect/fwd.hpp"
#include "game/shared/my_math.hpp"

namespace game {

// One record of a TimelineTools list.
struct TimelineToolsObject {
    enum class Action : std::int32_t {
        MovePositionExact = 0,
        MovePositionRelative = 1,
        AnimatorFactors = 2,
        ParticleUnscaled = 3
    };

    std::string HashCodeExecute;  // the code that selects this record for ExecuteThisHashCode
    engine::Ref<engine::GameObject> GO;
    std::vector<engine::Ref<engine::GameObject>> BulkGos;
    // GO (when set) and then BulkGos, built on creation; GO and BulkGos are cleared then.
    std::vector<engine::Ref<engine::GameObject>> AllGos;
    float FirstDelay = 0;
    bool UseScaledTimeFD = true;
    Action action = Action::MovePositionExact;
    bool DefPositionIsItself = true;
    bool UseVector3DefPosition = false;
    engine::Vec3 DefPositionV3{0, 0, 0};
    engine::Ref<engine::GameObject> DefPosition;
    bool UseVector3NewPosition = false;
    engine::Vec3 NewPositionV3{0, 0, 0};  // the destination, or a relative move's offset
    engine::Ref<engine::GameObject> NewPosition;
    float ActionDuration = 0;
    bool UseScaledTimeAD = true;
    MyMath::EaseType easeType = MyMath::EaseType::Linear;
    bool AnimUnscaledUpdateMode = true;
    bool AnimCullingAlwaysAnimate = true;
    // What the first activation found, to put back.
    bool DefAnimUnscaledUpdateMode = false;
    bool DefAnimCullingAlwaysAnimate = false;
    bool GotDefAnimator = false;
    bool DefParticleUnscaled = false;
    bool GotDefParticle = false;

    bool IsMove() const {
        return action == Action::MovePositionExact || action == Action::MovePositionRelative;
    }

    static void Reflect(engine::TypeBuilder<TimelineToolsObject>& t);
};

class TimelineTools : public engine::Component {
  public:
    bool ExecuteAllOnEnable = false;
    std::int16_t CountExecuteOnEnable = 1;  // activations that may still run the whole list
    std::vector<TimelineToolsObject> ActionsToDO;
    bool PauseCos = false;  // running moves stand still

    void JustExecuteAllList() { ExecuteList("", true); }
    void ExecuteThisHashCode(const std::string& hashCodeExecute) { ExecuteList(hashCodeExecute, false); }
    void ExecuteList(const std::string& hashCodeExecute, bool JustRunALl);
    void PauseRoutines(bool Pause) { PauseCos = Pause; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // The move loop runs while the progress is below this: short moves stop at 95 % of their
    // time and jump to the end; from 6 s of length plus elapsed time on they keep holding the
    // (clamped) end until 99 times their length has passed.
    static float EndThreshold(float length, float elapsed) { return length + elapsed < 6.0f ? 0.95f : 99.0f; }

  private:
    static void GOS(TimelineToolsObject& tto);
    engine::Routine Execute(TimelineToolsObject tto);
    engine::Routine Move(engine::Ref<engine::GameObject> trans, bool DefPosIsItself,
                         engine::Ref<engine::GameObject> DefPosT, engine::Vec3 DefPosV3, bool UseV3ForDefPos,
                         engine::Ref<engine::GameObject> Dest, engine::Vec3 DestV3, bool UseV3ForDesPos,
                         MyMath::EaseType easeType, float Duration, bool ScaledTime, bool RelativeMove);
    void OtherActions(bool DoAction);
    void AnimatorsActionsNow(engine::GameObject* go, bool DoAction, TimelineToolsObject& tto);
    void ParticleTimeScaleNow(engine::GameObject* go, bool doAction, TimelineToolsObject& tto);
};

}  // namespace game
