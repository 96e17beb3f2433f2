/*
 * Steps the particles of the enabled systems on active objects, then tells the listeners beside
 * each system what happened. Step refreshes a cached list of systems and, for each, moves the live
 * particles, resolves collisions and triggers, removes the dead and only then emits new ones. What
 * died, hit or entered stays in the system's record until its next step, for Notify and for the
 * game to read back. The cached list points into the records, so RefreshOrder drops records in the
 * same pass that rebuilds the list.
 */
#include "engine/particles/simulation.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/platform/log.hpp"

namespace engine::particles {

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kDegrees = 0.017453292f;
// How far off a wall a particle that hit it is put back, so that it does not hit it again
// from inside.
constexpr float kOffWall = 0.005f;
// Farther than any level reaches, and near enough that drawing can still place it.
constexpr float kFarOff = 1e6f;

// Returned by reference when a system has no record, so that reading never has to create one.
const std::vector<Particle> kNoParticles;
const std::vector<CollisionEvent> kNoCollisions;

bool Finite(float v) {
    return std::isfinite(v);
}

// Why a system's numbers cannot be simulated, or nullptr.
const char* Unusable(const ParticleSystem& s) {
    // Such values would spread into the records and stay there. An infinite rate, for one, would
    // make emit_carry infinite and then, once its floor is subtracted, not a number.
    if (!Finite(s.EmissionRate) || !Finite(s.EmissionRateMultiplier))
        return "its emission rate is not a number";
    if (!Finite(s.StartLifetime)) return "its start lifetime is not a number";
    if (!Finite(s.StartSpeed) || !Finite(s.StartSpeedMax)) return "its start speed is not a number";
    if (!Finite(s.StartSize) || !Finite(s.Drag) || !Finite(s.GravityModifier))
        return "its size, drag or gravity is not a number";
    return nullptr;
}

// Blends each channel in a straight line: from 1 to 0 at f = 0.25 gives 0.75. It does not clamp f;
// the caller keeps it within 0..1.
ColorRGBA Mix(ColorRGBA a, ColorRGBA b, float f) {
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}

}  // namespace

// Can be called any number of times: the engine keeps a single simulation, and later calls find
// it.
ParticleSimulation& Install(Engine& engine) {
    if (auto* found = engine.FindModule<ParticleSimulation>()) return *found;
    return engine.AddModule(std::make_unique<ParticleSimulation>(engine));
}

void ParticleSimulation::Animate() {
    // Listeners are told only after all systems have stepped, so a handler may emit or clear
    // particles without changing a vector that Move is walking through.
    Step(Time::DeltaTime());
    Notify();
}

// Rebuilds the list by mark and sweep: unmark each record, let Collect mark those it meets, and
// erase the rest. It does nothing while the hierarchy version and the dirty flag are unchanged,
// which keeps ordinary frames from walking the whole scene.
void ParticleSimulation::RefreshOrder() {
    if (!order_dirty_ && hierarchy_version_ == GameObject::AnyHierarchyVersion()) return;
    order_dirty_ = false;
    hierarchy_version_ = GameObject::AnyHierarchyVersion();
    order_.clear();
    for (auto& [system, state] : states_) state.listed = false;
    for (const auto& root : engine_->Roots()) Collect(*root);
    // Forget systems that are gone or are no longer stepped (inactive): an inactive system shows
    // nothing, and starts afresh when it comes back.
    for (auto it = states_.begin(); it != states_.end();) {
        if (!it->second.listed) {
            // The key is a bare address, so the component may be written to only after its Ref
            // shows that it still exists. The count goes to 0 because the particles go with the
            // record.
            if (ParticleSystem* s = it->second.system.Get(); s && s == it->first) s->ParticleCount = 0;
            it = states_.erase(it);
        } else {
            ++it;
        }
    }
}

// Walks depth first, a parent's systems before its children's, and this is the order of stepping
// and notifying. An inactive object ends the walk for everything below it.
void ParticleSimulation::Collect(const GameObject& g) {
    if (!g.ActiveInHierarchy()) return;
    for (const auto& c : g.Components()) {
        auto* system = dynamic_cast<ParticleSystem*>(c.get());
        if (!system || !system->Enabled()) continue;
        SystemState& state = StateOf(*system);
        state.listed = true;
        order_.push_back({Ref<ParticleSystem>(system), &state});
    }
    for (const auto& child : g.Children()) Collect(*child);
}

// Finds or creates the record for a system. Records are keyed by address, which a later component
// may reuse, so the Ref inside decides whether the record really belongs to this one.
ParticleSimulation::SystemState& ParticleSimulation::StateOf(ParticleSystem& system) {
    auto [it, added] = states_.try_emplace(&system);
    // A new system at the address of one that is gone starts afresh.
    if (added || it->second.system.Get() != &system) {
        it->second = SystemState{};
        it->second.system = Ref<ParticleSystem>(&system);
        // A fresh record already stands at the start of a cycle, so the current serial is taken
        // over and plays made before now do not count as a restart.
        it->second.play_serial = system.PlaySerial();
    }
    return it->second;
}

void ParticleSimulation::Step(float seconds) {
    RefreshOrder();
    const float unscaled = Time::UnscaledDeltaTime();
    // A system may have been destroyed since the list was built; its Ref then gives null and it is
    // passed over.
    for (const Stepped& s : order_)
        if (ParticleSystem* system = s.system.Get())
            StepSystem(*system, *s.state, system->UnscaledTime ? unscaled : seconds);
}

void ParticleSimulation::StepSystem(ParticleSystem& system, SystemState& state, float seconds) {
    // Cleared before the check for a pause, or Notify would report the last step's events again in
    // each paused frame.
    state.died = 0;
    state.collisions.clear();
    state.entered.clear();
    std::vector<Particle>& live = state.particles;
    if (system.IsPaused()) {
        system.ParticleCount = static_cast<std::int32_t>(live.size());
        return;
    }
    // Comes after the pause check, so a system played and paused at once rewinds when it resumes.
    if (state.play_serial != system.PlaySerial()) {
        // Played afresh: a new cycle, its bursts to come.
        state.play_serial = system.PlaySerial();
        state.cycle_time = 0;
        state.next_burst = 0;
        state.emit_carry = 0;
    }
    // Moving comes first, so the dead make room for new particles, and those are shown at their
    // starting place and age for one frame.
    Move(system, state, seconds);
    Emit(system, state, seconds);
    // cycle_time advances only while the system is emitting, so time spent with emission off does
    // not count towards Duration.
    if (!system.Loop && system.IsPlaying() && live.empty() && state.cycle_time >= system.Duration)
        system.StoppedByItself();
    system.ParticleCount = static_cast<std::int32_t>(live.size());
}

void ParticleSimulation::Move(ParticleSystem& system, SystemState& state, float seconds) {
    std::vector<Particle>& live = state.particles;
    if (live.empty()) return;
    const bool collide = system.CollisionEnabled && engine_->FindModule<physics::Physics2D>() != nullptr;
    if (collide) {
        // Collide pairs these world positions with particles by index, so nothing may be added or
        // removed before it runs. Both ends of a path use the emitter's present frame, so for a
        // local system only the particle's own motion is tested, not the emitter's.
        before_.resize(live.size());
        for (std::size_t i = 0; i < live.size(); ++i) before_[i] = system.ToWorld(live[i].position);
    }
    // The exponential makes the slowing independent of frame rate: two steps of 0.01 s slow as
    // much as one of 0.02 s. A Drag of 0.6 leaves about 55% of the speed after a second.
    const float drag = std::exp(-system.Drag * seconds);
    Vec2 fall(0, 0);
    if (system.GravityModifier != 0) {
        const auto* physics = engine_->FindModule<physics::Physics2D>();
        const Vec2 g = physics ? physics->Gravity() : Vec2(0, -9.81f);
        // Gravity pulls in the world; a local system feels it in its own frame.
        fall = system.DirectionFromWorld(g) * system.GravityModifier * seconds;
    }
    const bool sized = system.EndSize != 1;
    const bool coloured = system.ColorOverLifetime;
    for (Particle& p : live) {
        p.age += seconds;
        // Uses the velocity from before this step's drag, gravity and noise, which take effect on
        // the position from the next step.
        p.position += p.velocity * seconds;
        p.velocity *= drag;
        p.velocity += fall;
        if (system.NoiseEnabled) {
            // A push in a fresh random direction each step, of the same strength each time, so the
            // pushes partly cancel out and the path wanders.
            const float a = std::uniform_real_distribution<float>(0.0f, kTwoPi)(random_);
            p.velocity += Vec2(std::cos(a), std::sin(a)) * system.NoiseStrength * seconds;
        }
        if (sized || coloured) {
            const float through = std::clamp(p.lifetime > 0 ? p.age / p.lifetime : 1.0f, 0.0f, 1.0f);
            // Worked out from the start size, not the current one, so the change does not compound
            // from step to step. With EndSize 0.5, a particle halfway through its life has 1 - 0.5
            // * 0.5 = 0.75 of its start size.
            if (sized) p.size = p.start_size * (1 + (system.EndSize - 1) * through);
            if (coloured) p.color = Mix(p.start_color, system.EndColor, through);
        }
    }
    if (collide) Collide(system, state, before_);
    // Runs after Collide, so a particle stopped by a wall is tested where it was put back and not
    // behind the wall.
    if (system.TriggerEnabled && !system.TriggerColliders.empty()) {
        for (Particle& p : live) {
            const Vec2 at = system.ToWorld(p.position);
            bool inside = false;
            for (const auto& trigger : system.TriggerColliders)
                if (const physics::Collider2D* c = trigger.Get(); c && c->OverlapPoint(at)) {
                    inside = true;
                    break;
                }
            // Only the change from outside to inside is an entry; staying inside reports nothing
            // more. A new particle counts as outside, so one emitted within a trigger enters it at
            // its first move.
            if (inside && !p.in_trigger) state.entered.push_back(p);
            p.in_trigger = inside;
        }
    }
    const std::size_t before = live.size();
    // Lost off the world (an absurd speed) counts as dying.
    live.erase(std::remove_if(live.begin(), live.end(),
                              [](const Particle& p) {
                                  // The comparisons are negated so that a position that is not a
                                  // number, for which every comparison is false, is removed too.
                                  // remove_if keeps the order of the survivors, oldest first.
                                  return p.age >= p.lifetime || !(std::abs(p.position.x) < kFarOff) ||
                                         !(std::abs(p.position.y) < kFarOff);
                              }),
               live.end());
    state.died = static_cast<std::int32_t>(before - live.size());
}

// Casts a ray along each particle's path in this step, so a fast one cannot pass through a thin
// wall between two frames. The caller has checked that the physics module exists, and `before`
// holds one position per particle.
void ParticleSimulation::Collide(ParticleSystem& system, SystemState& state, std::vector<Vec2>& before) {
    physics::Physics2D& physics = *engine_->FindModule<physics::Physics2D>();
    const float bounce = std::clamp(system.Bounce, 0.0f, 1.0f);
    for (std::size_t i = 0; i < state.particles.size(); ++i) {
        Particle& p = state.particles[i];
        const Vec2 to = system.ToWorld(p.position);
        const Vec2 path = to - before[i];
        const float length = glm::length(path);
        // Leaves out particles that hardly moved, which have no direction to cast along, and
        // lengths that are infinite or not a number.
        if (!(length > 1e-6f) || !Finite(length)) continue;
        const physics::RaycastHit2D hit =
            physics.Raycast(before[i], path, length, system.CollidesWith, false);
        if (!hit) continue;
        Vec2 velocity = system.DirectionToWorld(p.velocity);
        // Recorded before the bounce, so listeners get the velocity the particle arrived with.
        state.collisions.push_back({hit.Collider, hit.Point, hit.Normal, velocity});
        // Mirrors the velocity in the wall, then scales all of it, the part along the wall
        // included. With (3, -4), a normal of (0, 1) and a bounce of 0.5, the mirror gives (3, 4)
        // and the result is (1.5, 2).
        velocity = (velocity - 2.0f * glm::dot(velocity, hit.Normal) * hit.Normal) * bounce;
        // The rest of the path beyond the hit is dropped; the particle goes on from the wall in
        // the next step.
        p.position = system.FromWorld(hit.Point + hit.Normal * kOffWall);
        p.velocity = system.DirectionFromWorld(velocity);
        // A loss of 0.25 ages a particle with a lifetime of 2 s by 0.5 s. Move checks ages after
        // this, so a hit that uses up the lifetime removes the particle in the same step.
        p.age += std::max(system.LifetimeLoss, 0.0f) * p.lifetime;
    }
}

void ParticleSimulation::Emit(ParticleSystem& system, SystemState& state, float seconds) {
    std::vector<Particle>& live = state.particles;
    if (!system.IsEmitting()) {
        // Drops the fraction owed, so switching emission back on starts from nothing.
        state.emit_carry = 0;
        return;
    }
    if (const char* why = Unusable(system)) {
        // One flag serves both warnings, so a system logs at most one of them for as long as its
        // record lasts.
        if (!state.warned) LogWarning("particles: {} emits nothing: {}", system.Owner().Path(), why);
        state.warned = true;
        return;
    }
    if (system.MaxParticles > ParticleSystem::kMostParticles && !state.warned) {
        LogWarning("particles: {} asks for {} particles; it keeps at most {}", system.Owner().Path(),
                   system.MaxParticles, ParticleSystem::kMostParticles);
        state.warned = true;
    }
    // A Duration that is zero, negative or not finite becomes 0, which means one endless cycle:
    // time never wraps and emission has no end.
    const float duration = system.Duration > 0 && Finite(system.Duration) ? system.Duration : 0;
    const float from = state.cycle_time;
    state.cycle_time += seconds;
    // A cycle that does not loop emits for its Duration only.
    const bool in_cycle = system.Loop || duration <= 0 || from < duration;
    // Bursts due in the time stepped over, once each per cycle.
    std::int32_t burst = 0;
    if (!system.Bursts.empty()) {
        // The window takes in its start but not its end, so a burst on the border of two steps
        // fires once. A step from 0.98 to 1.02 fires a burst set at 1.0, and the next window
        // begins at 1.02.
        for (const ParticleBurst& b : system.Bursts)
            if (b.Time >= from && b.Time < state.cycle_time && (duration <= 0 || b.Time < duration))
                burst += std::max(b.Count, 0);
        // A step over the end of a loop also owes the bursts at the start of the next one. With a
        // Duration of 5, going from 4.9 by 0.2 leaves 0.1 in the new cycle, so bursts before 0.1
        // fire as well.
        if (system.Loop && duration > 0 && state.cycle_time >= duration) {
            const float into = std::fmod(state.cycle_time - duration, duration);
            for (const ParticleBurst& b : system.Bursts)
                if (b.Time >= 0 && b.Time < into) burst += std::max(b.Count, 0);
        }
    }
    // Wraps only after the bursts were counted against the unwrapped time, and by the same sum as
    // above, so the next window starts exactly where this one ended. Without Loop the time runs on
    // past Duration, which is what lets StepSystem see the end.
    if (system.Loop && duration > 0 && state.cycle_time >= duration)
        state.cycle_time = std::fmod(state.cycle_time - duration, duration);
    if (!in_cycle) {
        state.emit_carry = 0;
        return;
    }
    // Bursts go before the steady stream and so have first call on the room left.
    if (burst > 0) Spawn(system, state, burst);

    const float rate = system.EmissionRate * system.EmissionRateMultiplier;
    if (!(rate > 0) || !(system.StartLifetime > 0)) {
        state.emit_carry = 0;
        return;
    }
    // The fraction carries over between steps: a rate of 10 at 60 frames a second adds about 0.167
    // a step, which makes a particle every sixth step.
    state.emit_carry += rate * seconds;
    // A little slack so that a whole number of particles owed is not lost to rounding.
    constexpr float kWhole = 1.0f - 1e-4f;
    // Negative when MaxParticles was lowered below the live count; nothing is then added until
    // enough have died.
    const std::int32_t room = system.Capacity() - static_cast<std::int32_t>(live.size());
    std::int32_t owed = 0;
    while (state.emit_carry >= kWhole && owed < room) {
        state.emit_carry -= 1.0f;
        ++owed;
    }
    // What a full system is owed is not kept for later.
    if (state.emit_carry >= kWhole) state.emit_carry -= std::floor(state.emit_carry);
    if (owed > 0) Spawn(system, state, owed);
}

void ParticleSimulation::Spawn(ParticleSystem& system, SystemState& state, std::int32_t count) {
    std::vector<Particle>& live = state.particles;
    // Checked here as well because EmitNow comes straight to this method, past the checks in Emit.
    if (!(system.StartLifetime > 0) || Unusable(system)) return;
    count = std::min(count, system.Capacity() - static_cast<std::int32_t>(live.size()));
    if (count <= 0) return;
    const Transform& t = system.GetTransform();
    const bool local = system.SimulationSpace == ParticleSystem::Space::Local;
    // Local particles start from (0, 0) with an axis relative to the emitter, since ToWorld adds
    // its position and turn later. World particles need both put in now.
    const Vec2 origin = local ? Vec2(0, 0) : Vec2(t.Position());
    // The emitter's axis, in the frame the particles live in.
    float axis = system.ShapeRotation.z * kDegrees;
    if (!local) {
        const Vec3 right = t.Right();
        axis += std::atan2(right.y, right.x);
    }
    const Vec3 scale = system.ScalingMode == ParticleSystem::Scaling::Local ? t.LocalScale() : t.LossyScale();
    // The sign is dropped, so a mirrored object does not fire backwards; a z scale of 2 doubles
    // the start speed and 0 leaves the particles without any.
    const float depth = std::abs(scale.z);
    // Kept within 0..1 because the distribution below needs a lower bound no greater than its
    // upper one.
    const float lowest = std::clamp(system.StartSpread, 0.0f, 1.0f);
    std::uniform_real_distribution<float> angle(0.0f, kTwoPi);
    std::uniform_real_distribution<float> spread(lowest, 1.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const bool cone = system.ShapeType == ParticleSystem::Shape::Cone;
    live.reserve(live.size() + static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        // One angle serves for both place and heading, so in a Circle each particle flies straight
        // out from the centre through the point where it starts.
        const float a = angle(random_);
        Particle p;
        p.position = origin;
        float heading = a;
        if (!system.ShapeEnabled) {
            heading = axis;
        } else {
            // Spread evenly over the disc of the shape's radius.
            if (system.ShapeRadius > 0)
                p.position += Vec2(std::cos(a), std::sin(a)) * system.ShapeRadius * std::sqrt(unit(random_));
            // Maps the full turn onto -1..1 and scales it by ShapeAngle: a quarter turn gives
            // -0.5, which at 25 degrees is 12.5 degrees to one side of the axis.
            if (cone) heading = axis + (a / kTwoPi * 2 - 1) * system.ShapeAngle * kDegrees;
        }
        float speed = system.StartSpeed;
        // Taking the smaller value and the absolute difference lets the two speeds be given in
        // either order: 3 and 1 draw from 1 to 3.
        if (system.StartSpeedMode == ParticleSystem::SpeedMode::TwoConstants)
            speed = std::min(system.StartSpeed, system.StartSpeedMax) +
                    std::abs(system.StartSpeedMax - system.StartSpeed) * unit(random_);
        // Speed and lifetime take separate draws from the same spread, so a fast particle is not
        // bound to be a long-lived one.
        p.velocity = Vec2(std::cos(heading), std::sin(heading)) * speed * depth * spread(random_);
        p.lifetime = system.StartLifetime * spread(random_);
        p.size = p.start_size = system.StartSize;
        p.color = p.start_color = system.StartColor;
        live.push_back(p);
    }
}

// Adds the step's events to the totals, then calls the listeners: deaths first, then collisions,
// then triggers. Handlers may emit or clear, since EmitNow and MutableParticlesOf only mark the
// cached list as out of date and do not change it under this loop.
void ParticleSimulation::Notify() {
    for (const Stepped& s : order_) {
        ParticleSystem* system = s.system.Get();
        SystemState& state = *s.state;
        if (!system || (state.died == 0 && state.collisions.empty() && state.entered.empty())) continue;
        totals_.died += state.died;
        totals_.collided += static_cast<std::int64_t>(state.collisions.size());
        totals_.entered += static_cast<std::int64_t>(state.entered.size());
        // The listeners as they are now; one that a call switches off hears nothing more. Most
        // systems have none, and cost no more than the look.
        std::vector<Ref<Component>> listeners;
        // Collected as Refs before any call, because a handler may add, remove or destroy
        // components while the calls are being made.
        for (const auto& c : system->Owner().Components())
            if (dynamic_cast<ParticleListener*>(c.get())) listeners.emplace_back(c.get());
        if (listeners.empty()) continue;
        // Checks again before each call that the listener still exists and is active, and that the
        // system does, since the call before may have ended either.
        const auto each = [&](auto&& call) {
            for (const auto& ref : listeners)
                if (Component* c = ref.Get(); c && c->IsActiveAndEnabled() && s.system.Get())
                    call(*dynamic_cast<ParticleListener*>(c));
        };
        if (state.died > 0) each([&](ParticleListener& l) { l.OnParticlesDied(*system, state.died); });
        std::vector<Ref<GameObject>> hit;
        for (const CollisionEvent& e : state.collisions)
            if (const physics::Collider2D* c = e.collider.Get()) {
                // Compares objects and not colliders, so several particles, or several colliders
                // of one object, lead to one call for that object.
                Ref<GameObject> object(&c->Owner());
                if (std::find(hit.begin(), hit.end(), object) == hit.end()) hit.push_back(object);
            }
        for (const auto& object : hit)
            each([&](ParticleListener& l) {
                // An earlier handler may have destroyed the object that was hit.
                if (GameObject* g = object.Get()) l.OnParticleCollision(*system, *g);
            });
        if (!state.entered.empty()) each([&](ParticleListener& l) { l.OnParticleTrigger(*system); });
    }
}

// Looks up without creating, and treats a record left by an earlier component at the same address
// as none. The reference is into the record, so it must not be held across steps.
const std::vector<Particle>& ParticleSimulation::ParticlesOf(const ParticleSystem& system) const {
    const auto it = states_.find(&system);
    if (it == states_.end() || it->second.system.Get() != &system) return kNoParticles;
    return it->second.particles;
}

// Creates a record if there is none, even for a system that is not being stepped. Callers that
// change the number of particles set ParticleCount themselves.
std::vector<Particle>& ParticleSimulation::MutableParticlesOf(ParticleSystem& system) {
    SystemState& state = StateOf(system);
    // Not among the stepped ones (yet): the next step looks again, and forgets it if it is
    // not in the world.
    if (!state.listed) order_dirty_ = true;
    return state.particles;
}

// Spawns at once, between steps, and updates the count so the caller sees it straight away. The
// new particles first move in the next step, if the system is listed by then; otherwise they go
// with its record.
void ParticleSimulation::EmitNow(ParticleSystem& system, std::int32_t count) {
    SystemState& state = StateOf(system);
    if (!state.listed) order_dirty_ = true;
    Spawn(system, state, count);
    system.ParticleCount = static_cast<std::int32_t>(state.particles.size());
}

// Holds the hits of the system's last step until its next one clears them, which a paused system's
// step does too.
const std::vector<CollisionEvent>& ParticleSimulation::CollisionsOf(const ParticleSystem& system) const {
    const auto it = states_.find(&system);
    if (it == states_.end() || it->second.system.Get() != &system) return kNoCollisions;
    return it->second.collisions;
}

const std::vector<Particle>& ParticleSimulation::EnteredOf(const ParticleSystem& system) const {
    const auto it = states_.find(&system);
    if (it == states_.end() || it->second.system.Get() != &system) return kNoParticles;
    return it->second.entered;
}

}  // namespace engine::particles
