#pragma once
// AudioPlayer: plays registry sounds when its object is activated and stops them (at once or
// faded) when it is deactivated, and offers play-by-name operations to scene data. One player
// per level scene owns the level music: it fades out whatever still sounds, then keeps tracks
// of the current music mode going, each cross-faded into the next before it ends, and stops
// and resumes the music on request and with the game's pause. The music's state is shared by
// every player (static): one level music for the whole game.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/reflect/type_builder.hpp"
#include "game/audio/my_sounds.hpp"
#include "game/shared/value_types.hpp"
#include "game/timing/my_cont_time.hpp"

namespace game {

// One sound of an AudioPlayer's activation list, with the settings it gives: a Volume below 0
// gives none, and a pitch range only when it lies within ±3.1 and its ends differ.
struct SoundPlay {
    std::string ClipName;
    engine::audio::MixerGroupRef Mixer;
    engine::audio::SnapshotRef MixerSnapshot;
    float Volume = -0.01f;
    float PitchRandom1 = -3.01f;
    float PitchRandom2 = -3.01f;

    bool GivesVolume() const { return Volume >= 0; }
    bool GivesPitch() const {
        return PitchRandom1 > -3.1f && PitchRandom2 < 3.1f && PitchRandom1 != PitchRandom2;
    }
    static void Reflect(engine::TypeBuilder<SoundPlay>& t);
};

class AudioPlayer : public engine::Component {
  public:
    enum class LevelPlayingMode : std::int32_t {
        Low = 0,
        High = 1,
        Danger = 2,
        DefaultLong = 3,
        Background = 4
    };

    // Fields (scene data).
    bool StopAllAudioOnEnable = false;
    bool StopAllAudioOnEnableOnlySfx = false;
    bool LevelPlaying = false;
    float DelayBeforeLevelPlaying = 0;
    std::vector<SoundPlay> SoundsToPlayOnEnable;
    std::vector<std::string> PlaysOnEnable;
    bool JustPlayThePlaysOnEnable = false;
    bool StopThemOnDisable = false;
    float DelayToStopThem = 0;
    std::vector<std::string> StopOnDisable;
    bool StopAllAudioOnDisable = false;
    bool StopAllAudioOnDisableOmlySfx = false;
    float DelayToStopAll = 0;
    // Run time.
    bool GamePausedPlaying = false;
    MyContTime::UpdateType UT = MyContTime::UpdateType::None;

    // The level music, shared by all players.
    static engine::Ref<AudioPlayer> _CiPlayingMode;
    static bool ThereIsAlreadyALevelPlaying;
    static LevelPlayingMode LePlMode;
    static MyBool StopPlayingMode;
    static float StopPlayingModeDelay;
    // The track now playing, looked up in the registry by its name (none when there is none).
    static MySounds* CurrentMySound();
    static std::string CurrentMySoundName;
    static float LevelPlayDuration;
    static float LePlModeDuration;

    // Play by name (nothing, silently, for a name not in the registry).
    void Play(const std::string& ClipName);
    void PlayV(const std::string& ClipName, float Vol);
    void PlayP(const std::string& ClipName, float PitchRand1, float PitchRand2);
    void PlayVP(const std::string& ClipName, float Vol, float PitchRand1, float PitchRand2);
    void PlayVPS(const std::string& ClipName, float Vol, float PitchRand1, float PitchRand2,
                 engine::audio::MixerGroupRef MixerGroup, engine::audio::SnapshotRef Snap);
    // Loop is the restart flag: false leaves a playing sound alone.
    void PlayL(const std::string& ClipName, bool Loop);
    void PlayLV(const std::string& ClipName, bool Loop, float Vol);
    void PlayLP(const std::string& ClipName, bool Loop, float PitchRand1, float PitchRand2);
    void PlayLVPS(const std::string& ClipName, bool Loop, float Vol, float PitchRand1, float PitchRand2,
                  engine::audio::MixerGroupRef MixerGroup, engine::audio::SnapshotRef Snap);
    void StopAudio(const std::string& ClipName);
    // delay below 0.15: a restart; otherwise a fade-in over delay seconds, run on this player.
    void PlayCo(const std::string& ClipName, float delay);

    // The level music.
    void SetThisToLevelPlaying();
    static void LevelPlayingMethod(float delay, LevelPlayingMode LPM);
    static void LevelPlayingMethod(float delay) { LevelPlayingMethod(delay, LePlMode); }
    static void LevelPlay(float delay, LevelPlayingMode LPM, float duration);
    void StopStartPlayingLevelMode(bool Enable);
    void StopStartPlayingLevelModeWithDelay(bool Enable, float Delay);
    static void StopStartPlayingLevelModeSt(bool Enable);
    static void StopStartPlayingLevelModeSt(bool Enable, float Delay);
    void GamePausedM(bool Paused);
    void Check1SecUS(float DeltaT);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void ResetStatics();

  private:
    engine::Routine TakeOverAfter(float seconds);
    void OnAppPause(bool paused) { GamePausedM(paused); }
    bool listening_pause_ = false;
};

void RegisterAudioPlayerTypes();

}  // namespace game
