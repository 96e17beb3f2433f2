#pragma once
// Rigidbody2D: makes its object a body of the 2D world. Colliders on the same object become
// its shapes; without a rigidbody a collider stands as a static body of its own.
//
// The public fields are what a scene file sets; they take effect when the body is made (on
// enable). At run time use the Set... calls, which change the live body too.

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine::physics {

class Physics2D;
namespace detail {
struct Access;
}

enum class RigidbodyType2D { Dynamic, Kinematic, Static };

// A body of the world that a copied component does not share: a copy starts without a body.
// Opaque here; only this folder's sources know what it points to.
struct BodyLink {
    void* body = nullptr;
    int slot = -1;  // place in the world's list of synced bodies
    BodyLink() = default;
    BodyLink(const BodyLink&) {}
    BodyLink& operator=(const BodyLink&) = delete;
};

class Rigidbody2D : public Component {
  public:
    RigidbodyType2D BodyType = RigidbodyType2D::Dynamic;
    float Mass = 1;        // kg; the shapes' inertia is scaled to match
    float LinearDrag = 0;  // Box2D linear damping
    float AngularDrag = 0.05f;
    float GravityScale = 1;
    bool FreezeRotation = false;
    bool Continuous = false;  // sweeps against fast tunnelling (for a small quick ball)

    Vec2 Velocity() const;
    void SetVelocity(Vec2 velocity);
    float AngularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degrees_per_second);
    // The body's world position (the transform's x and y after the last step).
    Vec2 Position() const;

    void SetBodyType(RigidbodyType2D type);
    void SetMass(float mass);
    void SetLinearDrag(float drag);
    void SetGravityScale(float scale);

    // A force in newtons at the centre of mass, for the next step.
    void AddForce(Vec2 force);
    // A change of momentum (N·s) at the centre of mass, at once.
    void AddImpulse(Vec2 impulse);
    // Puts the body at `position` at the start of the next step, keeping its velocity.
    void MovePosition(Vec2 position);
    void WakeUp();
    bool IsAwake() const;

    void OnEnable() override;
    void OnDisable() override;

    // --- internal ------------------------------------------------------------------------------
    // After shapes were added or removed: the declared mass again.
    void ApplyMass();
    // Called before the step: a pending MovePosition.
    bool TakeMove(Vec2& target) {
        if (!move_pending_) return false;
        move_pending_ = false;
        target = move_target_;
        return true;
    }

  private:
    friend struct detail::Access;
    Physics2D* physics_ = nullptr;
    BodyLink link_;
    bool move_pending_ = false;
    Vec2 move_target_{0, 0};
};

}  // namespace engine::physics
