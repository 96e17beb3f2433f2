#pragma once
// SoundCalls: how code on the floors below the sound registry (the game-state service's two
// interface sounds, the level loader's error sound) plays a sound by name. The registry puts
// its play-by-name here when it registers and takes it away when it goes; until then a call
// plays nothing.

#include <string>

namespace game {

class SoundCalls {
  public:
    using PlayDelayedFn = void (*)(const std::string& name, float delay);

    // The registry's PlayDelayed: a play from the start, or a fade-in of `delay` seconds.
    static void PlayDelayed(const std::string& name, float delay) {
        if (play_) play_(name, delay);
    }
    static void Install(PlayDelayedFn play) { play_ = play; }
    static bool Installed() { return play_ != nullptr; }

  private:
    static inline PlayDelayedFn play_ = nullptr;
};

}  // namespace game
