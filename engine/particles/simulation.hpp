#pragma once
// The particle simulation: the live particles of every particle system in one engine's world.
// It is an engine module, stepped by the frame loop after LateUpdate and before anything is
// drawn, on the frame's scaled delta (or the real one, for a system in unscaled time), so a run
// with pictures and one without have the same particles frame for frame. Drawing backends only
// read them.
//
// Get it with engine::particles::Install(engine): the first call adds the module (a particle
// system's Awake makes that call, so every world that has particles has it). There is one per
// engine.
//
// The draws come from a generator of our own with a fixed seed, made in hierarchy order of the
// systems, so that on the fixed clock the same scene gives the same particles, frame for frame.
// After every system has stepped, the components beside each system hear what happened to its
// particles (ParticleListener), in the same order.
//
// A system that stops being enabled on an active object is forgotten: it shows nothing, reads
// ParticleCount 0, and starts afresh when it comes back. A paused system is left as it is.
//
// Absurd settings (a rate of 1e9, a lifetime of 1e30, a count beyond kMostParticles, numbers
// that are not finite) cost no more than a full system: a step makes at most as many
// particles as there is room for, a system keeps at most ParticleSystem::kMostParticles, and
// one whose numbers cannot be simulated says so once in the log and emits nothing.

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/particles/particle.hpp"
#include "engine/particles/particle_system.hpp"

namespace engine::particles {

// How many particle happenings there have been in this world, for reports and tests.
struct Happenings {
    std::int64_t died = 0;
    std::int64_t collided = 0;
    std::int64_t entered = 0;
};

class ParticleSimulation : public EngineModule {
  public:
    explicit ParticleSimulation(Engine& engine) : engine_(&engine) {}

    // The frame's step: ages and moves the live particles of every active system, drops the
    // dead, emits new ones where a system is emitting, then tells the listeners.
    void Animate() override;
    // The same for `seconds` of scaled time (the real frame time for unscaled systems), for
    // benchmarks and tests that step the particles alone.
    void Step(float seconds);

    // The live particles of `system`, oldest first; empty when it has none. Valid until the
    // next step.
    const std::vector<Particle>& ParticlesOf(const ParticleSystem& system) const;
    // The same, to change in place (made for a system not yet stepped).
    std::vector<Particle>& MutableParticlesOf(ParticleSystem& system);
    void EmitNow(ParticleSystem& system, std::int32_t count);
    const std::vector<CollisionEvent>& CollisionsOf(const ParticleSystem& system) const;
    const std::vector<Particle>& EnteredOf(const ParticleSystem& system) const;
    // How many systems have particle state (those stepped in the last step).
    std::size_t SystemCount() const { return states_.size(); }
    const Happenings& Totals() const { return totals_; }

    // Internal: ParticleSystem tells when one starts or stops being stepped.
    void SystemsChanged() { order_dirty_ = true; }

  private:
    struct SystemState {
        Ref<ParticleSystem> system;  // to tell a new system at a reused address from the old
        std::vector<Particle> particles;
        float emit_carry = 0;  // fractions of a particle owed to the next frame
        float cycle_time = 0;  // seconds into the current cycle of Duration
        std::size_t next_burst = 0;
        std::uint32_t play_serial = 0;
        bool listed = false;  // found by the last RefreshOrder
        bool warned = false;  // its settings were reported as unusable
        // What happened in the last step, for the listeners.
        std::int32_t died = 0;
        std::vector<CollisionEvent> collisions;
        std::vector<Particle> entered;
    };
    struct Stepped {
        Ref<ParticleSystem> system;
        SystemState* state;  // in states_, whose nodes stay put
    };

    SystemState& StateOf(ParticleSystem& system);
    void StepSystem(ParticleSystem& system, SystemState& state, float seconds);
    void Move(ParticleSystem& system, SystemState& state, float seconds);
    void Collide(ParticleSystem& system, SystemState& state, std::vector<Vec2>& before);
    void Emit(ParticleSystem& system, SystemState& state, float seconds);
    void Spawn(ParticleSystem& system, SystemState& state, std::int32_t count);
    void Notify();
    // The enabled systems on active objects, in hierarchy order (an object's own before its
    // children's), found again only when one has come or gone or an object has moved. Systems
    // no longer among them are forgotten there.
    void RefreshOrder();
    void Collect(const GameObject& g);

    Engine* engine_;
    std::vector<Stepped> order_;
    bool order_dirty_ = true;
    std::uint32_t hierarchy_version_ = 0;
    std::unordered_map<const ParticleSystem*, SystemState> states_;
    std::mt19937 random_{20240u};
    std::vector<Vec2> before_;  // positions at the start of a step, for the collision test
    Happenings totals_;
};

// The particle simulation of `engine`, added to it on first use.
ParticleSimulation& Install(Engine& engine);

}  // namespace engine::particles
