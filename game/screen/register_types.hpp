#pragma once
// The screen fitting component types and enumerations, registered for scene files and action
// lists. How a type is declared and registered: engine/reflect/type_registry.hpp.

namespace game {

// One per source file that declares types, defined beside its classes.
void RegisterConstrainCameraTypes();

// Registers them all; game::RegisterGameTypes() calls it. Only the first call does anything.
inline void RegisterScreenTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterConstrainCameraTypes();
        return true;
    }();
}

}  // namespace game
