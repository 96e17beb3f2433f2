#pragma once
// The camera's component type, registered for scene files and action lists. How a type is
// declared and registered: engine/reflect/type_registry.hpp.

namespace engine::camera {

// One per source file that declares types, defined beside its classes.
void RegisterCameraTypes();

// Registers them all; engine::RegisterEngineTypes() calls it. Only the first call does anything.
inline void RegisterTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterCameraTypes();
        return true;
    }();
}

}  // namespace engine::camera
