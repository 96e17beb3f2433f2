/*
 * Two ways of turning an object for an effect. RotateParticle spins steadily in Update, choosing
 * between an orbit round another object, the emitter's shape and the target object itself;
 * OnEnable stores the rotation that OnDisable puts back. RotateParticleBySpeed has no Update: it
 * subscribes CheckRotate to a shared timer while enabled and turns its object from the velocity of
 * a body found on it or above it.
 */
#include "game/effects/rotators.hpp"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/reflect/type_registry.hpp"
#include "game/effects/register_types.hpp"
#include "game/shared/my_math.hpp"

namespace game {

using engine::Quat;
using engine::Vec3;

namespace {

// Radians in one degree: multiply to get radians, divide to get degrees.
constexpr float kDegrees = 0.017453292f;

void DeclareRotateParticle(engine::TypeBuilder<RotateParticle>& t) {
    t.Field("GoToRotate", &RotateParticle::GoToRotate);
    t.Field("Speed", &RotateParticle::Speed);
    t.Field("local", &RotateParticle::local);
    t.Field("ResetToDefault", &RotateParticle::ResetToDefault);
    t.Field("UseParticleShape", &RotateParticle::UseParticleShape);
    t.Field("RotateAround", &RotateParticle::RotateAround);
}

void DeclareRotateParticleBySpeed(engine::TypeBuilder<RotateParticleBySpeed>& t) {
    t.Operation("CheckRotate", &RotateParticleBySpeed::CheckRotate);
}

}  // namespace

void RegisterRotatorsTypes() {
    engine::RegisterComponent<RotateParticle>("RotateParticle", &DeclareRotateParticle);
    engine::RegisterComponent<RotateParticleBySpeed>("RotateParticleBySpeed", &DeclareRotateParticleBySpeed);
}

void RotateParticle::Awake() {
    // Without a chosen target the component turns its own object.
    if (!GoToRotate) GoToRotate = &Owner();
}

void RotateParticle::OnEnable() {
    if (UseParticleShape) {
        PS = Owner().GetComponent<engine::ParticleSystem>();
        // Without a shape to turn it turns its object, for good.
        if (!PS || !PS->ShapeEnabled) UseParticleShape = false;
    }
    // Read in the same space, local or world, in which OnDisable writes it back; changing local in
    // between would mix the two.
    if (KeepsRotation())
        if (engine::GameObject* target = GoToRotate.Get())
            DefaultRotation =
                local ? target->GetTransform().LocalRotation() : target->GetTransform().Rotation();
}

void RotateParticle::Update() {
    engine::GameObject* target = GoToRotate.Get();
    // Speed is in degrees per second: 90 over a frame of 0.02 s is a step of 1.8 degrees.
    const Vec3 step = Speed * engine::Time::DeltaTime();
    if (engine::GameObject* centre = RotateAround.Get()) {
        // Only the way Speed points counts here: a degree a frame about that axis.
        if (!target || !(glm::length(step) > 0)) return;
        // The length test above also keeps a zero step, as in a frame of no duration, from being
        // normalised into NaN.
        const Quat turn = glm::angleAxis(kDegrees, glm::normalize(step));
        engine::Transform& t = target->GetTransform();
        const Vec3 pivot = centre->GetTransform().Position();
        // The offset from the pivot is turned and added back, so the distance stays the same.
        // Turning the rotation as well keeps the same side towards the centre.
        t.SetPosition(pivot + turn * (t.Position() - pivot));
        t.SetRotation(turn * t.Rotation());
        return;
    }
    if (UseParticleShape) {
        if (engine::ParticleSystem* ps = PS.Get()) ps->ShapeRotation += step;
        return;
    }
    if (!target) return;
    engine::Transform& t = target->GetTransform();
    // In the world case the step is multiplied on the left, which turns about the world's axes
    // whatever way the object faces.
    if (local)
        t.Rotate(step);
    else
        t.SetRotation(engine::QuatFromEulerDegrees(step) * t.Rotation());
}

void RotateParticle::OnDisable() {
    if (!KeepsRotation()) return;
    if (engine::GameObject* target = GoToRotate.Get()) {
        if (local)
            target->GetTransform().SetLocalRotation(DefaultRotation);
        else
            target->GetTransform().SetRotation(DefaultRotation);
    }
}

void RotateParticleBySpeed::OnEnable() {
    // Outside the -180 to 180 that CheckRotate works out, so it cannot equal a real angle.
    lastAngle = 10000;
    // Looked up at each activation, so an object moved under another parent finds its new body.
    rb = Owner().GetComponentInParent<engine::physics::Rigidbody2D>();
    MyContTime::Subscribe(engine::Bind<&RotateParticleBySpeed::CheckRotate>(this),
                          MyContTime::UpdateTime::Scaled005, UT);
}

void RotateParticleBySpeed::OnDisable() {
    // Uses the same binding and UT as the subscription, so that it names the same entry.
    MyContTime::UnSubscribe(engine::Bind<&RotateParticleBySpeed::CheckRotate>(this), UT);
}

void RotateParticleBySpeed::CheckRotate(float /*DeltaTime*/) {
    const engine::physics::Rigidbody2D* body = rb.Get();
    if (!body) return;
    const engine::Vec2 v = body->Velocity();
    // Compares squares: below 0.1 units per second the direction means little, and the last
    // rotation stays.
    if (!(v.x * v.x + v.y * v.y > 0.01f)) return;
    // The trail points away from the motion.
    const float angle = std::atan2(-v.y, -v.x) / kDegrees;
    // Moving straight up gives -90 degrees. lastAngle changes only on a turn, so slow drift adds
    // up: at 3 degrees a check, 3 and 6 are ignored and 9 turns the object.
    if (MyMath::DiffBetween2Val(angle, lastAngle) > 7) {
        lastAngle = angle;
        GetTransform().SetRotation(engine::QuatFromEulerDegrees(Vec3(0, 0, angle)));
    }
}

}  // namespace game
