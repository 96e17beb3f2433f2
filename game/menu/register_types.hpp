#pragma once
// The level selection menus' component types. How a type is declared and registered:
// engine/reflect/type_registry.hpp.

namespace game {

// One per source file that declares types, defined beside its classes.
void RegisterLevelMenusTypes();

// Registers them all; game::RegisterGameTypes() calls it. Only the first call does anything.
inline void RegisterMenuTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterLevelMenusTypes();
        return true;
    }();
}

}  // namespace game
