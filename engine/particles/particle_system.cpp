#include "engine/particles/particle_system.hpp"

#include "engine/core/engine.hpp"
#include "engine/particles/register_types.hpp"
#include "engine/particles/simulation.hpp"
#include "engine/reflect/type_registry.hpp"

namespace engine {

namespace {

void DeclareParticleSystem(TypeBuilder<ParticleSystem>& t) {
    t.Field("MaterialName", &ParticleSystem::MaterialName);
    t.Field("SortingOrder", &ParticleSystem::SortingOrder);
    t.Field("StartColor", &ParticleSystem::StartColor);
    t.Field("StartSize", &ParticleSystem::StartSize);
    t.Field("StartSpeed", &ParticleSystem::StartSpeed);
    t.Field("StartLifetime", &ParticleSystem::StartLifetime);
    t.Field("EmissionRate", &ParticleSystem::EmissionRate);
    t.Field("EmissionRateMultiplier", &ParticleSystem::EmissionRateMultiplier);
    t.Field("ShapeRadius", &ParticleSystem::ShapeRadius);
    t.Field("ShapeRotation", &ParticleSystem::ShapeRotation);
    t.Field("MaxParticles", &ParticleSystem::MaxParticles);
    t.Field("EmissionEnabled", &ParticleSystem::EmissionEnabled);
    t.Field("PlayOnAwake", &ParticleSystem::PlayOnAwake);
    t.Field("Loop", &ParticleSystem::Loop);
    t.Field("UseUnscaledTime", &ParticleSystem::UseUnscaledTime);
    t.Operation("Play", &ParticleSystem::Play);
    t.Operation("Stop", &ParticleSystem::Stop);
    t.Operation("Pause", &ParticleSystem::Pause);
    t.Operation("Clear", &ParticleSystem::Clear);
    t.Operation("SetEmissionEnabled", &ParticleSystem::SetEmissionEnabled);
}

}  // namespace

void particles::RegisterParticleSystemTypes() {
    RegisterComponent<ParticleSystem>("ParticleSystem", &DeclareParticleSystem);
}

void ParticleSystem::Awake() {
    particles::Install(Engine::Current());
    if (PlayOnAwake) Play();
}

void ParticleSystem::OnEnable() {
    particles::Install(Engine::Current()).SystemsChanged();
}

void ParticleSystem::OnDisable() {
    if (auto* simulation = Engine::Current().FindModule<particles::ParticleSimulation>())
        simulation->SystemsChanged();
}

void ParticleSystem::Play() {
    state_ = State::Playing;
}

void ParticleSystem::Stop() {
    state_ = State::Stopped;
}

void ParticleSystem::Pause() {
    if (state_ == State::Playing) state_ = State::Paused;
}

}  // namespace engine
