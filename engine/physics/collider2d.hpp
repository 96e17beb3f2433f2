#pragma once
// Colliders: the shapes of a 2D body, on the owning object's layer. A solid collider makes
// contacts; a trigger (IsTrigger) only reports overlaps. The component's enabled flag takes
// the shape out of the world while it is off. Sizes are in the object's local units and are
// scaled by the transform's scale when the shape is made.
//
// Fields take effect when the shape is made (on enable); after changing one at run time call
// Rebuild().

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/contact_listener.hpp"
#include "engine/physics/listener_cache.hpp"
#include "engine/physics/rigidbody2d.hpp"

class b2Body;
class b2Fixture;
struct b2FixtureDef;

namespace engine::physics {

class Physics2D;

class Collider2D : public Component {
  public:
    Collider2D() = default;
    // A copy has the settings, not the shape: it makes its own on enable.
    Collider2D(const Collider2D& o)
        : Component(o),
          IsTrigger(o.IsTrigger),
          Offset(o.Offset),
          Density(o.Density),
          Friction(o.Friction),
          Bounciness(o.Bounciness) {}

    bool IsTrigger = false;
    Vec2 Offset{0, 0};
    float Density = 1;
    float Friction = 0.4f;
    float Bounciness = 0;

    // The rigidbody this collider is a shape of, or nullptr for a standalone static one.
    Rigidbody2D* AttachedRigidbody() const { return attached_; }
    // Takes the shape out and puts it back with the current fields.
    void Rebuild();

    void OnEnable() override;
    void OnDisable() override;

    // --- internal ------------------------------------------------------------------------------
    // Detaches from whatever body holds it (ending its contacts) and attaches again where it
    // belongs now.
    void Reattach();
    void Detach();
    b2Fixture* Fixture() const { return fixture_; }
    // Between OnEnable and OnDisable: the collider belongs in the world.
    bool InWorld() const { return in_world_; }
    // The components of this collider's object that hear contacts.
    ListenerCache<ContactListener2D>& Listeners() { return listeners_; }

  protected:
    // Adds this collider's shape to `body`; `def` carries the common settings already, and
    // `scale` the object's world scale.
    virtual b2Fixture* MakeFixture(b2Body& body, b2FixtureDef& def, Vec2 scale) const = 0;

  private:
    Physics2D* physics_ = nullptr;
    Rigidbody2D* attached_ = nullptr;
    b2Fixture* fixture_ = nullptr;
    bool in_world_ = false;
    BodyLink own_body_;  // the static body of a collider without a rigidbody
    ListenerCache<ContactListener2D> listeners_;
};

class BoxCollider2D : public Collider2D {
  public:
    Vec2 Size{1, 1};
    float EdgeRadius = 0;

  protected:
    b2Fixture* MakeFixture(b2Body& body, b2FixtureDef& def, Vec2 scale) const override;
};

class CircleCollider2D : public Collider2D {
  public:
    float Radius = 0.5f;  // scaled by the larger of the x and y scales

  protected:
    b2Fixture* MakeFixture(b2Body& body, b2FixtureDef& def, Vec2 scale) const override;
};

// A convex polygon of 3 to 8 points, in order (either winding).
class PolygonCollider2D : public Collider2D {
  public:
    std::vector<Vec2> Points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};

  protected:
    b2Fixture* MakeFixture(b2Body& body, b2FixtureDef& def, Vec2 scale) const override;
};

// An open line of two or more points (walls, floors).
class EdgeCollider2D : public Collider2D {
  public:
    std::vector<Vec2> Points{{-0.5f, 0}, {0.5f, 0}};

  protected:
    b2Fixture* MakeFixture(b2Body& body, b2FixtureDef& def, Vec2 scale) const override;
};

}  // namespace engine::physics
