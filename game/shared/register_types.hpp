#pragma once
// The shared enumerations (easing curves), registered for scene files and action lists. How a type is
// declared and registered: engine/reflect/type_registry.hpp.

namespace game {

// One per source file that declares types, defined beside its classes.
void RegisterEaseTypes();

// Registers them all; game::RegisterGameTypes() calls it. Only the first call does anything.
inline void RegisterSharedTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterEaseTypes();
        return true;
    }();
}

}  // namespace game
