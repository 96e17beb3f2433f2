#pragma once
// The advertising component types, registered for scene files and action lists. How a type is
// declared and registered: engine/reflect/type_registry.hpp.

namespace game {

// One per source file that declares types, defined beside its classes.
void RegisterMyNetworkTypes();

// Registers them all; game::RegisterGameTypes() calls it. Only the first call does anything.
inline void RegisterAdsTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterMyNetworkTypes();
        return true;
    }();
}

}  // namespace game
