#pragma once
// AudioManager: the game's sound registry. Its scene data lists every sound (MySounds); at
// creation the first live registry gives each its own audio source on a child object and
// files it by name, so that anything in the game can play, restart, fade or stop a sound by
// name alone, and collects the level-music groups into the track lists the level-music player
// draws from. A second registry while one lives stays inert.
//
// "Delayed" in PlayDelayed and StopDelayed is the length of a fade: the sound starts or stops
// being heard at once.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "game/audio/my_sounds.hpp"

namespace game {

class AudioManager : public engine::Component {
  public:
    enum class Jobs : std::int32_t { Play = 0, Stop = 1, JustPlay = 2 };

    AudioManager() = default;
    // A copy (a template's) takes the records only: the name map points into its own list.
    AudioManager(const AudioManager& other) : Component(other), ListMySounds(other.ListMySounds) {}

    // Fields (scene data): the records in scene order.
    std::vector<MySounds> ListMySounds;
    // Run time: the registered records by name.
    std::map<std::string, MySounds*, std::less<>> SortedListMySounds;

    static engine::Ref<AudioManager> _CI;
    // The level-music track names, in ListMySounds order (a LevelPlayingMedium sound is in
    // both Low and High).
    static std::vector<std::string> LevPlayBackground, LevPlayLow, LevPlayHigh, LevPlayDanger, LevPlayLong;

    // None for an absent or empty name and for a name that is not registered.
    MySounds* GetSoundByName(const std::string& ClipName);
    void WhatToDo(const std::string& ClipName, Jobs job);
    // Delay below 0.15: a play from the start; otherwise a fade-in lasting Delay seconds.
    void PlayDelayed(const std::string& ClipName, float Delay);
    // Delay below 0.15: stopped at once; otherwise a fade-out lasting Delay seconds.
    void StopDelayed(const std::string& ClipName, float Delay);
    // Every sound, or only the ShortSFX ones; at once for Delay 0.15 or less, else faded.
    void StopAll(float Delay, bool OnlySfx);

    void Awake() override;
    void OnDestroy() override;

    static void ResetStatics();

  private:
    void Register();
};

void RegisterAudioManagerTypes();

}  // namespace game
