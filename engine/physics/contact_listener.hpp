#pragma once
// What a component implements to hear about 2D contacts, triggers and broken joints. The
// physics layer collects these during a step and hands them out right after it, to every
// component of both objects that derives from ContactListener2D.
//
// Order per pair: Enter on the first step the two touch, Stay on each later step they still
// touch, Exit on the step they part. Exit also comes at once when a collider stops taking part
// (its component is disabled, its object deactivated or destroyed) while touching.

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace engine::physics {

class Collider2D;
class Rigidbody2D;
class Joint2D;

// One side's view of a solid contact. The colliders are weak handles: a collider destroyed
// since reads as none.
struct Collision2D {
    Ref<Collider2D> Other;        // the collider of the other object
    Ref<Collider2D> Own;          // the collider of the object that gets the callback
    Vec2 Point{0, 0};             // a world point of the contact, as found when it began
    Vec2 Normal{0, 0};            // from Own towards Other, as found when it began
    Vec2 RelativeVelocity{0, 0};  // Other's velocity minus Own's, when it began
};

class ContactListener2D {
  public:
    virtual ~ContactListener2D() = default;
    virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
    virtual void OnCollisionStay2D(const Collision2D& /*collision*/) {}
    virtual void OnCollisionExit2D(const Collision2D& /*collision*/) {}
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnTriggerStay2D(Collider2D& /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D& /*other*/) {}
    // A joint on this object broke over its break force and is gone.
    virtual void OnJointBreak2D(Joint2D& /*joint*/) {}
};

}  // namespace engine::physics
