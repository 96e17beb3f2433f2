/*
 * Holds the playback state of one sound and reports its changes to the audio system. A source
 * attaches to the system on first need, loads its clip when the path changes, and then tells the
 * system when it starts, stops or has volume ramps to apply. Without a current engine it stays
 * unattached and Play does nothing.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>

#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/reflect/type_registry.hpp"

namespace engine::audio {

// Copies only the scene fields. Playback, ramps, loaded clip and attachment start fresh, so the
// copy is silent and gets an id of its own.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      Clip(other.Clip),
      Mixer(other.Mixer),
      Loop(other.Loop),
      Volume(other.Volume),
      Pitch(other.Pitch),
      PlayOnAwake(other.PlayOnAwake),
      SpatialBlend(other.SpatialBlend) {}

AudioSource::~AudioSource() {
    // The system must let go of the source before its memory does.
    if (system_) system_->Detach(*this);
}

AudioSystem* AudioSource::System() {
    if (!system_ && Engine::HasCurrent()) {
        system_ = &AudioSystem::Of(Engine::Current());
        id_ = system_->Attach(*this);
    }
    return system_;
}

void AudioSource::Awake() {
    System();
    if (PlayOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::LoadClip() {
    // A clip that failed to load is tried again on each call; an empty path counts as settled.
    if (loaded_path_ == Clip.path && (clip_ || Clip.path.empty())) return;
    AudioSystem* system = System();
    clip_ = system ? system->Clip(Clip.path) : nullptr;
    loaded_path_ = Clip.path;
}

double AudioSource::ClipLength() const {
    // Loading here only fills the cache, and lets the length be asked before the first Play.
    const_cast<AudioSource*>(this)->LoadClip();
    return clip_ ? clip_->Length() : 0;
}

void AudioSource::Play() {
    AudioSystem* system = System();
    if (!system) return;
    LoadClip();
    if (!clip_) return;
    // Written back to the field itself: a pitch of 0 becomes 0.05, and 5 becomes 3.
    Pitch = std::clamp(Pitch, 0.05f, 3.0f);
    playing_ = true;
    time_ = 0;
    system->Started(*this);
}

void AudioSource::Stop() {
    if (!playing_) return;
    // The state is reset before the system is told, so it sees a source that has already stopped.
    playing_ = false;
    time_ = 0;
    if (system_) system_->Stopped(*this, "stop");
}

std::uint32_t AudioSource::AddVolumeRamp(float per_second) {
    AudioSystem* system = System();
    const std::uint32_t id = next_ramp_++;
    // Notes the current frame, since a ramp first applies in the frame after it.
    ramps_.push_back({id, per_second, Engine::HasCurrent() ? Engine::Current().TimeNow().frame_count : 0});
    // Only the first ramp added and the last one removed are reported; those between change
    // nothing for the system.
    if (system && ramps_.size() == 1) system->Ramping(*this, true);
    return id;
}

void AudioSource::RemoveVolumeRamp(std::uint32_t id) {
    const auto it = std::find_if(ramps_.begin(), ramps_.end(), [id](const Ramp& r) { return r.id == id; });
    // An unknown or already removed id is ignored, so removing twice is harmless.
    if (it == ramps_.end()) return;
    ramps_.erase(it);
    if (system_ && ramps_.empty()) system_->Ramping(*this, false);
}

namespace {

void DeclareAudioSource(TypeBuilder<AudioSource>& t) {
    t.Field("Clip", &AudioSource::Clip);
    t.Field("Mixer", &AudioSource::Mixer);
    t.Field("Loop", &AudioSource::Loop);
    t.Field("Volume", &AudioSource::Volume);
    t.Field("Pitch", &AudioSource::Pitch);
    t.Field("PlayOnAwake", &AudioSource::PlayOnAwake);
    t.Field("SpatialBlend", &AudioSource::SpatialBlend);
    t.Operation("Play", &AudioSource::Play);
    t.Operation("Stop", &AudioSource::Stop);
}

}  // namespace

void RegisterAudioSourceTypes() {
    RegisterComponent<AudioSource>("AudioSource", &DeclareAudioSource);
}

}  // namespace engine::audio
