#pragma once
// The progress component types (services, level control) and enumerations, registered for scene files and
// action lists. How a type is declared and registered: engine/reflect/type_registry.hpp.

namespace game {

// One per source file that declares types, defined beside its classes.
void RegisterStsTypes();
void RegisterLevelControlTypes();

// Registers them all; game::RegisterGameTypes() calls it. Only the first call does anything.
inline void RegisterProgressTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterStsTypes();
        RegisterLevelControlTypes();
        return true;
    }();
}

}  // namespace game
