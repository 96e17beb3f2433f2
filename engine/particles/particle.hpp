#pragma once
// Particle: one live particle of a particle system, and the records of what happened to the
// particles in a step (a particle hitting the world). Plain data: game code reads and writes
// particles through ParticleSystem::GetParticles and SetParticles.

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace engine {

namespace physics {
class Collider2D;
}

namespace particles {

// One live particle, in world units and seconds. Its position and velocity are in the world,
// or in the emitter's frame (its position and rotation, not its scale) when the system
// simulates in local space.
struct Particle {
    Vec2 position{0, 0};
    Vec2 velocity{0, 0};  // units per second
    float age = 0;        // seconds
    float lifetime = 1;   // seconds
    float size = 0.1f;    // world units across, now (size over life applied)
    float start_size = 0.1f;
    ColorRGBA color;  // now (colour over life applied); drawing fades it with age
    ColorRGBA start_color;
    bool in_trigger = false;  // inside one of the system's trigger colliders at the last step

    // 1 when new, 0 at the end of its life.
    float Life() const { return lifetime > 0 ? 1.0f - age / lifetime : 0.0f; }
    float RemainingLifetime() const { return lifetime - age; }
};

// A particle meeting a solid collider of the system's collision layers, in the step that just
// ran. Points and vectors are in the world.
struct CollisionEvent {
    Ref<physics::Collider2D> collider;  // none if it has gone since
    Vec2 intersection{0, 0};
    Vec2 normal{0, 0};
    Vec2 velocity{0, 0};  // the particle's velocity as it hit
};

}  // namespace particles
}  // namespace engine
