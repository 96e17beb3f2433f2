#pragma once
// Colliders: the shapes of a 2D body, on the owning object's layer. A solid collider makes
// contacts; a trigger (IsTrigger) only reports overlaps. The component's enabled flag takes
// the shape out of the world while it is off. Sizes are in the object's local units and are
// scaled by the transform's scale when the shape is made.
//
// The fields may be written at any time, by code, a scene file or an action list: the shape is
// made from them on enable, and a live collider whose fields have changed is made anew before
// the next physics step (its touching pairs end, with Exit, and begin again if they still
// touch). Rebuild() does the same at once, and also picks up a changed transform scale.
// Reshape() picks them up too, but changes the shape where it stands: its touching pairs go on
// (checked against the new shape at the next step), which makes it the cheap way to follow a
// shape that changes every frame.

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/contact_listener.hpp"
#include "engine/physics/listener_cache.hpp"
#include "engine/physics/rigidbody2d.hpp"

namespace engine::physics {

class Physics2D;
namespace detail {
class ShapeMaker;
}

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
    // Gives the shape the current fields and transform scale in place, without ending its
    // pairs; made anew (as Rebuild) when the common settings or the number or kinds of shapes
    // change.
    void Reshape();

    void OnEnable() override;
    void OnDisable() override;

    // Whether the collider has a shape in the world now (not while disabled, nor when its
    // fields make no valid shape).
    bool HasShape() const { return fixture_ != nullptr; }
    // Whether the world point lies inside one of the collider's shapes (as they were at the last
    // physics step); never for a collider without a shape.
    bool OverlapPoint(Vec2 world) const;

    // --- internal ------------------------------------------------------------------------------
    // Detaches from whatever body holds it (ending its contacts) and attaches again where it
    // belongs now.
    void Reattach();
    void Detach();
    // Between OnEnable and OnDisable: the collider belongs in the world.
    bool InWorld() const { return in_world_; }
    // Whether a field differs from what the shape was made from.
    bool FieldsChanged() const { return !(made_ == Common()) || ShapeChanged(); }
    int live_slot_ = -1;  // place in the world's list of live colliders
    // The components of this collider's object that hear contacts.
    ListenerCache<ContactListener2D>& Listeners() { return listeners_; }

  protected:
    // Adds this collider's shapes to the maker's body (which carries the common settings and
    // the object's world scale already).
    virtual void MakeShapes(detail::ShapeMaker& maker) const = 0;
    // Whether the fields of the shape itself differ from those it was last made from, and
    // keeping them as made.
    virtual bool ShapeChanged() const = 0;
    virtual void KeepShape() = 0;

  private:
    friend struct detail::Access;
    struct CommonFields {
        bool trigger = false;
        Vec2 offset{0, 0};
        float density = 0, friction = 0, bounciness = 0;
        bool operator==(const CommonFields&) const = default;
    };
    CommonFields Common() const { return {IsTrigger, Offset, Density, Friction, Bounciness}; }

    Physics2D* physics_ = nullptr;
    Rigidbody2D* attached_ = nullptr;
    void* fixture_ = nullptr;  // the first of its shapes; opaque outside this folder's sources
    bool in_world_ = false;
    CommonFields made_;
    BodyLink own_body_;  // the static body of a collider without a rigidbody
    ListenerCache<ContactListener2D> listeners_;
};

class BoxCollider2D : public Collider2D {
  public:
    Vec2 Size{1, 1};
    float EdgeRadius = 0;

  protected:
    void MakeShapes(detail::ShapeMaker& maker) const override;
    bool ShapeChanged() const override { return Size != made_size_ || EdgeRadius != made_edge_radius_; }
    void KeepShape() override {
        made_size_ = Size;
        made_edge_radius_ = EdgeRadius;
    }

  private:
    Vec2 made_size_{0, 0};
    float made_edge_radius_ = 0;
};

class CircleCollider2D : public Collider2D {
  public:
    float Radius = 0.5f;  // scaled by the larger of the x and y scales

  protected:
    void MakeShapes(detail::ShapeMaker& maker) const override;
    bool ShapeChanged() const override { return Radius != made_radius_; }
    void KeepShape() override { made_radius_ = Radius; }

  private:
    float made_radius_ = 0;
};

// A convex polygon of 3 to 8 points, in order (either winding).
class PolygonCollider2D : public Collider2D {
  public:
    std::vector<Vec2> Points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};

  protected:
    void MakeShapes(detail::ShapeMaker& maker) const override;
    bool ShapeChanged() const override { return Points != made_points_; }
    void KeepShape() override { made_points_ = Points; }

  private:
    std::vector<Vec2> made_points_;
};

// An open line of two or more points (walls, floors).
class EdgeCollider2D : public Collider2D {
  public:
    std::vector<Vec2> Points{{-0.5f, 0}, {0.5f, 0}};

  protected:
    void MakeShapes(detail::ShapeMaker& maker) const override;
    bool ShapeChanged() const override { return Points != made_points_; }
    void KeepShape() override { made_points_ = Points; }

  private:
    std::vector<Vec2> made_points_;
};

}  // namespace engine::physics
