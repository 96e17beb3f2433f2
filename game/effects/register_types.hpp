#pragma once
// The visual effects' component types, registered for scene files and action lists. How a type
// is declared and registered: engine/reflect/type_registry.hpp.

namespace game {

// One per source file that declares types, defined beside its classes.
void RegisterRotatorsTypes();
void RegisterUvScrollTypes();
void RegisterParticleReachTypes();
void RegisterElectricArcsTypes();
void RegisterParticleHooksTypes();

// Registers them all; game::RegisterGameTypes() calls it. Only the first call does anything.
inline void RegisterEffectsTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterRotatorsTypes();
        RegisterUvScrollTypes();
        RegisterParticleReachTypes();
        RegisterElectricArcsTypes();
        RegisterParticleHooksTypes();
        return true;
    }();
}

}  // namespace game
