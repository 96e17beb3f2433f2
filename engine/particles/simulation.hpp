#pragma once
// The particle simulation: the live particles of every particle system in one engine's world.
// It is an engine module, stepped by the frame loop after LateUpdate and before anything is
// drawn, on the frame's scaled delta, so a run with pictures and one without have the same
// particles frame for frame. Drawing backends only read them.
//
// Get it with engine::particles::Install(engine): the first call adds the module (a particle
// system's Awake makes that call, so every world that has particles has it). There is one per
// engine.
//
// Particles live in the world (they stay where they were emitted when the emitter moves on),
// spread evenly in all directions at StartSpeed and fade out over StartLifetime. The draws come
// from a generator of our own with a fixed seed, made in hierarchy order of the systems, so
// that on the fixed clock the same scene gives the same particles, frame for frame.
//
// A system that stops being enabled on an active object is forgotten: it shows nothing, reads
// ParticleCount 0, and starts afresh when it comes back. A paused system is left as it is; one
// whose count was reset (Clear) loses its particles at the next step.

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/particles/particle_system.hpp"

namespace engine::particles {

// One live particle, in world units and seconds.
struct Particle {
    Vec2 position{0, 0};  // world
    Vec2 velocity{0, 0};  // world units per second
    float age = 0;        // seconds
    float lifetime = 1;   // seconds
    float size = 0.1f;    // world units across
    ColorRGBA color;      // the start colour; drawing fades it with age

    // 1 when new, 0 at the end of its life.
    float Life() const { return lifetime > 0 ? 1.0f - age / lifetime : 0.0f; }
};

class ParticleSimulation : public EngineModule {
  public:
    explicit ParticleSimulation(Engine& engine) : engine_(&engine) {}

    // The frame's step: ages and moves the live particles of every active system by the
    // frame's scaled delta, drops the dead, emits new ones where a system is emitting.
    void Animate() override;

    // The live particles of `system`, oldest first; empty when it has none. Valid until the
    // next step.
    const std::vector<Particle>& ParticlesOf(const ParticleSystem& system) const;
    // How many systems have particle state (those stepped in the last step).
    std::size_t SystemCount() const { return states_.size(); }

    // Internal: ParticleSystem tells when one starts or stops being stepped.
    void SystemsChanged() { order_dirty_ = true; }

  private:
    struct SystemState {
        Ref<ParticleSystem> system;  // to tell a new system at a reused address from the old
        std::vector<Particle> particles;
        float emit_carry = 0;  // fractions of a particle owed to the next frame
        bool listed = false;   // found by the last RefreshOrder
    };
    struct Stepped {
        Ref<ParticleSystem> system;
        SystemState* state;  // in states_, whose nodes stay put
    };

    // One frame: systems in unscaled time take the real step, the rest the scaled one.
    void Step(float seconds, float unscaled_seconds);
    void StepSystem(ParticleSystem& system, SystemState& state, float seconds, float drag);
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
};

// The particle simulation of `engine`, added to it on first use.
ParticleSimulation& Install(Engine& engine);

}  // namespace engine::particles
