#pragma once
// MySounds: one sound of the game as the sound registry lists it in scene data (a name, what
// it is for, its clip and its playing settings), with the audio source the registry gives it.
// SoundsGroup says what a sound is for; the level-music groups fill the registry's track lists.

#include <cstdint>
#include <string>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/clip.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/reflect/type_builder.hpp"

namespace engine {
class GameObject;
}

namespace game {

enum class SoundsGroup : std::int32_t {
    Other = 0,
    ShortSFX = 1,
    BackGround = 2,
    LevelPlayingLow = 3,
    LevelPlayingMedium = 4,
    LevelPlayingHigh = 5,
    LevelPlayingDanger = 6,
    LevelPlayingLongDefault = 7,
};

struct MySounds {
    std::string name;
    SoundsGroup Group = SoundsGroup::Other;
    engine::audio::ClipRef Clip;
    engine::audio::MixerGroupRef Mixer;
    bool loop = false;
    float Volume = 0.5f;
    float PitchRandom1 = 1;
    float PitchRandom2 = 1;
    // Run time: the record's own source (none until registered) and its resting volume.
    engine::Ref<engine::audio::AudioSource> SoundSource;
    float R_volume = 1;

    static void Reflect(engine::TypeBuilder<MySounds>& t);

    // Makes the record's audio source (on a new child of `owner` named after the sound when
    // addToChilds, else on `owner` itself) and sets it up from the record.
    MySounds& Initialize(engine::GameObject& owner, bool addToChilds);

    // The full play: with Reset false a playing sound is left alone; otherwise loop, volume,
    // mixer group (the record's when none is given), snapshot (switched to at once), a pitch
    // drawn from the range, and the source starts from the beginning.
    void Play(bool Reset, bool Loop, float Vol, float PitchRand1, float PitchRand2,
              const engine::audio::MixerGroupRef& MixerGroup, const engine::audio::SnapshotRef& Snapshot);
    // The shorter forms fill in the record's own values.
    void Play() { Play(true); }
    void Play(bool Reset) { Play(Reset, loop); }
    void Play(bool Reset, bool Loop) { Play(Reset, Loop, R_volume); }
    void Play(bool Reset, float Vol) { Play(Reset, loop, Vol); }
    void Play(bool Reset, bool Loop, float Vol) {
        Play(Reset, Loop, Vol, PitchRandom1, PitchRandom2, {}, {});
    }
    void Play(bool Reset, float PitchRand1, float PitchRand2) { Play(Reset, loop, PitchRand1, PitchRand2); }
    void Play(bool Reset, bool Loop, float PitchRand1, float PitchRand2) {
        Play(Reset, Loop, R_volume, PitchRand1, PitchRand2, {}, {});
    }
    void Play(bool Reset, float Vol, float PitchRand1, float PitchRand2) {
        Play(Reset, loop, Vol, PitchRand1, PitchRand2, {}, {});
    }
    void Play(bool Reset, float Vol, float PitchRand1, float PitchRand2,
              const engine::audio::MixerGroupRef& MixerGroup, const engine::audio::SnapshotRef& Snapshot) {
        Play(Reset, loop, Vol, PitchRand1, PitchRand2, MixerGroup, Snapshot);
    }

    // Starts the source with the settings it has.
    void JustPlay();
    void Stop();
    bool IsPlaying() const;
    // The clip's length in seconds (0 without a readable clip or a source).
    double ClipLength() const;

    // Fade-in over `delay` seconds of real time from 0.01 to the resting volume, starting the
    // sound from the beginning; and fade-out to silence, then stopped at the resting volume.
    // Each routine holds the source by handle: it ends quietly if the source goes first.
    engine::Routine PlayCo(float delay) const;
    engine::Routine StopCo(float delay) const;
};

}  // namespace game
