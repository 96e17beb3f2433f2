#pragma once
// The level elements' component types, registered for scene files and action lists. How a type
// is declared and registered: engine/reflect/type_registry.hpp.

namespace game {

// One per source file that declares types, defined beside its classes.
void RegisterTrapsTypes();
void RegisterTeleporterTypes();
void RegisterConveyBeltTypes();
void RegisterSpawnerTypes();
void RegisterMagnetsTypes();
void RegisterSpringsTypes();

// Registers them all; game::RegisterGameTypes() calls it. Only the first call does anything.
inline void RegisterElementsTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterTrapsTypes();
        RegisterTeleporterTypes();
        RegisterConveyBeltTypes();
        RegisterSpawnerTypes();
        RegisterMagnetsTypes();
        RegisterSpringsTypes();
        return true;
    }();
}

}  // namespace game
