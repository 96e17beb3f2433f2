/*
 * Connects a particle system component to the engine module that holds and steps its particles.
 * The component has the settings, a play state, a play serial and a count; calls that read,
 * replace, clear or emit particles go through to the simulation's record for this system. Calls
 * that need a simulation install one on demand, while those that only read or clear look one up
 * and do without it when there is none. The conversions at the end turn points and directions
 * between the emitter's frame and the world, and the simulation uses them too for gravity,
 * collisions and triggers.
 */
#include "engine/particles/particle_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/particles/register_types.hpp"
#include "engine/particles/simulation.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/reflect/type_registry.hpp"

namespace engine {

namespace {

// The quoted names are the ones scene files and action lists go by, so changing one breaks the
// data that uses it. ParticleCount and the play state are left out because they belong to a run:
// the simulation writes the one, Play, Stop and Pause the other.
void DeclareParticleSystem(TypeBuilder<ParticleSystem>& t) {
    t.Field("MaterialName", &ParticleSystem::MaterialName);
    t.Field("SortingOrder", &ParticleSystem::SortingOrder);
    t.Field("StartColor", &ParticleSystem::StartColor);
    t.Field("StartSize", &ParticleSystem::StartSize);
    t.Field("StartSpeed", &ParticleSystem::StartSpeed);
    t.Field("StartSpeedMode", &ParticleSystem::StartSpeedMode);
    t.Field("StartSpeedMax", &ParticleSystem::StartSpeedMax);
    t.Field("StartLifetime", &ParticleSystem::StartLifetime);
    t.Field("StartSpread", &ParticleSystem::StartSpread);
    t.Field("Drag", &ParticleSystem::Drag);
    t.Field("GravityModifier", &ParticleSystem::GravityModifier);
    t.Field("NoiseEnabled", &ParticleSystem::NoiseEnabled);
    t.Field("NoiseStrength", &ParticleSystem::NoiseStrength);
    t.Field("EmissionRate", &ParticleSystem::EmissionRate);
    t.Field("EmissionRateMultiplier", &ParticleSystem::EmissionRateMultiplier);
    t.Field("Bursts", &ParticleSystem::Bursts);
    t.Field("Duration", &ParticleSystem::Duration);
    t.Field("ShapeType", &ParticleSystem::ShapeType);
    t.Field("ShapeEnabled", &ParticleSystem::ShapeEnabled);
    t.Field("ShapeRadius", &ParticleSystem::ShapeRadius);
    t.Field("ShapeAngle", &ParticleSystem::ShapeAngle);
    t.Field("ShapeRotation", &ParticleSystem::ShapeRotation);
    t.Field("SimulationSpace", &ParticleSystem::SimulationSpace);
    t.Field("ScalingMode", &ParticleSystem::ScalingMode);
    t.Field("UnscaledTime", &ParticleSystem::UnscaledTime);
    t.Field("EndSize", &ParticleSystem::EndSize);
    t.Field("ColorOverLifetime", &ParticleSystem::ColorOverLifetime);
    t.Field("EndColor", &ParticleSystem::EndColor);
    t.Field("CollisionEnabled", &ParticleSystem::CollisionEnabled);
    t.Field("CollidesWith", &ParticleSystem::CollidesWith);
    t.Field("Bounce", &ParticleSystem::Bounce);
    t.Field("LifetimeLoss", &ParticleSystem::LifetimeLoss);
    t.Field("TriggerEnabled", &ParticleSystem::TriggerEnabled);
    t.Field("TriggerColliders", &ParticleSystem::TriggerColliders);
    t.Field("MaxParticles", &ParticleSystem::MaxParticles);
    t.Field("EmissionEnabled", &ParticleSystem::EmissionEnabled);
    t.Field("PlayOnAwake", &ParticleSystem::PlayOnAwake);
    t.Field("Loop", &ParticleSystem::Loop);
    t.Operation("Play", &ParticleSystem::Play);
    t.Operation("Stop", &ParticleSystem::Stop);
    t.Operation("Pause", &ParticleSystem::Pause);
    t.Operation("Clear", &ParticleSystem::Clear);
    t.Operation("Emit", &ParticleSystem::Emit);
    t.Operation("SetEmissionEnabled", &ParticleSystem::SetEmissionEnabled);
    t.Operation("SetEmissionRateMultiplier", &ParticleSystem::SetEmissionRateMultiplier);
}

// Null when no engine is current or the module was not installed, so callers must check. It never
// installs, which lets OnDisable and Clear run without bringing a simulation into being.
particles::ParticleSimulation* SimulationOf() {
    return Engine::HasCurrent() ? Engine::Current().FindModule<particles::ParticleSimulation>() : nullptr;
}

// The emitter's frame for local particles: its position and its turn in the picture plane.
struct Frame2D {
    Vec2 origin;
    Vec2 right;  // unit
};
// Flattens the transform's right vector into the picture plane and makes it unit length, so that
// scale does not get into the conversions. A right vector straight along z flattens to nothing;
// the world's x axis then stands in, which avoids dividing by zero.
Frame2D FrameOf(const Transform& t) {
    const Vec3 r = t.Right();
    const float length = std::sqrt(r.x * r.x + r.y * r.y);
    return {Vec2(t.Position()), length > 0 ? Vec2(r.x, r.y) / length : Vec2(1, 0)};
}

}  // namespace

void ParticleBurst::Reflect(TypeBuilder<ParticleBurst>& t) {
    t.Field("Time", &ParticleBurst::Time);
    t.Field("Count", &ParticleBurst::Count);
}

void particles::RegisterParticleSystemTypes() {
    LODESTONE_REGISTER_ENUM(ParticleSystem::Space, {"Local", ParticleSystem::Space::Local},
                            {"World", ParticleSystem::Space::World});
    LODESTONE_REGISTER_ENUM(ParticleSystem::Scaling, {"Hierarchy", ParticleSystem::Scaling::Hierarchy},
                            {"Local", ParticleSystem::Scaling::Local});
    LODESTONE_REGISTER_ENUM(ParticleSystem::Shape, {"Circle", ParticleSystem::Shape::Circle},
                            {"Cone", ParticleSystem::Shape::Cone});
    LODESTONE_REGISTER_ENUM(ParticleSystem::SpeedMode, {"Constant", ParticleSystem::SpeedMode::Constant},
                            {"TwoConstants", ParticleSystem::SpeedMode::TwoConstants},
                            {"Curve", ParticleSystem::SpeedMode::Curve});
    RegisterComponent<ParticleSystem>("ParticleSystem", &DeclareParticleSystem);
}

// Play only changes the state, so nothing would move without the module installed first.
void ParticleSystem::Awake() {
    particles::Install(Engine::Current());
    if (PlayOnAwake) Play();
}

// The simulation caches the list of systems it steps, and has to be told that this one now belongs
// in it.
void ParticleSystem::OnEnable() {
    particles::Install(Engine::Current()).SystemsChanged();
}

void ParticleSystem::OnDisable() {
    if (auto* simulation = SimulationOf()) simulation->SystemsChanged();
}

void ParticleSystem::Play() {
    // Only a start from Stopped counts as a new cycle. The simulation sees the changed serial at
    // its next step and rewinds the cycle time and the emission owed; resuming a pause leaves the
    // serial alone, so the cycle goes on where it was.
    if (state_ == State::Stopped) ++play_serial_;
    state_ = State::Playing;
}

// Also lifts a pause: the step skips paused systems only, so frozen particles move again and die
// out.
void ParticleSystem::Stop() {
    state_ = State::Stopped;
}

void ParticleSystem::Pause() {
    // A stopped system must stay stopped. Were it to become Paused, the next Play would take it
    // for a resume and carry on with the old cycle time.
    if (state_ == State::Playing) state_ = State::Paused;
}

// Leaves the play state alone, so a playing system goes on emitting. The count is zeroed here so
// that IsAlive is right before the next step.
void ParticleSystem::Clear() {
    if (auto* simulation = SimulationOf()) simulation->MutableParticlesOf(*this).clear();
    ParticleCount = 0;
}

void ParticleSystem::Emit(std::int32_t count) {
    if (count <= 0) return;
    particles::Install(Engine::Current()).EmitNow(*this, count);
}

std::int32_t ParticleSystem::Capacity() const {
    return std::clamp(MaxParticles, 0, kMostParticles);
}

// Hands out copies: changes to them reach the system only through SetParticles.
std::int32_t ParticleSystem::GetParticles(std::vector<particles::Particle>& out) const {
    out.clear();
    if (const auto* simulation = SimulationOf()) {
        const auto& live = simulation->ParticlesOf(*this);
        out.assign(live.begin(), live.end());
    }
    return static_cast<std::int32_t>(out.size());
}

void ParticleSystem::SetParticles(const std::vector<particles::Particle>& in, std::int32_t count) {
    const auto size = static_cast<std::int32_t>(in.size());
    // With 50 particles in `in` and a capacity of 30, a count of 80 becomes 50 and then 30, and a
    // count of -1 also ends as 30. A count of 0 removes all live particles.
    count = std::min(count < 0 ? size : std::min(count, size), Capacity());
    auto& live = particles::Install(Engine::Current()).MutableParticlesOf(*this);
    live.assign(in.begin(), in.begin() + count);
    ParticleCount = count;
}

// Matches on the object that owns the collider, so a hit on a child's collider counts for the
// child and not for its parent. Hits whose collider has since gone are left out.
std::int32_t ParticleSystem::GetCollisionEvents(const GameObject& other,
                                                std::vector<particles::CollisionEvent>& out) const {
    out.clear();
    if (const auto* simulation = SimulationOf())
        for (const auto& e : simulation->CollisionsOf(*this))
            if (const physics::Collider2D* c = e.collider.Get(); c && &c->Owner() == &other) out.push_back(e);
    return static_cast<std::int32_t>(out.size());
}

// The copies were taken at the moment of entry, before the flag was set, so their in_trigger is
// still false. They can include particles that died later in the same step.
std::int32_t ParticleSystem::GetEnteredParticles(std::vector<particles::Particle>& out) const {
    out.clear();
    if (const auto* simulation = SimulationOf()) {
        const auto& entered = simulation->EnteredOf(*this);
        out.assign(entered.begin(), entered.end());
    }
    return static_cast<std::int32_t>(out.size());
}

// Local x runs along the emitter's right and local y along that vector turned a quarter left. With
// the emitter at (5, 0) and right (0, 1), the position (2, 1) becomes (5, 0) + (0, 2) + (-1, 0) =
// (4, 2).
Vec2 ParticleSystem::ToWorld(Vec2 position) const {
    if (SimulationSpace == Space::World) return position;
    const Frame2D f = FrameOf(GetTransform());
    return f.origin + f.right * position.x + Vec2(-f.right.y, f.right.x) * position.y;
}

// The inverse of ToWorld, by projecting on the two axes; this holds only because they are unit
// length and at right angles. In the same frame (4, 2) gives the offset (-1, 2) and so (2, 1)
// again.
Vec2 ParticleSystem::FromWorld(Vec2 world) const {
    if (SimulationSpace == Space::World) return world;
    const Frame2D f = FrameOf(GetTransform());
    const Vec2 d = world - f.origin;
    return {d.x * f.right.x + d.y * f.right.y, -d.x * f.right.y + d.y * f.right.x};
}

// Leaves out the origin, since a velocity or a normal does not depend on where the emitter is.
Vec2 ParticleSystem::DirectionToWorld(Vec2 direction) const {
    if (SimulationSpace == Space::World) return direction;
    const Frame2D f = FrameOf(GetTransform());
    return f.right * direction.x + Vec2(-f.right.y, f.right.x) * direction.y;
}

// For an emitter turned a quarter left, world gravity (0, -9.81) becomes (-9.81, 0) in its frame.
Vec2 ParticleSystem::DirectionFromWorld(Vec2 direction) const {
    if (SimulationSpace == Space::World) return direction;
    const Frame2D f = FrameOf(GetTransform());
    return {direction.x * f.right.x + direction.y * f.right.y,
            -direction.x * f.right.y + direction.y * f.right.x};
}

}  // namespace engine
