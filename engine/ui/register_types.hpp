#pragma once
// The widget component types and enumerations, registered for scene files and action lists. How a type is
// declared and registered: engine/reflect/type_registry.hpp.

namespace engine::ui {

// One per source file that declares types, defined beside its classes.
void RegisterLabelTypes();
void RegisterWidgetTypes();
void RegisterButtonTypes();
void RegisterGridTypes();

// Registers them all; engine::RegisterEngineTypes() calls it. Only the first call does anything.
inline void RegisterTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterLabelTypes();
        RegisterWidgetTypes();
        RegisterButtonTypes();
        RegisterGridTypes();
        return true;
    }();
}

}  // namespace engine::ui
