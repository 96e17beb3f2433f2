/*
 * While enabled, the component has one Box2D body and copies its settings into it. Setters for a
 * setting store the field first and then update the body if there is one, so a value set while
 * disabled takes effect on the next enable. Velocities, forces and impulses have no such field and
 * are dropped without a body. Enabling and disabling also move the object's colliders between this
 * body and static shapes of their own, and the mass is applied after the shapes because Box2D
 * derives mass from them.
 */
#include "engine/physics/rigidbody2d.hpp"

#include <glm/gtc/constants.hpp>

#include "engine/physics/detail/world.hpp"
#include "engine/physics/register_types.hpp"
#include "engine/reflect/type_registry.hpp"

namespace engine::physics {

namespace {

void DeclareRigidbody2D(TypeBuilder<Rigidbody2D>& t) {
    t.Field("BodyType", &Rigidbody2D::BodyType);
    t.Field("Mass", &Rigidbody2D::Mass);
    t.Field("LinearDrag", &Rigidbody2D::LinearDrag);
    t.Field("AngularDrag", &Rigidbody2D::AngularDrag);
    t.Field("GravityScale", &Rigidbody2D::GravityScale);
    t.Field("FreezeRotation", &Rigidbody2D::FreezeRotation);
    t.Field("Continuous", &Rigidbody2D::Continuous);
    t.Operation("SetVelocity", &Rigidbody2D::SetVelocity);
    t.Operation("SetAngularVelocity", &Rigidbody2D::SetAngularVelocity);
    t.Operation("SetBodyType", &Rigidbody2D::SetBodyType);
    t.Operation("SetMass", &Rigidbody2D::SetMass);
    t.Operation("SetLinearDrag", &Rigidbody2D::SetLinearDrag);
    t.Operation("SetGravityScale", &Rigidbody2D::SetGravityScale);
    t.Operation("AddForce", &Rigidbody2D::AddForce);
    t.Operation("AddImpulse", &Rigidbody2D::AddImpulse);
    t.Operation("MovePosition", &Rigidbody2D::MovePosition);
    t.Operation("WakeUp", &Rigidbody2D::WakeUp);
}

}  // namespace

void RegisterRigidbody2DTypes() {
    LODESTONE_REGISTER_ENUM(engine::physics::RigidbodyType2D, {"Dynamic", RigidbodyType2D::Dynamic},
                            {"Kinematic", RigidbodyType2D::Kinematic}, {"Static", RigidbodyType2D::Static});
    RegisterComponent<Rigidbody2D>("Rigidbody2D", &DeclareRigidbody2D);
}

namespace {

b2BodyType ToB2(RigidbodyType2D type) {
    switch (type) {
        case RigidbodyType2D::Dynamic:
            return b2_dynamicBody;
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
    }
    // Reached only by a value outside the enumeration, such as one cast from a number.
    return b2_dynamicBody;
}

// Degrees per radian. The component speaks degrees and Box2D radians: reading multiplies and
// writing divides, so 90 degrees per second goes in as about 1.57.
constexpr float kDegrees = 180.0f / glm::pi<float>();

}  // namespace

void Rigidbody2D::OnEnable() {
    physics_ = &Install(Engine::Current());
    b2Body* body = physics_->Internal().CreateBody(Owner(), this, ToB2(BodyType), link_.slot);
    link_.body = body;
    body->SetLinearDamping(LinearDrag);
    body->SetAngularDamping(AngularDrag);
    body->SetGravityScale(GravityScale);
    body->SetFixedRotation(FreezeRotation);
    body->SetBullet(Continuous);
    // Colliders enabled before this body stood alone until now.
    for (Collider2D* c : Owner().GetComponents<Collider2D>())
        if (c->InWorld()) c->Reattach();
    // Comes last, since the inertia is scaled from the shapes just attached.
    ApplyMass();
}

void Rigidbody2D::OnDisable() {
    if (!link_.body) return;
    // Taken once for both passes: the first lets go of this body, the second gives the colliders
    // still enabled a new shape.
    const auto colliders = Owner().GetComponents<Collider2D>();
    for (Collider2D* c : colliders)
        if (c->AttachedRigidbody() == this) c->Detach();
    // Destroying a Box2D body destroys its fixtures too, so the colliders must have detached
    // before this.
    physics_->Internal().DestroyBody(BodyOf(link_), link_.slot);
    link_.body = nullptr;
    // Colliders that stay on go on as static shapes of their own.
    for (Collider2D* c : colliders)
        if (c->InWorld() && !c->HasShape()) c->Reattach();
}

void Rigidbody2D::ApplyMass() {
    b2Body* body = BodyOf(link_);
    if (!body || body->GetType() != b2_dynamicBody) return;
    // Recomputes mass, centre and inertia from the shapes, dropping the values set by an earlier
    // call, so that repeated calls do not build on each other.
    body->ResetMassData();
    b2MassData md;
    body->GetMassData(&md);
    // Box2D replaces a mass of zero or less with 1, so such a value becomes a tiny positive one
    // instead.
    const float mass = Mass > 0 ? Mass : 1e-4f;
    if (md.mass > 0) {
        // Inertia grows in proportion to mass: shapes that give mass 2 and inertia 3 become
        // inertia 6 when Mass is 4. The centre of mass stays where the shapes put it.
        md.I *= mass / md.mass;
    } else {
        md.I = 0;
    }
    md.mass = mass;
    body->SetMassData(&md);
}

Vec2 Rigidbody2D::Velocity() const {
    return link_.body ? FromB2(BodyOf(link_)->GetLinearVelocity()) : Vec2(0, 0);
}
void Rigidbody2D::SetVelocity(Vec2 velocity) {
    if (link_.body) BodyOf(link_)->SetLinearVelocity(engine::physics::ToB2(velocity));
}
float Rigidbody2D::AngularVelocity() const {
    return link_.body ? BodyOf(link_)->GetAngularVelocity() * kDegrees : 0.0f;
}
void Rigidbody2D::SetAngularVelocity(float degrees_per_second) {
    if (link_.body) BodyOf(link_)->SetAngularVelocity(degrees_per_second / kDegrees);
}
// Without a body the transform's position answers instead.
Vec2 Rigidbody2D::Position() const {
    return link_.body ? FromB2(BodyOf(link_)->GetPosition()) : Vec2(GetTransform().Position());
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    BodyType = type;
    if (!link_.body) return;
    BodyOf(link_)->SetType(ToB2(type));
    // SetType resets the mass from the shapes' densities, so Mass has to be applied again.
    ApplyMass();
}
void Rigidbody2D::SetMass(float mass) {
    Mass = mass;
    ApplyMass();
}
void Rigidbody2D::SetLinearDrag(float drag) {
    LinearDrag = drag;
    if (link_.body) BodyOf(link_)->SetLinearDamping(drag);
}
void Rigidbody2D::SetGravityScale(float scale) {
    GravityScale = scale;
    if (link_.body) BodyOf(link_)->SetGravityScale(scale);
}

void Rigidbody2D::AddForce(Vec2 force) {
    // `true` wakes a sleeping body, which would otherwise ignore the force. A force acts over the
    // step, while the impulse below changes the velocity at once.
    if (link_.body) BodyOf(link_)->ApplyForceToCenter(engine::physics::ToB2(force), true);
}
void Rigidbody2D::AddImpulse(Vec2 impulse) {
    if (link_.body) BodyOf(link_)->ApplyLinearImpulseToCenter(engine::physics::ToB2(impulse), true);
}
void Rigidbody2D::MovePosition(Vec2 position) {
    // Only notes the target, with or without a body; a later call before it is used replaces it.
    move_pending_ = true;
    move_target_ = position;
}
void Rigidbody2D::WakeUp() {
    if (link_.body) BodyOf(link_)->SetAwake(true);
}
bool Rigidbody2D::IsAwake() const {
    return link_.body && BodyOf(link_)->IsAwake();
}

}  // namespace engine::physics
