#pragma once
// The inside of Physics2D and of its components, shared by the .cpp files of engine/physics
// only: it brings Box2D in, which nothing outside this folder sees (the public headers keep
// the library's pointers opaque).

#include <box2d/box2d.h>

#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/contact_listener.hpp"
#include "engine/physics/joint2d.hpp"
#include "engine/physics/pair_index.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"

namespace engine::physics {

inline b2Vec2 ToB2(Vec2 v) {
    return {v.x, v.y};
}
inline Vec2 FromB2(const b2Vec2& v) {
    return {v.x, v.y};
}
// The rotation about z of a world rotation, in radians.
float AngleOf(const Quat& q);

inline b2Body* BodyOf(const BodyLink& link) {
    return static_cast<b2Body*>(link.body);
}

namespace detail {

// The library's objects behind the components' opaque pointers.
struct Access {
    static b2Body* Body(const Rigidbody2D& r) { return BodyOf(r.link_); }
    static b2Joint* Joint(const Joint2D& j) { return static_cast<b2Joint*>(j.joint_); }
};

// Adds a collider's shapes to a body, all with the collider's common settings; or, given the
// collider's fixtures (in the order they were made), writes the shapes into them where they
// stand, which keeps their places in the broad phase and their contacts.
class ShapeMaker {
  public:
    ShapeMaker(b2Body& body, b2FixtureDef& def, Vec2 scale) : body_(body), def_(def), scale_(scale) {}
    ShapeMaker(b2Body& body, b2FixtureDef& def, Vec2 scale, const std::vector<b2Fixture*>& refit)
        : body_(body), def_(def), scale_(scale), refit_(&refit) {}
    // The object's world scale, which sizes are multiplied by.
    Vec2 Scale() const { return scale_; }
    // Takes a circle, polygon or edge shape (a chain owns its points and is never refitted).
    template <class Shape>
    void Add(const Shape& shape) {
        ++added_;
        if (refit_) {
            Refit(shape);
            return;
        }
        def_.shape = &shape;
        b2Fixture* f = body_.CreateFixture(&def_);
        if (!first_) first_ = f;
    }
    // The first shape added, or nullptr when the fields made none.
    b2Fixture* First() const { return first_; }
    int Added() const { return added_; }
    // Refitting: each fixture took a shape of its own kind, and no shape was left over.
    bool Fitted() const { return fits_ && added_ == static_cast<int>(refit_->size()); }

  private:
    template <class Shape>
    void Refit(const Shape& shape) {
        const std::size_t i = static_cast<std::size_t>(added_ - 1);
        if (!fits_ || i >= refit_->size() || (*refit_)[i]->GetType() != shape.GetType()) {
            fits_ = false;
            return;
        }
        *static_cast<Shape*>((*refit_)[i]->GetShape()) = shape;
    }

    b2Body& body_;
    b2FixtureDef& def_;
    Vec2 scale_;
    b2Fixture* first_ = nullptr;
    const std::vector<b2Fixture*>* refit_ = nullptr;
    int added_ = 0;
    bool fits_ = true;
};

// The two bodies a joint joins (b is the world's ground body when there is no connected
// body), and the joint once made.
struct JointMaker {
    b2Body& a;
    b2Body& b;
    b2Joint* made = nullptr;
};

}  // namespace detail

struct Physics2D::Impl : b2ContactListener, b2ContactFilter, b2DestructionListener {
    // A body whose pose is kept in step with its object's transform. Both sides remember the
    // pose of the last sync, so that a step only touches what changed: a transform written by
    // game code moves the body, a body that moved writes its transform.
    struct Synced {
        b2Body* body;
        GameObject* object;
        Rigidbody2D* rigidbody;  // nullptr for a collider's own static body
        int* slot;
        Vec3 position;  // the transform's world pose when we last looked or wrote
        Quat rotation;
        Vec2 body_position;  // the body's pose then
        float body_angle;
        int layer;
    };
    using PairKey = PairIndex::Key;
    // Two colliders touching. Both stay alive while the pair is live: a collider that leaves
    // the world ends its pairs first.
    struct Pair {
        PairKey key;
        Ref<Collider2D> a, b;
        int touching = 0;  // Box2D contacts between them (a chain has several)
        bool trigger = false;
        bool entered = false;  // Enter handed out
        bool ended = false;    // Exit handed out; removed soon
        // Nobody on either object listens, as of this version of all component lists.
        bool quiet = false;
        std::uint32_t quiet_version = 0;
        Vec2 point{0, 0}, normal{0, 0}, relative_velocity{0, 0};  // normal a -> b, velocity b - a
    };
    struct Event {
        Collider2D* a;
        Collider2D* b;
        bool begin;
        bool trigger;
        Vec2 point, normal, relative_velocity;
    };
    enum class Phase { Enter, Stay, Exit };

    Impl();

    b2Body* CreateBody(GameObject& object, Rigidbody2D* rigidbody, b2BodyType type, int& slot);
    void DestroyBody(b2Body* body, int& slot);
    // Ends (and hands out Exit for) every pair of a collider that leaves the world.
    void ForgetCollider(const Collider2D& collider);

    // Colliders between OnEnable and OnDisable; those whose fields changed are made anew before
    // a step.
    void AddLiveCollider(Collider2D& collider);
    void RemoveLiveCollider(Collider2D& collider);
    void RebuildChangedColliders();

    void PushTransforms();
    void PullTransforms();
    void HandOutContacts();
    void Deliver(std::size_t pair, Phase phase);
    // Whether no component of either object hears the pair's callbacks.
    bool Quiet(Pair& pair);
    // Takes a pair out of the index; its place in `pairs` goes at the next compaction.
    void EndPair(std::size_t pair);
    void CompactPairs();

    // Box2D's callbacks: record only.
    void BeginContact(b2Contact* contact) override { Record(contact, true); }
    void EndContact(b2Contact* contact) override { Record(contact, false); }
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture*) override {}
    void Record(b2Contact* contact, bool begin);

    // Joints: made once both bodies exist, broken over their force after a step.
    void AddJoint(Joint2D& joint);
    void RemoveJoint(Joint2D& joint);
    void MakeJoints(float dt);
    // After the bodies took the poses game code gave them: what the welds must pull.
    void MeasurePulls(float dt);
    void BreakJoints(float dt);

    b2World world;
    CollisionMatrix matrix;
    std::vector<Synced> synced;
    std::vector<Event> events;
    // Live pairs, in an order that depends only on when pairs began and ended (so callbacks
    // come in the same order run after run), and where each one is.
    std::vector<Pair> pairs;
    PairIndex pair_index;
    std::size_t ended_pairs = 0;  // in `pairs`, waiting for compaction
    std::vector<Collider2D*> live_colliders;
    std::vector<Ref<Collider2D>> changed;  // kept for its capacity
    std::vector<b2Fixture*> refitting;     // a collider's fixtures while it is reshaped
    std::vector<Joint2D*> joints;
    std::vector<Joint2D*> broken;
    b2Body* ground = nullptr;  // the world's fixed point for joints without a connected body
    bool muted = false;        // while we take shapes or bodies out
};

inline Collider2D* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

}  // namespace engine::physics
