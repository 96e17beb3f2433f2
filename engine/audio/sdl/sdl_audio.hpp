#pragma once
// Opens the machine's sound card through SDL_mixer for an engine's audio system. Without a
// device, or when SDL_mixer cannot open one, the system stays on the null device and the log
// says so in one line; the game plays on, silent.

namespace engine {
class Engine;
}

namespace engine::audio::sdl {

// True when a real device now plays the engine's sounds.
bool OpenSoundCard(Engine& engine);

}  // namespace engine::audio::sdl
