#pragma once
// The timing component types and enumerations, registered for scene files and action lists. How a type is
// declared and registered: engine/reflect/type_registry.hpp.

namespace game {

// One per source file that declares types, defined beside its classes.
void RegisterMyContTimeTypes();

// Registers them all; game::RegisterGameTypes() calls it. Only the first call does anything.
inline void RegisterTimingTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterMyContTimeTypes();
        return true;
    }();
}

}  // namespace game
