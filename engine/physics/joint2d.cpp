/*
 * Ties two Box2D bodies together with a weld or a spring, and breaks the tie when its force grows
 * too large. Enabling a component only puts it in the world's joint list; MakeJoints, run in a
 * fixed step before the solver, retries each unmade entry until both bodies exist. TryCreate picks
 * the bodies and the virtual Make builds the Box2D joint. BreakJoints runs after the solver, once
 * contacts are handed out, and takes overloaded joints out before any callback runs. The
 * component's opaque pointer and the Box2D joint's user data refer to each other, so whichever
 * side goes first must clear the link.
 */
#include "engine/physics/joint2d.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.hpp"
#include "engine/physics/detail/world.hpp"
#include "engine/physics/register_types.hpp"
#include "engine/platform/log.hpp"
#include "engine/reflect/type_registry.hpp"

namespace engine::physics {

namespace {

// A spring's upper length limit, far beyond any level.
constexpr float kLongestSpring = 1e6f;

// Only the settings are declared; the made joint, its list slot and the broken flag are runtime
// state and stay out.
void DeclareJoint2D(TypeBuilder<Joint2D>& t) {
    t.Field("ConnectedBody", &Joint2D::ConnectedBody);
    t.Field("Anchor", &Joint2D::Anchor);
    t.Field("ConnectedAnchor", &Joint2D::ConnectedAnchor);
    t.Field("BreakForce", &Joint2D::BreakForce);
    t.Field("EnableCollision", &Joint2D::EnableCollision);
}
void DeclareFixedJoint2D(TypeBuilder<FixedJoint2D>& t) {
    t.Base<Joint2D>();
    t.Field("Frequency", &FixedJoint2D::Frequency);
    t.Field("DampingRatio", &FixedJoint2D::DampingRatio);
}
void DeclareSpringJoint2D(TypeBuilder<SpringJoint2D>& t) {
    t.Base<Joint2D>();
    t.Field("Distance", &SpringJoint2D::Distance);
    t.Field("Frequency", &SpringJoint2D::Frequency);
    t.Field("DampingRatio", &SpringJoint2D::DampingRatio);
    t.Field("AutoConfigureDistance", &SpringJoint2D::AutoConfigureDistance);
}

}  // namespace

void RegisterJoint2DTypes() {
    RegisterComponent<Joint2D>("Joint2D", &DeclareJoint2D);
    RegisterComponent<FixedJoint2D>("FixedJoint2D", &DeclareFixedJoint2D);
    RegisterComponent<SpringJoint2D>("SpringJoint2D", &DeclareSpringJoint2D);
}

void Joint2D::OnEnable() {
    physics_ = &Install(Engine::Current());
    broken_ = false;
    refused_ = false;
    physics_->Internal().AddJoint(*this);
}

void Joint2D::OnDisable() {
    Physics2D::Impl& w = physics_->Internal();
    // The pointer is already null when the joint broke or went with a body, which keeps it from
    // being destroyed twice.
    if (joint_) w.world.DestroyJoint(static_cast<b2Joint*>(joint_));
    joint_ = nullptr;
    w.RemoveJoint(*this);
}

Vec2 Joint2D::ReactionForce() const {
    return joint_ ? FromB2(static_cast<b2Joint*>(joint_)->GetReactionForce(inv_dt_)) + pull_ : Vec2(0, 0);
}

void Joint2D::MeasurePull(float dt) {
    pull_ = Vec2(0, 0);
    auto* joint = static_cast<b2Joint*>(joint_);
    if (!joint || dt <= 0) return;
    const Vec2 gap = Separation();
    const float length = std::sqrt(gap.x * gap.x + gap.y * gap.y);
    // The solver's own slack is no pull.
    if (length <= b2_linearSlop) return;
    // A body that isn't dynamic counts as infinitely heavy, so its inverse mass is 0; with two of
    // them there is nothing to pull and the division below must not run.
    const float inv_a = joint->GetBodyA()->GetType() == b2_dynamicBody ? 1 / joint->GetBodyA()->GetMass() : 0;
    const float inv_b = joint->GetBodyB()->GetType() == b2_dynamicBody ? 1 / joint->GetBodyB()->GetMass() : 0;
    if (inv_a + inv_b <= 0) return;
    const float reduced_mass = 1 / (inv_a + inv_b);
    // On body B, back toward body A.
    pull_ = -gap * ((length - b2_linearSlop) / length) * (reduced_mass / (dt * dt));
}

FixedJoint2D* FixedJointInParents(const GameObject& object) {
    // Starts at the object itself, so the nearest weld wins. One that is enabled but not made yet
    // counts too.
    for (const GameObject* o = &object; o; o = o->Parent())
        for (FixedJoint2D* weld : o->GetComponents<FixedJoint2D>())
            if (weld->Enabled() && !weld->Broken() && !weld->MarkedForDestroy()) return weld;
    return nullptr;
}

bool Joint2D::TryCreate(float dt) {
    inv_dt_ = dt > 0 ? 1.0f / dt : 0.0f;
    const Rigidbody2D* own = Owner().GetComponent<Rigidbody2D>();
    if (!own || !detail::Access::Body(*own)) return false;
    b2Body* other = physics_->Internal().ground;
    // A connected body that was set but is gone or has no Box2D body yet makes the joint wait,
    // rather than fall back to the ground body.
    if (ConnectedBody.WasSet()) {
        const Rigidbody2D* connected = ConnectedBody.Get();
        if (!connected || !detail::Access::Body(*connected)) return false;
        other = detail::Access::Body(*connected);
    }
    b2Body* own_body = detail::Access::Body(*own);
    if (other == own_body) {
        // Box2D cannot join a body to itself (it aborts); such a joint simply holds nothing.
        if (!refused_)
            LogError("A joint on \"{}\" is connected to its own body; it is not made", Owner().Path());
        refused_ = true;
        return false;
    }
    detail::JointMaker maker{*own_body, *other};
    Make(maker);
    b2Joint* joint = maker.made;
    joint_ = joint;
    // SayGoodbye finds the component through this pointer.
    if (joint) joint->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
    return joint != nullptr;
}

void FixedJoint2D::Make(detail::JointMaker& maker) {
    b2Body& a = maker.a;
    b2Body& b = maker.b;
    b2WeldJointDef def;
    // Takes the anchor in world space and records the bodies' current relative pose as the one to
    // hold, so ConnectedAnchor plays no part in a weld.
    def.Initialize(&a, &b, a.GetWorldPoint(ToB2(Anchor)));
    def.collideConnected = EnableCollision;
    b2AngularStiffness(def.stiffness, def.damping, Frequency, DampingRatio, &a, &b);
    maker.made = a.GetWorld()->CreateJoint(&def);
}

Vec2 FixedJoint2D::Separation() const {
    const b2Joint* joint = detail::Access::Joint(*this);
    return joint ? FromB2(joint->GetAnchorB() - joint->GetAnchorA()) : Vec2(0, 0);
}

void SpringJoint2D::Make(detail::JointMaker& maker) {
    b2Body& a = maker.a;
    b2Body& b = maker.b;
    b2DistanceJointDef def;
    def.bodyA = &a;
    def.bodyB = &b;
    def.localAnchorA = ToB2(Anchor);
    def.localAnchorB = ToB2(ConnectedAnchor);  // the ground body sits at the origin
    def.collideConnected = EnableCollision;
    const b2Vec2 pa = a.GetWorldPoint(def.localAnchorA);
    const b2Vec2 pb = b.GetWorldPoint(def.localAnchorB);
    // Overwrites the public field, so the measured length is what callers read afterwards.
    if (AutoConfigureDistance) Distance = b2Distance(pa, pb);
    // A Distance of zero or less becomes the slop, keeping the length positive.
    def.length = std::max(Distance, b2_linearSlop);
    if (Frequency > 0) {
        b2LinearStiffness(def.stiffness, def.damping, Frequency, DampingRatio, &a, &b);
        def.minLength = 0;
        // Far beyond any level, yet finite: at the largest float Box2D's length limit turns
        // into 0 x infinity between two bodies without mass (kinematic on static), which puts
        // NaN into both.
        def.maxLength = kLongestSpring;
    } else {
        def.minLength = def.maxLength = def.length;
    }
    maker.made = a.GetWorld()->CreateJoint(&def);
}

// --- the world's side -----------------------------------------------------------------------

void Physics2D::Impl::AddJoint(Joint2D& joint) {
    joint.slot_ = static_cast<int>(joints.size());
    joints.push_back(&joint);
}

// Swaps the last joint into the hole, so the list order changes. The slot is set to -1 last
// because the removed joint may itself be the last one; a second call then returns early.
void Physics2D::Impl::RemoveJoint(Joint2D& joint) {
    const int slot = joint.slot_;
    if (slot < 0) return;
    assert(joints[slot] == &joint);
    joints[slot] = joints.back();
    joints[slot]->slot_ = slot;
    joints.pop_back();
    joint.slot_ = -1;
}

void Physics2D::Impl::MakeJoints(float dt) {
    for (Joint2D* j : joints)
        if (!j->IsMade()) j->TryCreate(dt);
}

void Physics2D::Impl::MeasurePulls(float dt) {
    for (Joint2D* j : joints) j->MeasurePull(dt);
}

void Physics2D::Impl::BreakJoints(float dt) {
    const float inv_dt = dt > 0 ? 1.0f / dt : 0.0f;
    broken.clear();
    for (Joint2D* j : joints) {
        b2Joint* joint = detail::Access::Joint(*j);
        // Also passes over joints not made yet, which have no force to read.
        if (!joint || j->BreakForce == std::numeric_limits<float>::infinity()) continue;  // unbreakable
        const Vec2 force = FromB2(joint->GetReactionForce(inv_dt)) + j->Pull();
        if (std::sqrt(force.x * force.x + force.y * force.y) <= j->BreakForce) continue;
        world.DestroyJoint(joint);
        j->MarkBroken();
        broken.push_back(j);
    }
    // Left until the loop above is done, since removal reorders the list it walks.
    for (Joint2D* j : broken) RemoveJoint(*j);
    // Handed out only now: a callback may enable or disable other joints.
    for (Joint2D* j : broken) {
        const Ref<Joint2D> alive(j);
        const auto& components = j->Owner().Components();
        // Indexed, with the size read each round, because a callback may add components to this
        // object.
        for (std::size_t i = 0; i < components.size() && alive; ++i) {
            Component* c = components[i].get();
            if (c->MarkedForDestroy()) continue;
            if (auto* l = dynamic_cast<ContactListener2D*>(c)) l->OnJointBreak2D(*j);
        }
        if (alive) engine::Destroy(j);
    }
}

// Box2D calls this for joints destroyed along with a body, not for DestroyJoint. The component
// stays in the list, so MakeJoints tries it again at later steps.
void Physics2D::Impl::SayGoodbye(b2Joint* joint) {
    if (auto* j = reinterpret_cast<Joint2D*>(joint->GetUserData().pointer)) j->Lost();
}

}  // namespace engine::physics
