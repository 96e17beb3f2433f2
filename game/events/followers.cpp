/*
 * Steers objects toward targets and along paths. LookAtObject settles its references in Awake,
 * raises its looking and posing flags in OnEnable, and then lets DoJob act on those flags at once
 * and in each LateUpdate. FollowTweenPath remembers its position in Awake, switches its listed
 * objects off in OnEnable, and after a short wait calls run, which switches them on again and
 * hands the path to the engine's mover.
 */
#include "game/events/followers.hpp"

#include <cmath>
#include <exception>
#include <numbers>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/platform/log.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/tween/path_mover.hpp"
#include "game/ball/static_values.hpp"
#include "game/events/register_types.hpp"

namespace game {

namespace {

void DeclareLookAtObject(engine::TypeBuilder<LookAtObject>& t) {
    t.Field("Source", &LookAtObject::Source);
    t.Field("JustOnEnable", &LookAtObject::JustOnEnable);
    t.Field("ChangeRotation", &LookAtObject::ChangeRotation);
    t.Field("TargetIsPlayer", &LookAtObject::TargetIsPlayer);
    t.Field("TargetIsMyParent", &LookAtObject::TargetIsMyParent);
    t.Field("Target", &LookAtObject::Target);
    t.Field("RotateParticleShape", &LookAtObject::RotateParticleShape);
    t.Field("AlsoChangePosition", &LookAtObject::AlsoChangePosition);
    t.Field("PosTargetIsPlayer", &LookAtObject::PosTargetIsPlayer);
    t.Field("PosTarget", &LookAtObject::PosTarget);
    t.Field("Addon", &LookAtObject::Addon);
    t.Operation("StartLooking", &LookAtObject::StartLooking);
    t.Operation("StopLooking", &LookAtObject::StopLooking);
    t.Operation("StartPosing", &LookAtObject::StartPosing);
    t.Operation("StopPosing", &LookAtObject::StopPosing);
    t.Operation("DoJob", &LookAtObject::DoJob);
}

void DeclareFollowTweenPath(engine::TypeBuilder<FollowTweenPath>& t) {
    t.Field("ResetPositionOnEnable", &FollowTweenPath::ResetPositionOnEnable);
    t.Field("DeactiveActivePrewarm", &FollowTweenPath::DeactiveActivePrewarm);
    t.Field("Path", &FollowTweenPath::Path);
    t.Field("time", &FollowTweenPath::time);
    t.Field("easeType", &FollowTweenPath::easeType);
    t.Field("loopType", &FollowTweenPath::loopType);
    t.Field("orientToPath", &FollowTweenPath::orientToPath);
    t.Field("lookahead", &FollowTweenPath::lookahead);
    t.Operation("run", &FollowTweenPath::run);
}

// The signed angle in degrees from `from` to `to`, positive counter-clockwise.
float SignedAngle(engine::Vec2 from, engine::Vec2 to) {
    // Dividing by the lengths is not needed, since atan2 uses only the ratio and the signs. From
    // (1, 0) to (0, 1) cross is 1 and dot is 0, which gives 90; swapped, it gives -90.
    const float cross = from.x * to.y - from.y * to.x;
    const float dot = from.x * to.x + from.y * to.y;
    return std::atan2(cross, dot) * 180.0f / std::numbers::pi_v<float>;
}

// The rotation whose forward (+z) axis points along `forward`, with `up` as near its up axis
// as it can be; nothing when the two are parallel.
bool LookRotation(engine::Vec3 forward, engine::Vec3 up, engine::Quat& out) {
    // A target at the very position of the source has no direction, and normalising it would
    // divide by zero. On false, out is left untouched.
    if (glm::length(forward) < 1e-6f) return false;
    const engine::Vec3 f = glm::normalize(forward);
    // The operand order sets the handedness: up (0, 1, 0) and f (0, 0, 1) give right (1, 0, 0),
    // and f crossed with right gives (0, 1, 0) again.
    const engine::Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) return false;
    const engine::Vec3 right = glm::normalize(r);
    // Already of unit length, because f and right are unit vectors at right angles.
    const engine::Vec3 u = glm::cross(f, right);
    out = glm::quat_cast(glm::mat3(right, u, f));
    return true;
}

}  // namespace

void RegisterFollowersTypes() {
    engine::RegisterComponent<LookAtObject>("LookAtObject", &DeclareLookAtObject);
    engine::RegisterComponent<FollowTweenPath>("FollowTweenPath", &DeclareFollowTweenPath);
}

// --- LookAtObject ---------------------------------------------------------------------------

void LookAtObject::Awake() {
    if (!Source) Source = engine::Ref<engine::GameObject>(&Owner());
    // Later choices win: the parent replaces a Target set in the level, and the player replaces
    // both. An object without a parent ends up with the player too, because Target is then empty.
    if (TargetIsMyParent) Target = engine::Ref<engine::GameObject>(Owner().Parent());
    if (TargetIsPlayer || !Target) Target = engine::Ref<engine::GameObject>(StaticValues::PlayerTrans());
    if (AlsoChangePosition && (PosTargetIsPlayer || !PosTarget))
        PosTarget = engine::Ref<engine::GameObject>(StaticValues::PlayerTrans());
    if (RotateParticleShape)
        shape_ = engine::Ref<engine::ParticleSystem>(Owner().GetComponent<engine::ParticleSystem>());
    // Must come before OnEnable, which raises these flags from the references settled above.
    StartLookingb = false;
    StartPos = false;
}

void LookAtObject::OnEnable() {
    if (ChangeRotation) StartLooking();
    if (AlsoChangePosition) StartPosing();
    // Places and turns the source right away instead of leaving it in its old pose until the next
    // LateUpdate.
    DoJob();
}

void LookAtObject::OnDisable() {
    StopLooking();
    StopPosing();
}

void LookAtObject::LateUpdate() {
    DoJob();
}

void LookAtObject::DoJob() {
    engine::GameObject* source = Source.Get();
    if (!source) return;
    engine::Transform& t = source->GetTransform();
    // The position is set first, so the direction below is measured from the new place. If the
    // position target is gone, the source stays where it is and can still turn.
    if (StartPos)
        if (engine::GameObject* p = PosTarget.Get()) t.SetPosition(p->GetTransform().Position() + Addon);
    if (!StartLookingb) return;
    engine::GameObject* target = Target.Get();
    if (!target) return;
    const engine::Vec3 d = target->GetTransform().Position() - t.Position();
    if (!RotateParticleShape) {
        // With the target at the same point, or straight above or below, no rotation can be formed
        // and the old one stays.
        if (engine::Quat q; LookRotation(d, engine::Vec3(0, 1, 0), q)) t.SetRotation(q);
    } else if (engine::ParticleSystem* shape = shape_.Get()) {
        // The direction is split into a pitch about x and a yaw about y. For d = (1, 1, 0), h is
        // (1, 0), a is -45 and b is 90, so a target higher up gives a negative pitch.
        const engine::Vec2 h(d.x, d.z);
        const float a = SignedAngle(engine::Vec2(glm::length(h), d.y), engine::Vec2(1, 0));
        const float b = SignedAngle(h, engine::Vec2(0, 1));
        shape->ShapeRotation = engine::Vec3(a, b, 0);
    }
    // Ends only the looking; StartPos stays up, so the source goes on following its position
    // target. If the target was missing, the return above has kept the flag up and the turn is
    // tried again next frame.
    if (JustOnEnable) StartLookingb = false;
}

// --- FollowTweenPath ------------------------------------------------------------------------

void FollowTweenPath::Awake() {
    // World position, the same space in which run puts the object back.
    DefPos = GetTransform().Position();
}

void FollowTweenPath::OnEnable() {
    // Switched off here so that run can switch them on afresh at the start of the pass. ActiveSelf
    // reads the object's own flag, so an inactive parent makes no difference.
    for (const auto& g : DeactiveActivePrewarm)
        if (engine::GameObject* o = g.Get(); o && o->ActiveSelf()) o->SetActive(false);
    StartRoutine(RunSoon());
}

engine::Routine FollowTweenPath::RunSoon() {
    co_await engine::WaitSeconds{0.1};
    run();
}

// Also bound as an operation, so it can be called without a new activation; listed objects that
// are already on are then left alone. Without a path it returns before anything is moved or
// switched on.
void FollowTweenPath::run() {
    const engine::TweenPath* path = Path.Get();
    if (!path) return;
    try {
        // Comes before the mover starts, so that the pass begins from the remembered position;
        // when off, it begins wherever the object is now.
        if (ResetPositionOnEnable) GetTransform().SetPosition(DefPos);
        for (const auto& g : DeactiveActivePrewarm)
            if (engine::GameObject* o = g.Get(); o && !o->ActiveSelf()) o->SetActive(true);
        engine::PathMoveSettings s;
        s.Time = time;
        s.Ease = easeType;
        s.Loop = loopType;
        s.OrientToPath = orientToPath;
        s.LookAhead = lookahead;
        // A named path is passed on by its name. An unnamed one is passed as its nodes' world
        // positions to a PathMover on this object, which is added on first use and reused
        // afterwards.
        if (!path->PathName.empty()) {
            engine::MoveAlongPath(Owner(), path->PathName, s);
        } else {
            engine::PathMover* mover = Owner().GetComponent<engine::PathMover>();
            if (!mover) mover = &Owner().AddComponent<engine::PathMover>();
            mover->StartPass(path->WorldNodes(), s);
        }
    } catch (const std::exception& e) {
        engine::LogError("ftp9run FollowTweenPath on {} could not start its pass: {}", Owner().Path(),
                         e.what());
    }
}

engine::Vec3 FollowTweenPath::PointOnPath(float t) const {
    const engine::TweenPath* path = Path.Get();
    if (!path) return engine::Vec3(0, 0, 0);
    // The curve is built again from the nodes on each call, so it follows nodes that have moved,
    // at the cost of that work every time.
    return engine::PathCurve(path->WorldNodes()).PointAtFraction(t);
}

}  // namespace game
