#include "engine/render/sdl/particles.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"

namespace engine::sdl {

namespace {

// A gentle pull back on the particles' speed, so that a burst blooms and settles rather than
// flying off at a constant speed.
constexpr float kDragPerSecond = 0.6f;

const std::vector<Particle> kNoParticles;

}  // namespace

void ParticleSimulator::Step(Engine& engine, float seconds) {
    ++step_;
    for (const auto& root : engine.Roots()) Visit(*root, seconds);
    // Forget systems that are gone or were not visited (inactive): an inactive system shows
    // nothing, and starts afresh when it comes back.
    for (auto it = systems_.begin(); it != systems_.end();) {
        const bool gone = it->second.system.Get() != it->first || it->second.seen_step != step_;
        if (gone) {
            if (ParticleSystem* s = it->second.system.Get(); s && s == it->first) s->ParticleCount = 0;
            it = systems_.erase(it);
        } else {
            ++it;
        }
    }
}

void ParticleSimulator::Visit(const GameObject& g, float seconds) {
    if (!g.ActiveInHierarchy()) return;
    for (ParticleSystem* system : g.GetComponents<ParticleSystem>())
        if (system->Enabled()) StepSystem(*system, seconds);
    for (const auto& child : g.Children()) Visit(*child, seconds);
}

void ParticleSimulator::StepSystem(ParticleSystem& system, float seconds) {
    auto [it, added] = systems_.try_emplace(&system);
    SystemState& state = it->second;
    if (added || state.system.Get() != &system) state = SystemState{Ref<ParticleSystem>(&system), {}, 0, 0};
    state.seen_step = step_;
    std::vector<Particle>& live = state.particles;
    // Clear() (from game code) sets the count to 0: the live particles go with it.
    if (system.ParticleCount < static_cast<std::int32_t>(live.size())) live.clear();
    if (system.IsPaused()) {
        system.ParticleCount = static_cast<std::int32_t>(live.size());
        return;
    }

    const float drag = std::exp(-kDragPerSecond * seconds);
    for (Particle& p : live) {
        p.age += seconds;
        p.position += p.velocity * seconds;
        p.velocity *= drag;
    }
    live.erase(
        std::remove_if(live.begin(), live.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
        live.end());

    if (system.IsEmitting() && system.EmissionRate > 0 && system.StartLifetime > 0) {
        state.emit_carry += system.EmissionRate * seconds;
        const Vec2 origin(system.GetTransform().Position());
        std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
        std::uniform_real_distribution<float> spread(0.6f, 1.0f);
        const std::size_t cap = static_cast<std::size_t>(std::max(system.MaxParticles, 0));
        // A little slack so that a whole number of particles owed is not lost to rounding.
        while (state.emit_carry >= 1.0f - 1e-4f) {
            state.emit_carry -= 1.0f;
            if (live.size() >= cap) continue;
            const float a = angle(random_);
            Particle p;
            p.position = origin;
            p.velocity = Vec2(std::cos(a), std::sin(a)) * system.StartSpeed * spread(random_);
            p.lifetime = system.StartLifetime * spread(random_);
            p.size = system.StartSize;
            p.color = system.StartColor;
            live.push_back(p);
        }
    } else {
        state.emit_carry = 0;
    }
    system.ParticleCount = static_cast<std::int32_t>(live.size());
}

const std::vector<Particle>& ParticleSimulator::ParticlesOf(const ParticleSystem& system) const {
    const auto it = systems_.find(&system);
    if (it == systems_.end() || it->second.system.Get() != &system) return kNoParticles;
    return it->second.particles;
}

}  // namespace engine::sdl
