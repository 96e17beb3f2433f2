#pragma once
// The drawing component types (sprites, lines) and enumerations, registered for scene
// files and action lists. How a type is declared and registered: engine/reflect/type_registry.hpp.

namespace engine {

// One per source file that declares types, defined beside its classes.
void RegisterRendererTypes();

// Registers them all; engine::RegisterEngineTypes() calls it. Only the first call does anything.
inline void RegisterRenderTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterRendererTypes();
        return true;
    }();
}

}  // namespace engine
