#pragma once
// The shared enumerations (easing curves), registered for scene files and action lists. How a type is
// declared and registered: engine/reflect/type_registry.hpp.

namespace game {

// One per source file that declares types, defined beside its classes.
void RegisterEaseTypes();
// Not a type: the random sources' fresh start for every engine (random_source.cpp).
void RegisterRandomSources();

// Registers them all; game::RegisterGameTypes() calls it. Only the first call does anything.
inline void RegisterSharedTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterEaseTypes();
        RegisterRandomSources();
        return true;
    }();
}

}  // namespace game
