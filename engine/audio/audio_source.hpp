#pragma once
// AudioSource: plays one clip on its scene object, with a volume, a pitch (speed and tone
// together: 2 plays an octave up in half the time), a loop flag and an output mixer group. It
// stops when its object is deactivated. The clock of a playing source is the audio system's
// (real time × pitch), so a paused game does not stop its sounds.

#include <cstdint>
#include <vector>

#include "engine/audio/clip.hpp"
#include "engine/core/component.hpp"

namespace engine::audio {

class AudioSystem;

class AudioSource : public Component {
  public:
    AudioSource() = default;
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    // Fields (scene data).
    ClipRef Clip;
    MixerGroupRef Mixer;
    bool Loop = false;
    float Volume = 1;  // 0..1
    float Pitch = 1;   // 0.05..3
    bool PlayOnAwake = false;
    float SpatialBlend = 0;  // kept for scene data; every sound plays as plain stereo

    // Starts the clip from its first frame (again, when it is playing). Nothing when there is
    // no clip or it cannot be read.
    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }
    // Seconds into the clip.
    double Time() const { return time_; }
    // The clip's length in seconds; 0 without a readable clip.
    double ClipLength() const;
    // The loaded clip, or none.
    const ClipPtr& LoadedClip() const { return clip_; }
    std::uint32_t Id() const { return id_; }

    // A volume ramp (for fades): `per_second` is added to the volume for each second of real
    // time from the frame after it began until it is removed, playing or not. Ramps add up.
    std::uint32_t AddVolumeRamp(float per_second);
    void RemoveVolumeRamp(std::uint32_t id);

    void Awake() override;
    void OnDisable() override;

  private:
    friend class AudioSystem;
    AudioSystem* System();
    void LoadClip();

    AudioSystem* system_ = nullptr;
    std::uint32_t id_ = 0;
    ClipPtr clip_;
    std::string loaded_path_;
    bool playing_ = false;
    double time_ = 0;
    struct Ramp {
        std::uint32_t id;
        float per_second;
        std::int64_t from_frame;  // applies in frames after this one
    };
    std::vector<Ramp> ramps_;
    std::uint32_t next_ramp_ = 1;
};

void RegisterAudioSourceTypes();

}  // namespace engine::audio
