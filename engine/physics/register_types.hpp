#pragma once
// The physics component types (colliders, bodies, joints) and enumerations, registered for scene files and
// action lists. How a type is declared and registered: engine/reflect/type_registry.hpp.

namespace engine::physics {

// One per source file that declares types, defined beside its classes.
void RegisterCollider2DTypes();
void RegisterRigidbody2DTypes();
void RegisterJoint2DTypes();
void RegisterPhysics3DTypes();

// Registers them all; engine::RegisterEngineTypes() calls it. Only the first call does anything.
inline void RegisterTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterCollider2DTypes();
        RegisterRigidbody2DTypes();
        RegisterJoint2DTypes();
        RegisterPhysics3DTypes();
        return true;
    }();
}

}  // namespace engine::physics
