#pragma once
// The hint player's and the hint panel's component types, registered for scene files and action
// lists. How a type is declared and registered: engine/reflect/type_registry.hpp.

namespace game {

// One per source file that declares types, defined beside its classes.
void RegisterClassHintTypes();
void RegisterHintManagerTypes();

// Registers them all; game::RegisterGameTypes() calls it. Only the first call does anything.
inline void RegisterHintsTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterClassHintTypes();
        RegisterHintManagerTypes();
        return true;
    }();
}

}  // namespace game
