#pragma once
// Magnets: the elements that hold or pull the goal ball by magnetism.
//
//   MagnetBox   sits on a trigger below a movable box's body. The ball touching it is welded to
//               the box (a stiff joint that breaks over BreakForce); while any box holds the ball
//               the player's magnet runs at 0.4 of its speed. Pass-wall releases the ball and
//               keeps every box from grabbing while it is on.
//   BigMagnet   pulls the ball toward PullerPosition while it is within MaxDistance, harder the
//               closer it is (SpeedAtMax at the edge, SpeedAtMin at the centre, shaped by
//               PullerType). A black hole kills the ball that reaches its centre.
//   MagnetTrap  a trap that Deactivetrap switches off for good (bound by the level data).
//
// The pull goes through the controller's OtherForce, which moves the ball by 1.2 times the push:
// a big magnet at its default SpeedAtMin 0.6 pulls at about 0.72 units/s at its centre.

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/physics/contact_listener.hpp"
#include "engine/physics/joint2d.hpp"
#include "engine/render/debug_lines.hpp"
#include "engine/render/renderers.hpp"
#include "game/ball/ball_element_hooks.hpp"
#include "game/shared/my_math.hpp"
#include "game/shared/value_types.hpp"

namespace game {

class MagnetBox : public engine::Component, public engine::physics::ContactListener2D, public MagnetBoxHooks {
  public:
    // The magnet's speed while a box holds the ball, and what gives it back.
    static constexpr float SlowDown = 0.4f;
    static constexpr float SpeedBack = 2.5f;
    // How often a box that let go gives the magnet its speed back, in seconds.
    static constexpr float ReleaseCheckPeriod = 0.075f;
    // The joint's frequency: stiff enough to read as rigid.
    static constexpr float JointFrequency = 1000000;

    float BreakForce = 2000;   // of the joint, in newtons
    float IntervalCd = 0.05f;  // least seconds between two grab attempts while the ball stays
    engine::Ref<engine::physics::FixedJoint2D> fj;  // holding the ball, on the box's body
    float LastCheck = 0;                            // scaled time of the last stay check that ran
    bool RollSpeedChangedByMe = false;              // this box slowed the magnet and has not given it back
    static MyBool RollSpeedChanged;                 // boxes slowing the magnet now
    bool CanExecute = true;                         // the box may grab

    // Grabs the ball's body `rb`: a weld from the box's body, colliding with it still.
    void AddComp(engine::physics::Rigidbody2D& rb);
    // One more (true) or one fewer (false) box slowing the magnet: the first slows it to 0.4,
    // the last one to let go gives the speed back.
    static void ChangeRollSpeed(bool Change);
    void BreakNow() override;
    void DontMagnetAnyMore() override { CanExecute = false; }
    void ChangeBreakForce(float Force) override;
    bool IsInUse() const override;
    // Gives the magnet its speed back once this box holds the ball no more.
    void CheckRollSpeed();
    // The ball's body `ball` is being taken away (a gate sends it off): every box holding it
    // lets go, and does not catch it as it leaves the box's trigger.
    static void LetGoOf(const engine::physics::Rigidbody2D& ball);

    // Why a box as read from a level cannot work, or "" when it can.
    static std::string MissingReferences(const MagnetBox& c);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter2D(engine::physics::Collider2D& other) override;
    void OnTriggerStay2D(engine::physics::Collider2D& other) override;
    void OnTriggerExit2D(engine::physics::Collider2D& other) override;

  private:
    void OnAbilitiesChange(int State);
    engine::Routine ReleaseChecks();
    engine::RoutineId release_checks_;
    // The ball was taken from this box: its coming exit from the trigger is no slip to catch.
    bool ball_taken_ = false;
    bool subscribed_ = false;
};

class BigMagnet : public engine::Component, public engine::OverlayShapes {
  public:
    // Nearer than this the ball is at the centre: no pull, and a black hole takes it.
    static constexpr float CentreRadius = 0.25f;

    bool ItsBlackHole = false;
    MyMath::EaseType PullerType = MyMath::EaseType::easeInQuad;  // pull over distance
    float MaxDistance = 6.5f;                                    // range, in world units
    float SpeedAtMin = 0.6f;                                     // pull at the centre
    float SpeedAtMax = 0.05f;                                    // pull at MaxDistance
    engine::Ref<engine::ParticleSystem> ParticlePuller;          // the stream shown while pulling
    engine::Ref<engine::ParticleSystem> ParticleRadius;          // marks the range
    engine::Ref<engine::GameObject> PullerPosition;              // the centre of the pull

    engine::Vec2 Dir{0, 0};                        // the pull now: direction times strength
    engine::Ref<engine::GameObject> PlayerTrans;   // the goal ball
    engine::Ref<engine::ParticleSystem> PSEM;      // the stream, whose rate follows the pull
    engine::Ref<engine::ParticleSystem> PSShape;   // the range marker, sized to the range
    engine::Ref<engine::GameObject> PartPullerGO;  // the stream's object
    bool PullerEnabled = true;                     // PartPullerGO is active

    static std::string MissingReferences(const BigMagnet& c);

    void Awake() override;
    void Update() override;
    // The range and the centre (a black hole's kill radius in red) around the pull's centre.
    void AddOverlayShapes(std::vector<engine::DebugLine>& out) const override;

  private:
    void ShowPuller(bool on);
};

class MagnetTrap : public engine::Component {
  public:
    // Switches the trap off: its sprite goes black, its line effect stops and every box collider
    // below it (but one named as the trap) goes inactive, so the trap no longer reaches the ball.
    void Deactivetrap();
};

}  // namespace game
