#pragma once
// AudioSystem: the engine's sound service, one per Engine (AudioSystem::Of). It loads clips
// from the content folder (once each; a clip that cannot be read is logged once and stays
// silent), keeps the audio sources and their clocks, the mixer and the master volume, and
// hands what should be heard to its device: the null device until a window opens a real one.
//
// Each frame, after the game's steps, every playing source's time moves on by the frame's
// real delta × its pitch; a source that is not looping stops when its clip has run out.
// Fades are the game's business: it changes a source's volume from frame to frame.
//
// With an event log open, every start and stop (and each clip running out) is written as one
// JSON line: what a run would have let the player hear.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio/clip.hpp"
#include "engine/audio/device.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/core/engine.hpp"

namespace engine::audio {

class AudioSource;

class AudioSystem final : public EngineModule {
  public:
    AudioSystem();
    ~AudioSystem() override;

    // The engine's audio system, made (on the null device) on first use.
    static AudioSystem& Of(Engine& engine);

    // The clip at `path` in the content folder (the scene manager's, unless one is set here; an
    // absolute path is taken as it is); none when it cannot be read, logged the first time.
    ClipPtr Clip(std::string_view path);
    void SetContentDir(std::filesystem::path dir) { content_dir_ = std::move(dir); }
    // Forgets the clips loaded so far (and those that failed): the next play reads them again.
    void ForgetClips() { clips_.clear(); }

    void SetDevice(std::unique_ptr<AudioDevice> device);
    AudioDevice& Device() { return *device_; }

    AudioMixer& Mixer() { return mixer_; }
    // 0..1; 0 silences everything. Sources keep playing (and their clocks running) under it.
    float MasterVolume() const { return master_; }
    void SetMasterVolume(float volume);

    // Writes the event log to `file` from now on (an empty path closes it). False when the
    // file cannot be opened.
    bool OpenEventLog(const std::filesystem::path& file);
    bool EventLogOpen() const { return log_.is_open(); }

    // Sources that are playing now.
    int PlayingCount() const;

    // Internal: what AudioSource drives.
    std::uint32_t Attach(AudioSource& source);
    void Detach(AudioSource& source);
    void Started(AudioSource& source);
    void Stopped(AudioSource& source, std::string_view why);
    void Ramping(AudioSource& source, bool ramping);

    void Animate() override;

  private:
    void WriteEvent(std::string_view event, const AudioSource& source);

    Engine* engine_ = nullptr;
    std::filesystem::path content_dir_;
    std::unordered_map<std::string, ClipPtr> clips_;  // failed paths map to none
    std::unique_ptr<AudioDevice> device_;
    AudioMixer mixer_;
    float master_ = 1;
    std::vector<AudioSource*> sources_;
    // The playing ones, which are all that a frame looks at.
    std::vector<AudioSource*> playing_;
    std::vector<AudioSource*> ramping_;  // sources with volume ramps
    std::uint32_t next_id_ = 1;
    std::ofstream log_;
};

}  // namespace engine::audio
