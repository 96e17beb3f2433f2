#pragma once
// The interface shell's component types: the named-button dispatcher with the end-of-level
// screen, and its small companions. How a type is declared and registered:
// engine/reflect/type_registry.hpp.

namespace game {

// One per source file that declares types, defined beside its classes.
void RegisterUiDoEventTypes();
void RegisterUiEventTypes();

// Registers them all; game::RegisterGameTypes() calls it. Only the first call does anything.
inline void RegisterShellTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterUiDoEventTypes();
        RegisterUiEventTypes();
        return true;
    }();
}

}  // namespace game
