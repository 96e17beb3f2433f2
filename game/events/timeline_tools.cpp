/*
 * Runs a list of records, each either a timed move or a switch of animators or particle systems to
 * other settings. Awake gathers each record's targets into AllGos, which everything else reads.
 * Moves go from ExecuteList through one Execute routine per record to one Move routine per target.
 * The animator and particle records are instead applied by OtherActions on enable and put back on
 * disable.
 */
#include "game/events/timeline_tools.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/platform/log.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/tween/path_mover.hpp"
#include "game/events/register_types.hpp"

namespace game {

namespace {

void DeclareTimelineTools(engine::TypeBuilder<TimelineTools>& t) {
    t.Field("ExecuteAllOnEnable", &TimelineTools::ExecuteAllOnEnable);
    t.Field("CountExecuteOnEnable", &TimelineTools::CountExecuteOnEnable);
    t.Field("ActionsToDO", &TimelineTools::ActionsToDO);
    t.Field("PauseCos", &TimelineTools::PauseCos);
    t.Operation("JustExecuteAllList", &TimelineTools::JustExecuteAllList);
    t.Operation("ExecuteThisHashCode", &TimelineTools::ExecuteThisHashCode);
    t.Operation("ExecuteList", &TimelineTools::ExecuteList);
    t.Operation("PauseRoutines", &TimelineTools::PauseRoutines);
}

// A move must take its start and its elapsed time from the same clock, so both go through here
// with the same flag; Step gives the frame length on that clock.
double Now(bool scaled) {
    return scaled ? engine::Time::TimeSinceStart() : engine::Time::UnscaledTime();
}

float Step(bool scaled) {
    return scaled ? engine::Time::DeltaTime() : engine::Time::UnscaledDeltaTime();
}

// Normalised linear interpolation, taking the shorter way round.
engine::Quat Nlerp(engine::Quat a, engine::Quat b, float w) {
    // q and -q are the same rotation. A negative dot product means that b is written on the far
    // side, and blending toward it would turn the long way.
    if (glm::dot(a, b) < 0) b = -b;
    // Blending the components shortens the quaternion, so it is brought back to unit length before
    // it is used as a rotation.
    return glm::normalize(a * (1 - w) + b * w);
}

}  // namespace

// Covers what a level sets; the gathered targets and the saved animator and particle defaults are
// working state and are left out.
void TimelineToolsObject::Reflect(engine::TypeBuilder<TimelineToolsObject>& t) {
    t.Field("HashCodeExecute", &TimelineToolsObject::HashCodeExecute);
    t.Field("GO", &TimelineToolsObject::GO);
    t.Field("BulkGos", &TimelineToolsObject::BulkGos);
    t.Field("FirstDelay", &TimelineToolsObject::FirstDelay);
    t.Field("UseScaledTimeFD", &TimelineToolsObject::UseScaledTimeFD);
    t.Field("action", &TimelineToolsObject::action);
    t.Field("DefPositionIsItself", &TimelineToolsObject::DefPositionIsItself);
    t.Field("UseVector3DefPosition", &TimelineToolsObject::UseVector3DefPosition);
    t.Field("DefPositionV3", &TimelineToolsObject::DefPositionV3);
    t.Field("DefPosition", &TimelineToolsObject::DefPosition);
    t.Field("UseVector3NewPosition", &TimelineToolsObject::UseVector3NewPosition);
    t.Field("NewPositionV3", &TimelineToolsObject::NewPositionV3);
    t.Field("NewPosition", &TimelineToolsObject::NewPosition);
    t.Field("ActionDuration", &TimelineToolsObject::ActionDuration);
    t.Field("UseScaledTimeAD", &TimelineToolsObject::UseScaledTimeAD);
    t.Field("easeType", &TimelineToolsObject::easeType);
    t.Field("AnimUnscaledUpdateMode", &TimelineToolsObject::AnimUnscaledUpdateMode);
    t.Field("AnimCullingAlwaysAnimate", &TimelineToolsObject::AnimCullingAlwaysAnimate);
}

void RegisterTimelineToolsTypes() {
    using A = TimelineToolsObject::Action;
    LODESTONE_REGISTER_ENUM(TimelineToolsObject::Action, {"MovePositionExact", A::MovePositionExact},
                            {"MovePositionRelative", A::MovePositionRelative},
                            {"AnimatorFactors", A::AnimatorFactors},
                            {"ParticleUnscaled", A::ParticleUnscaled});
    engine::RegisterComponent<TimelineTools>("TimelineTools", &DeclareTimelineTools);
}

// Joins the single target and the bulk list, the single one first: GO = A and BulkGos = B, C give
// A, B, C. Run it once per record: the sources are emptied at the end, so a second call would
// leave AllGos empty.
void TimelineTools::GOS(TimelineToolsObject& tto) {
    tto.AllGos.clear();
    if (tto.GO) tto.AllGos.push_back(tto.GO);
    for (const auto& g : tto.BulkGos) tto.AllGos.push_back(g);  // missing ones stay missing
    tto.GO = {};
    tto.BulkGos.clear();
}

void TimelineTools::Awake() {
    for (TimelineToolsObject& tto : ActionsToDO) GOS(tto);
}

void TimelineTools::OnEnable() {
    OtherActions(true);
    // The count is used up by activations: with 2, the first two run the list and the third does
    // not. Calls to ExecuteList do not touch it.
    if (ExecuteAllOnEnable && CountExecuteOnEnable > 0) {
        --CountExecuteOnEnable;
        JustExecuteAllList();
    }
}

void TimelineTools::OnDisable() {
    OtherActions(false);
}

void TimelineTools::ExecuteList(const std::string& hashCodeExecute, bool JustRunALl) {
    // Each run takes its record as it stands now; the list may change under later runs.
    const std::vector<TimelineToolsObject> records = ActionsToDO;
    // All records with a matching code start together, each with its own FirstDelay, so their
    // order in the list does not make one wait for another.
    for (const TimelineToolsObject& tto : records)
        if (JustRunALl || tto.HashCodeExecute == hashCodeExecute) StartRoutine(Execute(tto));
}

// The record is taken by value because the routine can outlive the caller's local copy of the
// list; a reference would dangle after the first wait.
engine::Routine TimelineTools::Execute(TimelineToolsObject tto) {
    if (tto.IsMove() && tto.FirstDelay > 0) {
        if (tto.UseScaledTimeFD)
            co_await engine::WaitSeconds{tto.FirstDelay};
        else
            co_await engine::WaitRealSeconds{tto.FirstDelay};
    }
    // Animator and particle records end here, without waiting for their FirstDelay, since
    // OtherActions deals with them.
    if (!tto.IsMove() || tto.AllGos.empty()) co_return;
    const bool relative = tto.action == TimelineToolsObject::Action::MovePositionRelative;
    // The moves are started and not awaited, so all targets travel at the same time and this
    // routine ends at once.
    for (const auto& target : tto.AllGos)
        StartRoutine(Move(target, tto.DefPositionIsItself, tto.DefPosition, tto.DefPositionV3,
                          tto.UseVector3DefPosition, tto.NewPosition, tto.NewPositionV3,
                          tto.UseVector3NewPosition, tto.easeType, tto.ActionDuration, tto.UseScaledTimeAD,
                          relative));
}

// Moves one object in local space: it settles start and destination once, eases between them frame
// by frame, then sets the exact end pose. The start is the object's present place, a vector or
// another object; the destination is a vector or an object.
engine::Routine TimelineTools::Move(engine::Ref<engine::GameObject> trans, bool DefPosIsItself,
                                    engine::Ref<engine::GameObject> DefPosT, engine::Vec3 DefPosV3,
                                    bool UseV3ForDefPos, engine::Ref<engine::GameObject> Dest,
                                    engine::Vec3 DestV3, bool UseV3ForDesPos, MyMath::EaseType easeType,
                                    float Duration, bool ScaledTime, bool RelativeMove) {
    if (!trans) co_return;
    // A start or destination that is meant to come from an object, but has none, cancels the move
    // before anything is changed.
    if (!DefPosIsItself && !UseV3ForDefPos && !DefPosT) co_return;
    if (!UseV3ForDesPos && !Dest) co_return;

    // The destination: the vector (with a relative move's start added) or the object as it is
    // at that moment.
    engine::Vec3 destination{0, 0, 0};
    // Holds destination by reference, so it must be called after that is filled in. A vector
    // destination leaves the rotation alone; an object destination gives its rotation as well.
    const auto place_at_destination = [&](engine::Transform& t) {
        if (UseV3ForDesPos) {
            t.SetLocalPosition(destination);
        } else if (engine::GameObject* d = Dest.Get()) {
            t.SetLocalPosition(d->GetTransform().LocalPosition());
            t.SetLocalRotation(d->GetTransform().LocalRotation());
        }
    };

    // Written this way so that NaN also lands here; the loop below divides by the duration. The
    // target jumps to its destination in one step, and the start settings are not applied.
    if (!(Duration > 0)) {
        engine::Transform& t = trans->GetTransform();
        destination = UseV3ForDesPos ? DestV3 : Dest->GetTransform().LocalPosition();
        if (RelativeMove) destination += t.LocalPosition();
        place_at_destination(t);
        co_return;
    }

    double start_time = Now(ScaledTime);
    float progress = 0;
    const float length = Duration;
    {
        engine::Transform& t = trans->GetTransform();
        // The start is applied before the destination is worked out, since a relative move adds
        // the place where the target then stands. Start (1, 0, 0) and vector (0, 2, 0) give the
        // destination (1, 2, 0).
        if (!DefPosIsItself) {
            if (UseV3ForDefPos) {
                t.SetLocalPosition(DefPosV3);
            } else {
                t.SetLocalPosition(DefPosT->GetTransform().LocalPosition());
                t.SetLocalRotation(DefPosT->GetTransform().LocalRotation());
            }
        }
        destination = UseV3ForDesPos ? DestV3 : Dest->GetTransform().LocalPosition();
        if (RelativeMove) destination += t.LocalPosition();
    }
    // Read after the start was applied, so the easing begins from the placed pose and not from
    // where the object was before.
    const engine::Vec3 start_pos = trans->GetTransform().LocalPosition();
    const engine::Quat start_rot = trans->GetTransform().LocalRotation();
    // Turning along the way needs an object as destination and a start that is not a vector. With
    // a vector start, the target keeps its rotation until the final placement.
    const bool turn = !UseV3ForDesPos && !(!DefPosIsItself && UseV3ForDefPos);
    float elapsed = 0;  // as measured in the previous frame

    while (progress < EndThreshold(length, elapsed)) {
        // Fetched again each frame, because the object may be destroyed while the routine waits;
        // the move then just ends.
        engine::GameObject* target = trans.Get();
        if (!target) co_return;
        engine::Transform& t = target->GetTransform();
        // While paused, the start time moves on with the clock, so a pause of 3 s shifts it by
        // about 3 s and the move resumes where it stopped. The flag is shared by all moves of this
        // component but does not hold up a FirstDelay.
        if (PauseCos) {
            start_time += Step(ScaledTime);
        } else {
            // Uses the time measured at the end of the previous pass, so the first pass has
            // progress 0 and shows the start pose. With a length of 2 and 0.5 elapsed, progress is
            // 0.25.
            progress = elapsed / length;
            engine::Vec3 p;
            for (int i = 0; i < 3; ++i)
                p[i] = MyMath::EaseTypeValue(start_pos[i], destination[i], progress, easeType, true);
            t.SetLocalPosition(p);
            // The turn follows plain progress and not easeType. It aims at the destination
            // object's rotation as it is now, while the position heads for the point stored at the
            // start. The weight is clamped so that it cannot turn past the end.
            if (turn)
                if (engine::GameObject* d = Dest.Get())
                    t.SetLocalRotation(Nlerp(start_rot, d->GetTransform().LocalRotation(),
                                             std::clamp(progress, 0.0f, 1.0f)));
            elapsed = static_cast<float>(Now(ScaledTime) - start_time);
        }
        co_await engine::NextFrame{};
    }
    // The loop need not finish at a progress of exactly 1, so the end pose is set outright. An
    // object destination is read again here, so the target lands where that object is now.
    if (engine::GameObject* target = trans.Get()) place_at_destination(target->GetTransform());
}

// --- unscaled animators and particles -------------------------------------------------------

void TimelineTools::OtherActions(bool DoAction) {
    // Works on the records themselves and not on copies, because the defaults saved on enable have
    // to be there when disable puts them back.
    for (TimelineToolsObject& tto : ActionsToDO) {
        if (tto.action == TimelineToolsObject::Action::AnimatorFactors)
            for (const auto& g : tto.AllGos) AnimatorsActionsNow(g.Get(), DoAction, tto);
        else if (tto.action == TimelineToolsObject::Action::ParticleUnscaled)
            for (const auto& g : tto.AllGos) ParticleTimeScaleNow(g.Get(), DoAction, tto);
    }
}

void TimelineTools::AnimatorsActionsNow(engine::GameObject* go, bool DoAction, TimelineToolsObject& tto) {
    using Mode = engine::Animator::UpdateMode;
    using Culling = engine::Animator::CullingMode;
    // A missing target is logged and skipped; the caller goes on with the remaining ones.
    if (!go) {
        engine::LogError("dsa0-id13 TimelineToolsObject {} has an AnimatorFactors with null gameobject",
                         Owner().Name());
        return;
    }
    auto* anim = go->GetComponent<engine::Animator>();
    if (!anim) {
        engine::LogError("3123d123 TimelineToolsObject {} has no animator on it", go->Name());
        return;
    }
    if (DoAction) {
        // The defaults are read before the first change, and the guard keeps a later call from
        // taking the record's own settings for them.
        if (!tto.GotDefAnimator) {
            tto.DefAnimUnscaledUpdateMode = anim->updateMode == Mode::UnscaledTime;
            tto.DefAnimCullingAlwaysAnimate = anim->cullingMode == Culling::AlwaysAnimate;
            tto.GotDefAnimator = true;
        }
        anim->updateMode = tto.AnimUnscaledUpdateMode ? Mode::UnscaledTime : Mode::Normal;
        anim->cullingMode = tto.AnimCullingAlwaysAnimate ? Culling::AlwaysAnimate : Culling::CullCompletely;
    } else if (tto.GotDefAnimator) {
        anim->updateMode = tto.DefAnimUnscaledUpdateMode ? Mode::UnscaledTime : Mode::Normal;
        anim->cullingMode =
            tto.DefAnimCullingAlwaysAnimate ? Culling::AlwaysAnimate : Culling::CullCompletely;
    }
}

void TimelineTools::ParticleTimeScaleNow(engine::GameObject* go, bool doAction, TimelineToolsObject& tto) {
    if (!go) {
        engine::LogError("dsa0hine1-0a TimelineToolsObject {} has an ParticleTimeScale with null gameobject",
                         Owner().Name());
        return;
    }
    auto* system = go->GetComponent<engine::ParticleSystem>();
    if (!system) {
        engine::LogError("90mda1d14 TimelineToolsObject {} has no particlesystem on it", go->Name());
        return;
    }
    // Unlike the animator case there is no setting to choose from: enabling turns unscaled time
    // on, and disabling brings back the saved value.
    if (doAction) {
        if (!tto.GotDefParticle) {
            tto.DefParticleUnscaled = system->UnscaledTime;
            tto.GotDefParticle = true;
        }
        system->UnscaledTime = true;
    } else if (tto.GotDefParticle) {
        system->UnscaledTime = tto.DefParticleUnscaled;
    }
}

}  // namespace game
