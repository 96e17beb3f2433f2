/*
 * Passes a sound's name and delay to the installed play function.
 */
#include "game/shared/sound_calls.hpp"

namespace game {

void SoundCalls::PlayDelayed(const std::string& name, float delay) {
    if (play_) play_(name, delay);
}

}  // namespace game
