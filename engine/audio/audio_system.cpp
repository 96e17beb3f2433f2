/*
 * Ties sources, clips, the mixer and the output device together. A source registers through Attach
 * and reports through Started and Stopped; Animate then moves its clock and gain once a frame
 * until it stops or its clip runs out. sources_ holds every attached source, while playing_ and
 * ramping_ hold the ones that need work in a frame. All three keep raw pointers, so Detach has to
 * run before a source dies. The clock in Animate, not the device, decides when a voice has ended.
 */
#include "engine/audio/audio_system.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/log.hpp"
#include "engine/sceneio/scene_manager.hpp"

namespace engine::audio {

namespace {

// Text as a JSON string body: names come from scene data and may hold anything.
std::string JsonText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

AudioSystem::AudioSystem() : device_(std::make_unique<NullAudioDevice>()) {}

AudioSystem::~AudioSystem() {
    // Sources that outlive the system (none in a running game: the world goes first) forget it.
    for (AudioSource* s : sources_) s->system_ = nullptr;
}

AudioSystem& AudioSystem::Of(Engine& engine) {
    if (auto* system = engine.FindModule<AudioSystem>()) return *system;
    AudioSystem& system = engine.AddModule(std::make_unique<AudioSystem>());
    // The constructor knows no engine, so the link is set here; Clip needs it to find the scene
    // manager's folder.
    system.engine_ = &engine;
    return system;
}

ClipPtr AudioSystem::Clip(std::string_view path) {
    if (path.empty()) return nullptr;
    const std::string key(path);
    if (const auto it = clips_.find(key); it != clips_.end()) return it->second;
    std::filesystem::path file(key);
    if (file.is_relative()) {
        const std::filesystem::path& dir =
            !content_dir_.empty() || !engine_ ? content_dir_ : SceneManager::Of(*engine_).ContentDir();
        file = dir / file;
    }
    std::string error;
    ClipPtr clip = AudioClip::Load(key, file, &error);
    if (!clip) LogError("audio: the sound \"{}\" is silent: {} ({})", key, error, file.string());
    // A failed load is stored too, as a null clip, so later calls neither touch the disk nor log
    // again until ForgetClips.
    clips_.emplace(key, clip);
    return clip;
}

void AudioSystem::SetDevice(std::unique_ptr<AudioDevice> device) {
    for (AudioSource* s : sources_)
        if (s->playing_) device_->Stop(s->id_);
    // Lets a device that mixes on another thread take in the stops before the assignment below
    // destroys it.
    device_->Commit();
    // A null argument puts the null device back, so device_ is never null and its users need no
    // check.
    device_ = device ? std::move(device) : std::make_unique<NullAudioDevice>();
}

void AudioSystem::SetMasterVolume(float volume) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    // Compared after clamping, so asking for 1.5 while at 1 changes nothing and logs nothing.
    if (volume == master_) return;
    master_ = volume;
    if (log_.is_open())
        log_ << fmt::format(R"({{"time":{:.3f},"frame":{},"event":"master","volume":{:.3f}}})",
                            Time::UnscaledTime(), Time::FrameCount(), master_)
             << '\n';
}

bool AudioSystem::OpenEventLog(const std::filesystem::path& file) {
    // An ofstream that is already open refuses a second open, so the old log is closed first.
    if (log_.is_open()) log_.close();
    if (file.empty()) return true;
    log_.open(file, std::ios::out | std::ios::trunc);
    return log_.is_open();
}

int AudioSystem::PlayingCount() const {
    return static_cast<int>(
        std::count_if(sources_.begin(), sources_.end(), [](const AudioSource* s) { return s->playing_; }));
}

std::uint32_t AudioSystem::Attach(AudioSource& source) {
    sources_.push_back(&source);
    return next_id_++;
}

void AudioSystem::Detach(AudioSource& source) {
    if (source.playing_) device_->Stop(source.id_);
    // Every list must drop the pointer, or a later Animate would follow it to a dead source.
    sources_.erase(std::remove(sources_.begin(), sources_.end(), &source), sources_.end());
    playing_.erase(std::remove(playing_.begin(), playing_.end(), &source), playing_.end());
    ramping_.erase(std::remove(ramping_.begin(), ramping_.end(), &source), ramping_.end());
}

void AudioSystem::Ramping(AudioSource& source, bool ramping) {
    // Removing first keeps a source listed at most once; a second entry would apply its ramps
    // twice a frame.
    ramping_.erase(std::remove(ramping_.begin(), ramping_.end(), &source), ramping_.end());
    if (ramping) ramping_.push_back(&source);
}

void AudioSystem::Started(AudioSource& source) {
    // A restarted source may still be listed, and a second entry would advance its clock twice a
    // frame.
    if (std::find(playing_.begin(), playing_.end(), &source) == playing_.end()) playing_.push_back(&source);
    device_->Start(source.id_, source.clip_, source.Loop,
                   source.Volume * mixer_.GroupVolume(source.Mixer.name) * master_, source.Pitch);
    WriteEvent("play", source);
}

void AudioSystem::Stopped(AudioSource& source, std::string_view why) {
    playing_.erase(std::remove(playing_.begin(), playing_.end(), &source), playing_.end());
    device_->Stop(source.id_);
    WriteEvent(why, source);
}

void AudioSystem::Animate() {
    if (playing_.empty() && ramping_.empty() && !mixer_.InTransition()) return;
    const float dt = Time::UnscaledDeltaTime();
    // Stepped before the gains are worked out, so this frame's updates already use the new group
    // volumes.
    mixer_.Step(dt);
    const std::int64_t frame = Time::FrameCount();
    // A ramp whose from_frame is the current frame waits for the next one. Volume may leave 0..1
    // here; it is clamped only on its way to the device.
    for (AudioSource* s : ramping_)
        for (const AudioSource::Ramp& r : s->ramps_)
            if (r.from_frame < frame) s->Volume += r.per_second * dt;
    const bool hears = device_->Hears();
    // Backwards, so that a source that runs out can leave the list on the way.
    for (std::size_t i = playing_.size(); i-- > 0;) {
        AudioSource* s = playing_[i];
        s->time_ += static_cast<double>(dt) * std::max(s->Pitch, 0.0f);
        const double length = s->clip_ ? s->clip_->Length() : 0;
        if (s->time_ >= length) {
            // Looping keeps the remainder: with a 2 s clip, 5.1 becomes 3.1 and then 1.1. A length
            // of 0, as with no clip, would make that subtraction endless, so it ends the source
            // instead.
            if (s->Loop && length > 0) {
                while (s->time_ >= length) s->time_ -= length;
            } else {
                s->playing_ = false;
                s->time_ = 0;
                Stopped(*s, "end");
                continue;
            }
        }
        if (hears)
            device_->Update(s->id_,
                            std::clamp(s->Volume, 0.0f, 1.0f) * mixer_.GroupVolume(s->Mixer.name) * master_,
                            s->Pitch, s->Loop);
    }
    if (hears) device_->Commit();
}

void AudioSystem::WriteEvent(std::string_view event, const AudioSource& source) {
    if (!log_.is_open()) return;
    log_
        << fmt::format(
               R"({{"time":{:.3f},"frame":{},"event":"{}","sound":"{}","clip":"{}","volume":{:.3f},"pitch":{:.3f},"loop":{}}})",
               Time::UnscaledTime(), Time::FrameCount(), event, JsonText(source.Owner().Name()),
               JsonText(source.Clip.path), source.Volume, source.Pitch, source.Loop ? "true" : "false")
        << '\n';
    log_.flush();
}

}  // namespace engine::audio
