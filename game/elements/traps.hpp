#pragma once
// Traps and pickups: the small elements that decide about the goal ball by sight or by touch.
// Each knows the goal ball by two marks together: the tag "BallGoal" and a layer inside the
// element's own mask, so a look-alike on another layer is neither killed nor rewarded.
//
//   LaserTrap   a beam from a fire point along its negative x axis, 10 units long, stopped by
//               the first thing it meets on its Targets layers; the ball in the beam dies.
//   DeadTrap    kills the ball on contact or when the ball enters its trigger.
//   StarPickUp  a star taken once by passing through it: one more star for the level, then a
//               short shrink (about 0.23 s) while its collection effect plays.

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/layers.hpp"
#include "engine/core/ref.hpp"
#include "engine/physics/contact_listener.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/render/debug_lines.hpp"
#include "engine/render/renderers.hpp"
#include "game/ball/roll_the_ball.hpp"

namespace game {

class LaserTrap : public engine::Component, public engine::OverlayShapes {
  public:
    // How far the beam reaches, in world units.
    static constexpr float BeamLength = 10.0f;

    engine::LayerMask Targets;               // what stops the beam: walls and the ball
    engine::Ref<engine::GameObject> FireGO;  // the fire point, with the beam's line renderer
    engine::Ref<engine::LineRenderer> LR;    // the beam, two world points (found on FireGO)
    bool Active = true;                      // the laser fires
    engine::physics::RaycastHit2D RC;        // the beam's last hit
    int layerBallGoal = 0;                   // the mask of layer "BallGoal"

    // Switches the laser off for good: its sweep stops, the fire point goes dark. The level data
    // binds it (a switch the ball reaches, a timeline).
    void DeactiveTrap();

    // Why a laser as read from a level cannot work, or "" when it can.
    static std::string MissingReferences(const LaserTrap& c);

    void Awake() override;
    void Update() override;
    // The ray from the fire point to what it hit last (a cross there), or its full length.
    void AddOverlayShapes(std::vector<engine::DebugLine>& out) const override;
};

class DeadTrap : public engine::Component, public engine::physics::ContactListener2D {
  public:
    engine::LayerMask BallGoalLayer;
    RollTheBall::DieMethod DM = RollTheBall::DieMethod::ByMagnetTrap;  // how the ball is said to die

    void OnCollisionEnter2D(const engine::physics::Collision2D& collision) override;
    void OnTriggerEnter2D(engine::physics::Collider2D& other) override;

  private:
    void Touched(const engine::GameObject& other) const;
};

class StarPickUp : public engine::Component, public engine::physics::ContactListener2D {
  public:
    engine::Ref<engine::GameObject> PartDest;  // the collection effect, shown when taken
    engine::LayerMask LayerBallGoal;
    bool Added = false;  // taken already

    // Plays the collection: the effect on, the star shrinking away, then its object off.
    engine::Routine DestroyIt();

    void OnTriggerEnter2D(engine::physics::Collider2D& other) override;
};

// Whether `object` is the goal ball for an element with layer mask `mask`.
bool IsGoalBall(const engine::GameObject& object, engine::LayerMask mask);

}  // namespace game
