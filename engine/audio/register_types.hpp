#pragma once
// The audio component types, registered for scene files and action lists. How a type is
// declared and registered: engine/reflect/type_registry.hpp.

#include "engine/audio/audio_source.hpp"

namespace engine::audio {

// Registers them all; engine::RegisterEngineTypes() calls it. Only the first call does anything.
inline void RegisterTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterAudioSourceTypes();
        return true;
    }();
}

}  // namespace engine::audio
