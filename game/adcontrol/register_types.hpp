#pragma once
// The ad controller's component types, registered for scene files and action lists. How a type
// is declared and registered: engine/reflect/type_registry.hpp.

namespace game {

// One per source file that declares types, defined beside its classes.
void RegisterAdControllerTypes();

// Registers them all; game::RegisterGameTypes() calls it. Only the first call does anything.
inline void RegisterAdControlTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterAdControllerTypes();
        return true;
    }();
}

}  // namespace game
