#pragma once
// The path and animation component types, registered for scene files and action lists. How a
// type is declared and registered: engine/reflect/type_registry.hpp.

namespace engine::tween {

// One per source file that declares types, defined beside its classes.
void RegisterPathMoverTypes();

// Registers them all; engine::RegisterEngineTypes() calls it. Only the first call does anything.
inline void RegisterTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterPathMoverTypes();
        return true;
    }();
}

}  // namespace engine::tween
