#pragma once
// The demo scene's component types, registered for scene files and action lists. How a type is
// declared and registered: engine/reflect/type_registry.hpp.

namespace game {

// One per source file that declares types, defined beside its classes.
void RegisterDemoComponentTypes();

// Registers them all; game::RegisterGameTypes() calls it. Only the first call does anything.
inline void RegisterDemoTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterDemoComponentTypes();
        return true;
    }();
}

}  // namespace game
