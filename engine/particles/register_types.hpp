#pragma once
// The particle component types, registered for scene files and action lists. How a type is
// declared and registered: engine/reflect/type_registry.hpp.

namespace engine::particles {

// One per source file that declares types, defined beside its classes.
void RegisterParticleSystemTypes();

// Registers them all; engine::RegisterEngineTypes() calls it. Only the first call does anything.
inline void RegisterTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterParticleSystemTypes();
        return true;
    }();
}

}  // namespace engine::particles
