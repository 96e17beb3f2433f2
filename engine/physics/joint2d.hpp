#pragma once
// Joints between the body of this object and a connected body (or a point of the world when
// there is none). A joint breaks when, after a step, the force it needed exceeds BreakForce:
// it is taken out, OnJointBreak2D goes to the object's contact listeners and the component is
// destroyed, so a reference to it reads as none from the end of that frame. IsMade() is false
// at once.
//
// A weld also feels the bodies that game code puts somewhere else (MovePosition, a transform
// written): pulling a welded body away by a distance d in one step of dt takes a force of about
// m d / dt^2 (m the pair's reduced mass), and that counts toward BreakForce like any other.
//
// The fields take effect when the joint is made: at the first step at which both bodies
// exist. SetEnabled(false) takes the joint out; enabling makes it anew. A joint whose
// connected body is its own body ties nothing: it is never made (logged once per enabling).

#include <limits>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/physics/rigidbody2d.hpp"

namespace engine::physics {

class Physics2D;
namespace detail {
struct Access;
struct JointMaker;
}  // namespace detail

class Joint2D : public Component {
  public:
    Joint2D() = default;
    // A copy has the settings, not the joint.
    Joint2D(const Joint2D& o)
        : Component(o),
          ConnectedBody(o.ConnectedBody),
          Anchor(o.Anchor),
          ConnectedAnchor(o.ConnectedAnchor),
          BreakForce(o.BreakForce),
          EnableCollision(o.EnableCollision) {}

    Ref<Rigidbody2D> ConnectedBody;  // none: fixed to the world at ConnectedAnchor
    Vec2 Anchor{0, 0};               // in this body's local space
    Vec2 ConnectedAnchor{0, 0};      // in the connected body's local space, or the world's
    float BreakForce = std::numeric_limits<float>::infinity();  // newtons
    bool EnableCollision = false;  // whether the two bodies still collide with each other

    // Whether the joint is in the world (false: not made yet, broken, or disabled).
    bool IsMade() const { return joint_ != nullptr; }
    bool Broken() const { return broken_; }
    // The force the joint applied in the last step (N), with the pull back of a body put out of
    // place before it.
    Vec2 ReactionForce() const;

    void OnEnable() override;
    void OnDisable() override;

    // --- internal ------------------------------------------------------------------------------
    bool TryCreate(float dt);
    void Lost() { joint_ = nullptr; }  // Box2D took it out with a body
    void MarkBroken() {
        joint_ = nullptr;
        broken_ = true;
    }
    // Before a step: what holding the bodies where they now stand takes (see above).
    void MeasurePull(float dt);
    Vec2 Pull() const { return pull_; }
    int slot_ = -1;

  protected:
    // Makes the joint between the maker's two bodies.
    virtual void Make(detail::JointMaker& maker) = 0;
    // How far apart the joined points stand where the joint holds them together rigidly (a
    // weld's anchors), or zero for a joint that gives.
    virtual Vec2 Separation() const { return {0, 0}; }
    Physics2D* physics_ = nullptr;

  private:
    friend struct detail::Access;
    void* joint_ = nullptr;  // opaque outside this folder's sources
    bool broken_ = false;
    bool refused_ = false;  // connected to its own body; said so already
    float inv_dt_ = 50;
    Vec2 pull_{0, 0};  // from MeasurePull, for the coming step
};

// Welds two bodies in the pose they had when it was made; Frequency 0 is rigid.
class FixedJoint2D : public Joint2D {
  public:
    float Frequency = 0;  // Hz of the angular spring
    float DampingRatio = 0;

  protected:
    void Make(detail::JointMaker& maker) override;
    Vec2 Separation() const override;
};

// Keeps the anchors Distance apart with a spring of Frequency (0: a rigid rod).
class SpringJoint2D : public Joint2D {
  public:
    float Distance = 1;
    float Frequency = 1;
    float DampingRatio = 0;
    bool AutoConfigureDistance = false;  // take the distance the anchors have when it is made

  protected:
    void Make(detail::JointMaker& maker) override;
};

// The first weld on `object` or one of its parents that still holds or is about to (not
// disabled, broken or on its way out), or nullptr.
FixedJoint2D* FixedJointInParents(const GameObject& object);

}  // namespace engine::physics
