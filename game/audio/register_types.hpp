#pragma once
// The sound component types, registered for scene files and action lists. How a type is
// declared and registered: engine/reflect/type_registry.hpp.

namespace game {

// One per source file that declares types, defined beside its classes.
void RegisterAudioManagerTypes();
void RegisterAudioPlayerTypes();
void RegisterPlayAudioOnParticleTypes();
void RegisterMusicOnOffTypes();

// Registers them all; game::RegisterGameTypes() calls it. Only the first call does anything.
inline void RegisterAudioTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterAudioManagerTypes();
        RegisterAudioPlayerTypes();
        RegisterPlayAudioOnParticleTypes();
        RegisterMusicOnOffTypes();
        return true;
    }();
}

}  // namespace game
