#pragma once
// Minimal 3D volumes for the few scripted pieces of a level that think in 3D: trigger volumes
// that report what enters, stays in and leaves them, and a sphere overlap query. There are no
// 3D bodies and no solid 3D contacts.
//
// What the volumes are:
//  - SphereCollider3D: a sphere at Center (local), its radius scaled by the largest of the
//    object's world scale factors.
//  - BoxCollider3D: an axis-aligned box at Center (local) of Size scaled by the world scale.
//    The object's rotation is ignored: boxes stay aligned with the world axes.
// Both take the object's world position and scale at every physics step, so moving the object
// moves the volume; they are on the object's layer. Touching surfaces count as overlapping.
//
// Trigger events: each physics step, after the 2D step, every trigger volume is tested against
// every other volume of another object (trigger or not): OnTriggerEnter on the first step two
// overlap, OnTriggerStay on each later step they still do, OnTriggerExit on the step they part.
// They go to every ContactListener3D component of both objects. Exit also comes at once when a
// volume stops taking part (its component is disabled, its object deactivated or destroyed)
// while overlapping. Brute force over all pairs: a level has a handful of 3D volumes.

#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/layers.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/listener_cache.hpp"

namespace engine::physics {

class Collider3D;
class Physics3D;

// What a component implements to hear about 3D trigger volumes.
class ContactListener3D {
  public:
    virtual ~ContactListener3D() = default;
    virtual void OnTriggerEnter(Collider3D& /*other*/) {}
    virtual void OnTriggerStay(Collider3D& /*other*/) {}
    virtual void OnTriggerExit(Collider3D& /*other*/) {}
};

// A volume in the world, as found at one moment.
struct Volume3D {
    bool sphere = true;
    Vec3 center{0, 0, 0};
    float radius = 0;            // a sphere's
    Vec3 half_extents{0, 0, 0};  // a box's
};
bool Overlap(const Volume3D& a, const Volume3D& b);

class Collider3D : public Component {
  public:
    Collider3D() = default;
    // A copy has the settings; it takes its own place in the world on enable.
    Collider3D(const Collider3D& o) : Component(o), IsTrigger(o.IsTrigger), Center(o.Center) {}

    bool IsTrigger = false;
    Vec3 Center{0, 0, 0};  // in the object's local space

    // Where the volume is now, in world space.
    virtual Volume3D WorldVolume() const = 0;

    void OnEnable() override;
    void OnDisable() override;

    // --- internal ------------------------------------------------------------------------------
    ListenerCache<ContactListener3D>& Listeners() { return listeners_; }
    // Between OnEnable and OnDisable: the volume takes part.
    bool InWorld() const { return in_world_; }

  private:
    friend class Physics3D;
    Physics3D* physics_ = nullptr;
    bool in_world_ = false;
    ListenerCache<ContactListener3D> listeners_;
};

class BoxCollider3D : public Collider3D {
  public:
    Vec3 Size{1, 1, 1};
    Volume3D WorldVolume() const override;
};

class SphereCollider3D : public Collider3D {
  public:
    float Radius = 0.5f;
    Volume3D WorldVolume() const override;
};

class Physics3D final : public EngineModule {
  public:
    // Every volume on a layer of `mask` that overlaps the sphere; trigger volumes only when
    // `include_triggers`. In the order the volumes were enabled.
    std::vector<Collider3D*> OverlapSphere(Vec3 center, float radius,
                                           LayerMask mask = LayerMask::Everything(),
                                           bool include_triggers = false) const;
    // The same into `out` (cleared first), for callers that keep the buffer.
    void OverlapSphere(Vec3 center, float radius, LayerMask mask, bool include_triggers,
                       std::vector<Collider3D*>& out) const;

    // Tests the trigger volumes and hands out their events.
    void FixedStep(float dt) override;

    // How many volumes take part, and how many pairs overlap now (for tests and tools).
    std::size_t VolumeCount() const { return colliders_.size(); }
    std::size_t OverlappingPairCount() const;

    // --- internal: used by Collider3D ----------------------------------------------------------
    void Add(Collider3D& c);
    void Remove(Collider3D& c);

  private:
    struct Pair {
        Collider3D* a;  // enabled before b
        Collider3D* b;
        bool ended = false;  // Exit handed out; removed after this hand-out
    };
    enum class Phase { Enter, Stay, Exit };

    // Hands the pair at `index` to both objects' listeners.
    void Deliver(std::size_t index, Phase phase);
    void Compact();
    bool Live(const Collider3D* a, const Collider3D* b) const;

    std::vector<Collider3D*> colliders_;
    std::vector<Volume3D> volumes_;  // of colliders_, at this step
    std::vector<Pair> pairs_;        // overlapping now, in the order they began
    std::vector<Pair> found_;        // overlapping at this step
    int busy_ = 0;                   // hand-outs under way: the list of pairs keeps its places until they end
};

// The engine's 3D volume module, added on first use (after the 2D module, so that its step
// follows the 2D step).
Physics3D& Install3D(Engine& engine);

}  // namespace engine::physics
