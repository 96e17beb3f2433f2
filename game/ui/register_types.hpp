#pragma once
// The game's UI component types, registered for scene files and action lists. How a type is
// declared and registered: engine/reflect/type_registry.hpp.

namespace game {

// One per source file that declares types, defined beside its classes.
void RegisterUiManagerTypes();

// Registers them all; game::RegisterGameTypes() calls it. Only the first call does anything.
inline void RegisterUiTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterUiManagerTypes();
        return true;
    }();
}

}  // namespace game
