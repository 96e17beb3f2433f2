#pragma once
// The live particles of the scene's particle systems. The visual model holds only an
// emitter's settings; what it has emitted lives here, stepped once per frame on scaled time,
// and each system's ParticleCount is kept up to date from it. Particles live in the world
// (they stay where they were emitted when the emitter moves on), spread evenly in all
// directions at StartSpeed and fade out over StartLifetime.
//
// The draws are made from a generator of our own with a fixed seed, so that on the fixed
// clock the same scene gives the same particles, frame for frame (and the same pictures).

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/render/renderers.hpp"

namespace engine::sdl {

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

class ParticleSimulator {
  public:
    // Steps every active system of `engine`'s world by `seconds`: ages and moves the live
    // particles, drops the dead, emits new ones where the system is emitting. A paused system
    // is left as it is; one whose count was reset (Clear) loses its particles.
    void Step(Engine& engine, float seconds);

    // The live particles of `system`; empty when it has none.
    const std::vector<Particle>& ParticlesOf(const ParticleSystem& system) const;

    // How many systems have particles here (systems gone from the world are forgotten).
    std::size_t SystemCount() const { return systems_.size(); }

  private:
    struct SystemState {
        Ref<ParticleSystem> system;  // to tell a new system at a reused address from the old
        std::vector<Particle> particles;
        float emit_carry = 0;  // fractions of a particle owed to the next frame
        std::int64_t seen_step = 0;
    };

    void StepSystem(ParticleSystem& system, float seconds);
    void Visit(const GameObject& g, float seconds);

    std::unordered_map<const ParticleSystem*, SystemState> systems_;
    std::mt19937 random_{20240u};
    std::int64_t step_ = 0;
};

}  // namespace engine::sdl
