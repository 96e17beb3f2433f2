#pragma once
// Physics2D: the 2D physics world of one engine, stepped once per fixed step after
// FixedUpdate. It keeps the bodies and our objects in step: a transform written by game code
// moves its body before the step, and the bodies' motion is written back to the transforms
// after it. Contact, trigger and joint-break callbacks follow each step (never from inside
// the solver).
//
// Get it with engine::physics::Install(engine): the first call adds the module, later calls
// return it. Components call it themselves, so a scene with bodies needs nothing else.
//
// The layer collision matrix: every pair of the 32 layers collides unless it was set to
// ignore. It starts as the project's (Engine::Project(), from project.json) and follows new
// project settings when a scene load brings them. Queries take a layer mask and see triggers
// too.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/layers.hpp"
#include "engine/core/math.hpp"
#include "engine/core/project_settings.hpp"
#include "engine/core/ref.hpp"

namespace engine::physics {

class Collider2D;
class Joint2D;
class Rigidbody2D;

// The first collider a ray meets.
struct RaycastHit2D {
    Ref<Collider2D> Collider;  // none when nothing was hit
    Vec2 Point{0, 0};
    Vec2 Normal{0, 0};
    float Distance = 0;
    explicit operator bool() const { return Collider.GetObject() != nullptr; }
};

class Physics2D final : public EngineModule {
  public:
    Physics2D();
    ~Physics2D() override;
    Physics2D(const Physics2D&) = delete;
    Physics2D& operator=(const Physics2D&) = delete;

    // World units per second squared; (0, -9.81) by default.
    Vec2 Gravity() const;
    void SetGravity(Vec2 gravity);

    // Layers a and b (0..31) stop or start colliding; contacts between them already going on
    // end at the next step.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;
    // Replaces the whole matrix (the project's at install).
    void SetCollisionMatrix(const CollisionMatrix& matrix);
    // New project settings bring their collision matrix.
    void ApplyProjectSettings(const ProjectSettings& settings) override;

    // Every collider on a layer of `mask` that overlaps the circle.
    std::vector<Collider2D*> OverlapCircleAll(Vec2 point, float radius,
                                              LayerMask mask = LayerMask::Everything());
    // The same into `out` (cleared first), for callers that keep the buffer.
    void OverlapCircleAll(Vec2 point, float radius, LayerMask mask, std::vector<Collider2D*>& out);
    // The first collider on a layer of `mask` along the ray; `direction` need not be unit.
    // Triggers count unless `include_triggers` is false.
    RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance,
                         LayerMask mask = LayerMask::Everything(), bool include_triggers = true);

    // Steps the world by dt, then syncs transforms, hands out callbacks and breaks joints.
    void FixedStep(float dt) override;

    // How many bodies, and solid and trigger pairs touching now (for tests and tools).
    std::size_t BodyCount() const;
    std::size_t TouchingPairCount() const;

    // --- internal: used by the components of this folder (defined in detail/world.hpp) --------
    struct Impl;
    Impl& Internal() { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

// The engine's physics module, added on first use.
Physics2D& Install(Engine& engine);

}  // namespace engine::physics
