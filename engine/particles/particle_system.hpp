#pragma once
// ParticleSystem: a particle emitter's settings, and the game's handle on its live particles.
// The particles themselves live in the engine's particle simulation (simulation.hpp), which
// steps every active system each frame and reports how many are alive in ParticleCount.
//
// Playing and emitting are separate: a playing system with emission off keeps its live
// particles moving but makes no new ones. Pause freezes it; Stop ends emission and lets the
// live particles die out (Clear removes them at once). A system that does not Loop emits for
// Duration seconds after Play and stops by itself once its last particle has died. Bursts
// emit a number of particles at once at a time in each cycle of Duration.
//
// What the system reports to the components beside it (ParticleListener): particles that
// died, particles that hit a solid collider on CollidesWith (while CollisionEnabled), and
// particles that entered one of TriggerColliders (while TriggerEnabled). The records of the
// last step can be read back with GetCollisionEvents and GetEnteredParticles.
//
// How the system is drawn: its particles tinted by the material named MaterialName, among the
// world's drawings by SortingOrder (higher on top), as for the other drawings of the world.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/layers.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/particles/particle.hpp"
#include "engine/reflect/fwd.hpp"

namespace engine {

namespace physics {
class Collider2D;
}

// A number of particles emitted at once, Time seconds into each cycle of the system.
struct ParticleBurst {
    float Time = 0;
    std::int32_t Count = 10;

    static void Reflect(TypeBuilder<ParticleBurst>& t);
};

class ParticleSystem : public Component {
  public:
    // Where live particles are kept: in the world (they stay where they were emitted when the
    // emitter moves on) or in the emitter's frame (they move and turn with it).
    enum class Space : std::int32_t { Local = 0, World = 1 };
    // Which depth scale multiplies the start speed: the object's world one or its own.
    enum class Scaling : std::int32_t { Hierarchy = 0, Local = 1 };
    // Circle: outward in every direction from a disc of ShapeRadius. Cone: along the shape's
    // axis (the emitter's x axis turned by ShapeRotation.z), spread by up to ShapeAngle.
    enum class Shape : std::int32_t { Circle = 0, Cone = 1 };
    // How the start speed is given: StartSpeed; a draw between StartSpeed and StartSpeedMax;
    // or a curve (not simulated: taken as StartSpeed).
    enum class SpeedMode : std::int32_t { Constant = 0, TwoConstants = 1, Curve = 2 };

    // The most live particles any system keeps, whatever MaxParticles says.
    static constexpr std::int32_t kMostParticles = 100000;

    std::string MaterialName = "Default";
    std::int32_t SortingOrder = 0;  // higher draws on top
    ColorRGBA StartColor;
    float StartSize = 0.1f;   // world units
    float StartSpeed = 1.0f;  // world units per second
    SpeedMode StartSpeedMode = SpeedMode::Constant;
    float StartSpeedMax = 1.0f;  // TwoConstants only
    float StartLifetime = 1.0f;  // seconds
    // Each particle's speed and lifetime are drawn between this fraction of their value and
    // the whole of it, so that a stream looks alive; 1 makes them exact.
    float StartSpread = 0.6f;
    float Drag = 0.6f;                    // slowing per second (e^-Drag); 0 keeps the speed
    float GravityModifier = 0;            // times the world's gravity
    bool NoiseEnabled = false;            // a random wander on top of the flight
    float NoiseStrength = 1;              // units per second squared
    float EmissionRate = 10.0f;           // particles per second while emitting
    float EmissionRateMultiplier = 1.0f;  // scales EmissionRate (game code turns it up and down)
    std::vector<ParticleBurst> Bursts;
    float Duration = 5;  // seconds of one cycle
    Shape ShapeType = Shape::Circle;
    bool ShapeEnabled = true;     // off: every particle starts at the centre along the axis
    float ShapeRadius = 0.0f;     // particles start within this radius of the centre
    float ShapeAngle = 25;        // Cone: the widest turn from the axis, degrees
    Vec3 ShapeRotation{0, 0, 0};  // degrees; z turns the axis in the picture plane
    Space SimulationSpace = Space::World;
    Scaling ScalingMode = Scaling::Hierarchy;
    bool UnscaledTime = false;  // simulate on real time (unmoved by slow motion and pause)
    float EndSize = 1;          // size at the end of life, times the start size
    bool ColorOverLifetime = false;
    ColorRGBA EndColor;  // with ColorOverLifetime: the colour at the end of life
    bool CollisionEnabled = false;
    LayerMask CollidesWith = LayerMask::Everything();
    float Bounce = 0.5f;     // speed kept off a wall, 0..1
    float LifetimeLoss = 0;  // share of its lifetime a particle loses at each hit
    bool TriggerEnabled = false;
    std::vector<Ref<physics::Collider2D>> TriggerColliders;
    std::int32_t MaxParticles = 1000;
    bool EmissionEnabled = true;
    bool PlayOnAwake = true;
    bool Loop = true;
    std::int32_t ParticleCount = 0;  // live particles, kept by the simulation

    // Installs the engine's particle simulation when it has none yet.
    void Awake() override;
    // The simulation steps exactly the systems that are enabled on active objects.
    void OnEnable() override;
    void OnDisable() override;

    // Starts emitting (from the start of a cycle when it was stopped); resumes a pause.
    void Play();
    void Stop();
    void Pause();
    // Removes the live particles now.
    void Clear();
    // Emits `count` particles now, playing or not (up to the cap).
    void Emit(std::int32_t count);
    void SetEmissionEnabled(bool on) { EmissionEnabled = on; }
    void SetEmissionRateMultiplier(float m) { EmissionRateMultiplier = m; }

    bool IsPlaying() const { return state_ == State::Playing; }
    bool IsPaused() const { return state_ == State::Paused; }
    bool IsStopped() const { return state_ == State::Stopped; }
    // Playing with emission on: new particles are being made.
    bool IsEmitting() const { return IsPlaying() && EmissionEnabled && Enabled(); }
    // Has live particles or is playing.
    bool IsAlive() const { return IsPlaying() || ParticleCount > 0; }
    // MaxParticles within 0..kMostParticles.
    std::int32_t Capacity() const;

    // The live particles, oldest first, copied into `out` (which is resized to them); returns
    // how many.
    std::int32_t GetParticles(std::vector<particles::Particle>& out) const;
    // Replaces the live particles with the first `count` of `in` (all of them when count is
    // negative), up to the capacity.
    void SetParticles(const std::vector<particles::Particle>& in, std::int32_t count = -1);
    // The hits of the last step on `other`'s colliders, into `out`; returns how many.
    std::int32_t GetCollisionEvents(const GameObject& other,
                                    std::vector<particles::CollisionEvent>& out) const;
    // The particles that entered a trigger collider in the last step, into `out`.
    std::int32_t GetEnteredParticles(std::vector<particles::Particle>& out) const;
    // A particle's position in the world (the same position unless the system is local).
    Vec2 ToWorld(Vec2 position) const;
    Vec2 FromWorld(Vec2 world) const;
    Vec2 DirectionToWorld(Vec2 direction) const;
    Vec2 DirectionFromWorld(Vec2 direction) const;

    // Internal, for the simulation: counts Plays that started a new cycle.
    std::uint32_t PlaySerial() const { return play_serial_; }
    void StoppedByItself() { state_ = State::Stopped; }

  private:
    enum class State { Stopped, Playing, Paused };
    State state_ = State::Stopped;
    std::uint32_t play_serial_ = 0;
};

// What the components beside a particle system hear of its particles, after the simulation's
// step of the frame. A component derives from this as well as from Component.
class ParticleListener {
  public:
    virtual ~ParticleListener() = default;
    // `count` particles came to the end of their life (or were lost off the world) this step.
    virtual void OnParticlesDied(ParticleSystem& /*system*/, std::int32_t /*count*/) {}
    // Particles hit a collider of `other` this step: once per object hit, in the order hit.
    virtual void OnParticleCollision(ParticleSystem& /*system*/, GameObject& /*other*/) {}
    // Particles entered a trigger collider this step.
    virtual void OnParticleTrigger(ParticleSystem& /*system*/) {}
};

}  // namespace engine
