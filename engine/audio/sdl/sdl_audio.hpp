#pragma once
// Opens the machine's sound card for an engine's audio system: through SDL_mixer on the
// desktop, through SDL's own device over the browser's audio in a page. Without a device, or
// when none opens, the system stays on the null device and the log says so in one line; the
// game plays on, silent.

#include <cstdint>
#include <string>

namespace engine {
class Engine;
}

namespace engine::audio::sdl {

// True when a real device now plays the engine's sounds.
bool OpenSoundCard(Engine& engine);

// What the open sound card has played so far (all empty when none is open): the voices started
// on it, the frames it has mixed and the loudest sample it gave out (0..1).
struct SoundCardReport {
    std::string device;
    int rate = 0;
    std::int64_t voices_started = 0;
    std::int64_t frames_mixed = 0;
    float loudest = 0;
};
SoundCardReport Report(Engine& engine);

}  // namespace engine::audio::sdl
