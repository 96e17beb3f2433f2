#pragma once
// AudioDevice: where the audio system's voices are heard. The system keeps every voice's
// state and time itself; a device is told when a voice starts and stops and, once a frame,
// each playing voice's loudness and pitch. The null device hears nothing: headless runs and
// tests play on it, and the system's own clock still decides when a voice has run out.

#include <cstdint>
#include <string>

#include "engine/audio/clip.hpp"

namespace engine::audio {

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    virtual std::string Name() const = 0;
    // Starts voice `id` from the clip's first frame (a voice already playing starts over).
    virtual void Start(std::uint32_t id, const ClipPtr& clip, bool loop, float gain, float pitch) = 0;
    virtual void Stop(std::uint32_t id) = 0;
    // The playing voice's gain (volume × group × master) and pitch, once a frame.
    virtual void Update(std::uint32_t id, float gain, float pitch, bool loop) = 0;
    // After the frame's updates: a device that mixes on another thread takes them in here.
    virtual void Commit() {}
    // False for a device that hears nothing: the system then skips the per-frame updates.
    virtual bool Hears() const { return true; }
};

class NullAudioDevice final : public AudioDevice {
  public:
    std::string Name() const override { return "null"; }
    void Start(std::uint32_t, const ClipPtr&, bool, float, float) override {}
    void Stop(std::uint32_t) override {}
    void Update(std::uint32_t, float, float, bool) override {}
    bool Hears() const override { return false; }
};

}  // namespace engine::audio
