#include "engine/particles/simulation.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"

namespace engine::particles {

namespace {

// A gentle pull back on the particles' speed, so that a burst blooms and settles rather than
// flying off at a constant speed.
constexpr float kDragPerSecond = 0.6f;

const std::vector<Particle> kNoParticles;

}  // namespace

ParticleSimulation& Install(Engine& engine) {
    if (auto* found = engine.FindModule<ParticleSimulation>()) return *found;
    return engine.AddModule(std::make_unique<ParticleSimulation>(engine));
}

void ParticleSimulation::Animate() {
    Step(Time::DeltaTime(), Time::UnscaledDeltaTime());
}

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
            if (ParticleSystem* s = it->second.system.Get(); s && s == it->first) s->ParticleCount = 0;
            it = states_.erase(it);
        } else {
            ++it;
        }
    }
}

void ParticleSimulation::Collect(const GameObject& g) {
    if (!g.ActiveInHierarchy()) return;
    for (const auto& c : g.Components()) {
        auto* system = dynamic_cast<ParticleSystem*>(c.get());
        if (!system || !system->Enabled()) continue;
        auto [it, added] = states_.try_emplace(system);
        // A new system at the address of one that is gone starts afresh.
        if (added || it->second.system.Get() != system)
            it->second = SystemState{Ref<ParticleSystem>(system), {}, 0};
        it->second.listed = true;
        order_.push_back({Ref<ParticleSystem>(system), &it->second});
    }
    for (const auto& child : g.Children()) Collect(*child);
}

void ParticleSimulation::Step(float seconds, float unscaled_seconds) {
    RefreshOrder();
    const float drag = std::exp(-kDragPerSecond * seconds);
    const float unscaled_drag = std::exp(-kDragPerSecond * unscaled_seconds);
    for (const Stepped& s : order_) {
        ParticleSystem* system = s.system.Get();
        if (!system) continue;
        if (system->UseUnscaledTime)
            StepSystem(*system, *s.state, unscaled_seconds, unscaled_drag);
        else
            StepSystem(*system, *s.state, seconds, drag);
    }
}

void ParticleSimulation::StepSystem(ParticleSystem& system, SystemState& state, float seconds, float drag) {
    std::vector<Particle>& live = state.particles;
    // Clear() (from game code) sets the count to 0: the live particles go with it.
    if (system.ParticleCount < static_cast<std::int32_t>(live.size())) live.clear();
    if (system.IsPaused()) {
        system.ParticleCount = static_cast<std::int32_t>(live.size());
        return;
    }

    for (Particle& p : live) {
        p.age += seconds;
        p.position += p.velocity * seconds;
        p.velocity *= drag;
    }
    live.erase(
        std::remove_if(live.begin(), live.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
        live.end());

    const float rate = system.EmissionRate * system.EmissionRateMultiplier;
    if (system.IsEmitting() && rate > 0 && system.StartLifetime > 0) {
        state.emit_carry += rate * seconds;
        // A little slack so that a whole number of particles owed is not lost to rounding.
        constexpr float kWhole = 1.0f - 1e-4f;
        if (state.emit_carry >= kWhole) {
            const Vec2 origin(system.GetTransform().Position());
            std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
            std::uniform_real_distribution<float> spread(0.6f, 1.0f);
            const std::size_t cap = static_cast<std::size_t>(std::max(system.MaxParticles, 0));
            while (state.emit_carry >= kWhole) {
                state.emit_carry -= 1.0f;
                if (live.size() >= cap) continue;
                const float a = angle(random_);
                Particle p;
                p.position = origin;
                // Spread evenly over the disc of the shape's radius, moving outward.
                if (system.ShapeRadius > 0)
                    p.position += Vec2(std::cos(a), std::sin(a)) * system.ShapeRadius *
                                  std::sqrt(std::uniform_real_distribution<float>(0.0f, 1.0f)(random_));
                p.velocity = Vec2(std::cos(a), std::sin(a)) * system.StartSpeed * spread(random_);
                p.lifetime = system.StartLifetime * spread(random_);
                p.size = system.StartSize;
                p.color = system.StartColor;
                live.push_back(p);
            }
        }
    } else {
        state.emit_carry = 0;
    }
    system.ParticleCount = static_cast<std::int32_t>(live.size());
}

const std::vector<Particle>& ParticleSimulation::ParticlesOf(const ParticleSystem& system) const {
    const auto it = states_.find(&system);
    if (it == states_.end() || it->second.system.Get() != &system) return kNoParticles;
    return it->second.particles;
}

}  // namespace engine::particles
