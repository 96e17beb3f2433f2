/*
 * Treats a stream's reach as speed times lifetime times depth scale, and solves for one of the
 * three so that the reach matches the distance to the target. OnEnable records the system's speed
 * and lifetime and does the first fit. From then on LateUpdate keeps the clock and picks one
 * course per frame: take the particles over, switch the object off, or fit again. Continue ends
 * that work until the next activation, and switching_off_ marks a delayed switch-off that is still
 * waiting.
 */
#include "game/effects/particle_reach.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/platform/log.hpp"
#include "engine/reflect/type_registry.hpp"
#include "game/ball/roll_the_ball.hpp"
#include "game/effects/register_types.hpp"
#include "game/effects/rotators.hpp"
#include "game/shared/random_source.hpp"

namespace game {

using engine::ParticleSystem;
using engine::Vec2;
using engine::Vec3;

namespace {

void DeclareSetParticleLife(engine::TypeBuilder<SetParticleLife>& t) {
    t.Field("AllowThisToDisableParticle", &SetParticleLife::AllowThisToDisableParticle);
    t.Field("UseScale", &SetParticleLife::UseScale);
    t.Field("UseSpeed", &SetParticleLife::UseSpeed);
    t.Field("TargetIsPlayer", &SetParticleLife::TargetIsPlayer);
    t.Field("TargetIsMyParent", &SetParticleLife::TargetIsMyParent);
    t.Field("Target", &SetParticleLife::Target);
    t.Field("LifeTimeFactor", &SetParticleLife::LifeTimeFactor);
    t.Field("ContinueOnUpdate", &SetParticleLife::ContinueOnUpdate);
    t.Field("GetSpeedJustOnce", &SetParticleLife::GetSpeedJustOnce);
    t.Field("AttractByTarget", &SetParticleLife::AttractByTarget);
    t.Field("justAttract", &SetParticleLife::justAttract);
    t.Field("JustChangeTheDirection", &SetParticleLife::JustChangeTheDirection);
    t.Field("ChangeDirectionJustOnce", &SetParticleLife::ChangeDirectionJustOnce);
    t.Field("PercentLifeAttractive", &SetParticleLife::PercentLifeAttractive);
    t.Field("AttractiveMode", &SetParticleLife::AttractiveMode);
    t.Field("PlusSubEmitterLife", &SetParticleLife::PlusSubEmitterLife);
    t.Operation("UpdateLife", &SetParticleLife::UpdateLife);
    t.Operation("DisableObject", &SetParticleLife::DisableObject);
    t.Operation("DisableObjectNow", &SetParticleLife::DisableObjectNow);
}

const char* SpeedModeName(ParticleSystem::SpeedMode mode) {
    switch (mode) {
        case ParticleSystem::SpeedMode::Constant:
            return "Constant";
        case ParticleSystem::SpeedMode::TwoConstants:
            return "TwoConstants";
        case ParticleSystem::SpeedMode::Curve:
            return "Curve";
    }
    // Reached only by a value outside the named modes.
    return "Unknown";
}

// A turn from one position vector to the other with their lengths blended, as a spherical
// blend does; f is not clamped.
Vec2 Slerp(Vec2 a, Vec2 b, float f) {
    const float la = glm::length(a), lb = glm::length(b);
    // A vector of almost no length has no angle to turn from, so the blend is straight. The
    // negated tests send NaN lengths here too.
    if (!(la > 1e-6f) || !(lb > 1e-6f)) return a + (b - a) * f;
    const float from = std::atan2(a.y, a.x);
    float turn = std::atan2(b.y, b.x) - from;
    // Takes the short way round: from 170 to -170 degrees the raw difference is -340, which
    // becomes +20.
    if (turn > 3.14159265f) turn -= 6.2831853f;
    if (turn < -3.14159265f) turn += 6.2831853f;
    const float angle = from + turn * f;
    // The turn is about the origin of the particles' frame. Halfway from (2, 0) to (0, 4) is 45
    // degrees at length 3, about (2.12, 2.12).
    return Vec2(std::cos(angle), std::sin(angle)) * (la + (lb - la) * f);
}

Vec2 MoveTowards(Vec2 from, Vec2 to, float most) {
    const Vec2 d = to - from;
    const float length = glm::length(d);
    // Lands exactly on the goal instead of passing it, and keeps a zero length out of the division
    // below.
    if (length <= most || !(length > 0)) return to;
    return from + d / length * most;
}

}  // namespace

void RegisterParticleReachTypes() {
    LODESTONE_REGISTER_ENUM(
        SetParticleLife::AttractMode, {"Move", SetParticleLife::AttractMode::Move},
        {"Slerp", SetParticleLife::AttractMode::Slerp}, {"Lerp", SetParticleLife::AttractMode::Lerp},
        {"SlerpUC", SetParticleLife::AttractMode::SlerpUC}, {"LerpUC", SetParticleLife::AttractMode::LerpUC});
    engine::RegisterComponent<SetParticleLife>("SetParticleLife", &DeclareSetParticleLife);
}

// An object in Target comes first and the ball is the fallback; the result is null when neither
// exists.
engine::GameObject* SetParticleLife::TargetObject() const {
    if (engine::GameObject* t = Target.Get()) return t;
    // The ball may come alive after this component: it is looked up when needed.
    if (const RollTheBall* roll = RollTheBall::_CI.Get()) return roll->ActualBall.Get();
    return nullptr;
}

void SetParticleLife::Awake() {
    if (TargetIsMyParent) Target = Owner().Parent();
    // Comes after the parent is stored, so TargetIsPlayer wins when both flags are set. Clearing
    // Target is what makes TargetObject fall back to the ball.
    if (TargetIsPlayer) Target = nullptr;
    PS = Owner().GetComponent<ParticleSystem>();
    // The take-over switches noise and the rotator off. Their first state is kept so that OnEnable
    // can bring back just what was on.
    NoiseWasEnable = PS && PS->NoiseEnabled;
    Rotator = Owner().GetComponent<RotateParticle>();
    RotateParticleWasEnabel = Rotator && Rotator->Enabled();
}

void SetParticleLife::OnEnable() {
    if (switching_off_) StopRoutine(switch_off_);
    switching_off_ = false;
    Continue = true;
    GotSpeed = false;
    if (ParticleSystem* ps = PS.Get()) {
        // Speed and lifetime are read before UpdateLife, which divides by them. The reach needs
        // the size of the speed, not its sign.
        partSpeed = std::abs(ps->StartSpeed);
        PartLifetime = ps->StartLifetime;
    }
    TimePassed = 0;
    // With justAttract the lifetime, speed and scale are not fitted here or in LateUpdate.
    if (!justAttract) UpdateLife();
    if (ParticleSystem* ps = PS.Get()) {
        // Room for a full system up front, so that filling the list late in the stream's life need
        // not reallocate.
        particles.reserve(static_cast<std::size_t>(ps->Capacity()));
        if (NoiseWasEnable) ps->NoiseEnabled = true;
    }
    if (RotateParticleWasEnabel)
        if (RotateParticle* r = Rotator.Get()) r->SetEnabled(true);
}

void SetParticleLife::OnDisable() {
    // A routine ends with its object's deactivation: the pending switch-off goes with it.
    switching_off_ = false;
}

float SetParticleLife::PartSpeed() const {
    // The value from OnEnable, unmoved by later changes to StartSpeed; otherwise the present one
    // is read on each call.
    if (GetSpeedJustOnce) return partSpeed;
    const ParticleSystem* ps = PS.Get();
    return ps ? std::abs(ps->StartSpeed) : 0.0f;
}

// Unlike PartSpeed this keeps the sign, so a negative start speed makes TakeOver send the
// particles away from the target.
float SetParticleLife::GetSpeedOfMainParticle() {
    if (GotSpeed) return ConstSpeed;
    ParticleSystem* ps = PS.Get();
    if (!ps) return 0;
    switch (ps->StartSpeedMode) {
        case ParticleSystem::SpeedMode::Constant:
            ConstSpeed = ps->StartSpeed;
            GotSpeed = true;
            return ConstSpeed;
        case ParticleSystem::SpeedMode::TwoConstants:
            // Not remembered: a new value is drawn per call, and TakeOver gives that one value to
            // the particles of the frame.
            return EngineRandom::Range(ps->StartSpeed, ps->StartSpeedMax);
        default:
            engine::LogError("31092ujdans0hd particle speed mode is not constant or RandomConstant: {}",
                             SpeedModeName(ps->StartSpeedMode));
            // A speed of 0 makes TakeOver hold the particles still.
            return 0;
    }
}

void SetParticleLife::UpdateLife() {
    ParticleSystem* ps = PS.Get();
    const engine::GameObject* target = TargetObject();
    // The two modes exclude each other; with both flags set nothing is fitted.
    if (!ps || !target || (UseScale && UseSpeed)) return;
    engine::Transform& t = GetTransform();
    const float d = glm::length(target->GetTransform().Position() - t.Position());
    const bool local_scaling = ps->ScalingMode == ParticleSystem::Scaling::Local;
    // A zero speed, lifetime or scale makes the quotient infinite or NaN. Such a result is logged
    // and the old value stays in place.
    const auto usable = [&](float value, const char* what) {
        if (std::isfinite(value)) return true;
        engine::LogWarning("d8asd8dsa SetParticleLife: {} cannot fit its reach: {}", Owner().Path(), what);
        return false;
    };
    if (UseScale) {
        const Vec3 local = t.LocalScale();
        // The parents' share of the depth scale: a world scale of 6 with a local 2 gives 3. With
        // Local scaling the parents have no effect, and a local scale of 0 cannot be divided by,
        // so both use 1.
        const float k = local_scaling || local.z == 0 ? 1.0f : t.LossyScale().z / local.z;
        // For a distance of 12, factor 1, speed 2, lifetime 2 and k 3, z becomes 1, and 2 * 2 * 3
        // * 1 covers the 12 units.
        const float z = d * LifeTimeFactor / (PartSpeed() * PartLifetime * k);
        if (usable(z, "no speed or no lifetime to scale")) t.SetLocalScale(Vec3(local.x, local.y, z));
    } else if (UseSpeed) {
        // A distance of 10 over a lifetime of 2 s gives a start speed of 5.
        const float s = d / ps->StartLifetime;
        if (usable(s, "no lifetime to share the distance")) ps->StartSpeed = s;
    } else {
        const float s = local_scaling ? t.LocalScale().z : t.LossyScale().z;
        // For a distance of 10, factor 1, scale 2 and speed 5, the lifetime becomes 1 s.
        const float life = d * LifeTimeFactor / (s * PartSpeed());
        if (usable(life, "no speed to cover the distance")) {
            // Kept equal to the system's lifetime because LateUpdate measures TimePassed against
            // it.
            PartLifetime = life;
            ps->StartLifetime = life;
        }
    }
}

void SetParticleLife::LateUpdate() {
    ParticleSystem* ps = PS.Get();
    // The clock stands still while the system is not playing.
    if (!Continue || !ps || !ps->IsPlaying()) return;
    const float dt = engine::Time::DeltaTime();
    TimePassed += dt;
    // With a lifetime of 2 s and PercentLifeAttractive 0.8 the take-over starts at 1.6 s. From
    // then on this branch returns before the timed switch-off below, so the stream ends when no
    // particle is left.
    if (AttractByTarget && PartLifetime > 0 && TimePassed / PartLifetime >= PercentLifeAttractive) {
        particlesCount = ps->GetParticles(particles);
        // Noise and rotation would disturb the positions and velocities that TakeOver writes.
        if (ps->NoiseEnabled) ps->NoiseEnabled = false;
        if (RotateParticle* r = Rotator.Get(); r && r->Enabled()) r->SetEnabled(false);
        // Must come before TakeOver, which reads the first particle without checking for one.
        if (particlesCount == 0) {
            DisableObject();
            return;
        }
        TakeOver(*ps, dt);
        return;
    }
    if (AllowThisToDisableParticle && TimePassed > PartLifetime) {
        DisableObject();
        return;
    }
    // Follows a moving target, up to the take-over. A new lifetime also shifts the two time limits
    // above.
    if (ContinueOnUpdate && !justAttract) UpdateLife();
}

// Edits the copies that LateUpdate fetched, which must not be empty; nothing reaches the system
// until SetParticles at the end.
void SetParticleLife::TakeOver(ParticleSystem& ps, float dt) {
    const engine::GameObject* target = TargetObject();
    if (!target) return;
    // The aim in the frame the particles live in.
    const Vec2 aim = ps.FromWorld(Vec2(target->GetTransform().Position()));
    if (JustChangeTheDirection) {
        const float s = GetSpeedOfMainParticle();
        for (auto& p : particles) {
            const Vec2 to = aim - p.position;
            const float length = glm::length(to);
            // A particle already on the aim has no direction to normalise, so it stops.
            p.velocity = length > 0 ? to / length * s : Vec2(0, 0);
        }
        // One aiming is enough: LateUpdate then does nothing more until the next activation.
        if (ChangeDirectionJustOnce) Continue = false;
    } else {
        const auto& first = particles.front();
        const float remaining = first.RemainingLifetime();
        const float distance =
            glm::length(Vec2(target->GetTransform().Position()) - ps.ToWorld(first.position));
        // The first particle sets the pull for the whole group: 5 units away with 0.5 s left and a
        // frame of 0.02 s gives 0.2. Move takes this as a distance, the blends as a share of the
        // remaining gap. The limit of 1 keeps a blend from passing the aim, and no time left means
        // the full pull.
        speed = remaining > 0 ? std::clamp(dt * distance / remaining, 0.0f, 1.0f) : 1.0f;
        for (auto& p : particles) {
            // The particle's own motion would otherwise add to the placement below.
            p.velocity = Vec2(0, 0);
            switch (AttractiveMode) {
                case AttractMode::Move:
                    p.position = MoveTowards(p.position, aim, speed);
                    break;
                case AttractMode::Lerp:
                // Same as Lerp, since speed is already held between 0 and 1; SlerpUC and Slerp
                // share a case for the same reason.
                case AttractMode::LerpUC:
                    p.position += (aim - p.position) * speed;
                    break;
                case AttractMode::Slerp:
                case AttractMode::SlerpUC:
                    p.position = Slerp(p.position, aim, speed);
                    break;
            }
        }
    }
    ps.SetParticles(particles, particlesCount);
}

void SetParticleLife::DisableObject() {
    if (!AllowThisToDisableParticle) return;
    Continue = false;
    if (PlusSubEmitterLife <= 0) {
        Owner().SetActive(false);
    } else if (!switching_off_) {
        switching_off_ = true;
        switch_off_ = StartRoutine(SwitchOffLater(PlusSubEmitterLife));
    }
}

// Skips both AllowThisToDisableParticle and the wait for sub-emitters.
void SetParticleLife::DisableObjectNow() {
    Continue = false;
    Owner().SetActive(false);
}

engine::Routine SetParticleLife::SwitchOffLater(float seconds) {
    co_await engine::WaitSeconds{seconds};
    // Cleared before the deactivation, which also ends this routine.
    switching_off_ = false;
    Owner().SetActive(false);
}

}  // namespace game
