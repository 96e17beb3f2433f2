#include "engine/audio/sdl/sdl_audio.hpp"

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <SDL_mixer.h>
#endif

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_system.hpp"
#include "engine/platform/log.hpp"

namespace engine::audio::sdl {

namespace {

constexpr int kDeviceRate = 44100;
constexpr int kStreamChunk = 4096;  // frames read from a streamed clip at a time

// One playing voice as the mixing thread sees it. A short clip plays from its decoded
// samples; a long one from a window over its stream.
struct Voice {
    ClipPtr clip;
    const std::vector<float>* samples = nullptr;  // the clip's, when not streamed
    std::unique_ptr<ClipStream> stream;
    std::vector<float> window;  // streamed frames [window_start, window_start + size)
    double window_start = 0;
    float before = 0;  // the last frame of the window before, for interpolating across windows
    double pos = 0;    // frame of the clip, fractional
    float gain = 0;
    float pitch = 1;
    bool loop = false;
    bool done = false;

    // The sample at frame i of the clip (streamed: i must be at or past window_start).
    bool SampleAt(std::int64_t i, float& out) {
        if (samples) {
            const auto n = static_cast<std::int64_t>(samples->size());
            if (n == 0) return false;
            if (i >= n) {
                if (!loop) return false;
                i %= n;
            }
            out = (*samples)[static_cast<std::size_t>(i)];
            return true;
        }
        if (i < static_cast<std::int64_t>(window_start)) {
            out = before;
            return true;
        }
        while (i >= static_cast<std::int64_t>(window_start) + static_cast<std::int64_t>(window.size())) {
            if (!Refill()) return false;
        }
        out = window[static_cast<std::size_t>(i - static_cast<std::int64_t>(window_start))];
        return true;
    }

    // Moves the window on by one chunk.
    bool Refill() {
        if (!stream) return false;
        const double next_start = window_start + static_cast<double>(window.size());
        std::vector<float> fresh(kStreamChunk);
        int got = stream->Read(fresh.data(), kStreamChunk);
        if (got == 0 && loop) {
            stream->Rewind();
            got = stream->Read(fresh.data(), kStreamChunk);
        }
        if (got == 0) return false;
        fresh.resize(static_cast<std::size_t>(got));
        if (!window.empty()) before = window.back();
        window = std::move(fresh);
        window_start = next_start;
        return true;
    }
};

// The voices and their mixing, whichever way the sound card calls for its buffers: natively
// from SDL_mixer's music hook, in a page from SDL's own (web audio) device.
class SoundCardDevice final : public AudioDevice {
  public:
    explicit SoundCardDevice(std::string name) : name_(std::move(name)) {}
    ~SoundCardDevice() override {
        if (close_) close_();
    }

    // The card is open at `rate` frames a second; `close` closes it. Before the first mix.
    void Opened(int rate, std::function<void()> close) {
        rate_ = rate;
        close_ = std::move(close);
    }

    std::string Name() const override { return name_; }

    void Start(std::uint32_t id, const ClipPtr& clip, bool loop, float gain, float pitch) override {
        auto v = std::make_unique<Voice>();
        v->clip = clip;
        v->loop = loop;
        v->gain = gain;
        v->pitch = pitch;
        if (clip->Streamed()) {
            v->stream = std::make_unique<ClipStream>(*clip);
            if (!v->stream->Ok()) return;
        } else {
            v->samples = &clip->Samples();
        }
        std::unique_ptr<Voice> old;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            auto& slot = voices_[id];
            old = std::move(slot);
            slot = std::move(v);
            ++report_.voices_started;
        }
    }

    void Stop(std::uint32_t id) override {
        std::unique_ptr<Voice> old;
        const std::lock_guard<std::mutex> lock(mutex_);
        if (const auto it = voices_.find(id); it != voices_.end()) {
            old = std::move(it->second);
            voices_.erase(it);
        }
    }

    void Update(std::uint32_t id, float gain, float pitch, bool loop) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (const auto it = voices_.find(id); it != voices_.end()) {
            it->second->gain = gain;
            it->second->pitch = pitch;
            it->second->loop = loop;
        }
    }

    // Runs where the sound card asks for sound: mixes every voice into the stereo buffer of
    // 16-bit (`Sint16`) or float samples.
    template <typename Sample>
    void Mix(Sample* out, int frames) {
        mix_.assign(static_cast<std::size_t>(frames), 0.0f);
        float loudest = 0;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            for (auto& [id, voice] : voices_) MixVoice(*voice, frames);
        }
        for (int f = 0; f < frames; ++f) {
            // A soft knee keeps several loud sounds at once from clipping harshly.
            const float x = mix_[static_cast<std::size_t>(f)];
            const float y = std::clamp(std::tanh(x), -1.0f, 1.0f);
            loudest = std::max(loudest, std::abs(y));
            Sample s{};
            if constexpr (std::is_same_v<Sample, float>)
                s = y * (32000.0f / 32768.0f);
            else
                s = static_cast<Sint16>(y * 32000.0f);
            out[2 * f] = s;
            out[2 * f + 1] = s;
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        report_.frames_mixed += frames;
        report_.loudest = std::max(report_.loudest, loudest);
    }

    SoundCardReport Report() {
        const std::lock_guard<std::mutex> lock(mutex_);
        SoundCardReport r = report_;
        r.device = name_;
        r.rate = rate_;
        return r;
    }

  private:
    void MixVoice(Voice& v, int frames) {
        if (v.done || v.gain <= 0.0001f) {
            if (!v.done) v.pos += static_cast<double>(frames) * Step(v);
            return;
        }
        const double step = Step(v);
        for (int f = 0; f < frames; ++f) {
            const auto i = static_cast<std::int64_t>(v.pos);
            float a = 0, b = 0;
            if (!v.SampleAt(i, a)) {
                v.done = true;
                break;
            }
            if (!v.SampleAt(i + 1, b)) b = a;
            const float k = static_cast<float>(v.pos - static_cast<double>(i));
            mix_[static_cast<std::size_t>(f)] += (a + (b - a) * k) * v.gain;
            v.pos += step;
            if (v.samples && v.loop && !v.samples->empty() && v.pos >= static_cast<double>(v.samples->size()))
                v.pos -= static_cast<double>(v.samples->size());
        }
    }

    double Step(const Voice& v) const {
        return static_cast<double>(v.clip->SampleRate()) / static_cast<double>(rate_) *
               static_cast<double>(v.pitch);
    }

    std::string name_;
    int rate_ = kDeviceRate;
    std::function<void()> close_;
    std::mutex mutex_;
    std::unordered_map<std::uint32_t, std::unique_ptr<Voice>> voices_;
    std::vector<float> mix_;
    SoundCardReport report_;
};

#ifndef __EMSCRIPTEN__
void MixHook(void* device, Uint8* stream, int len) {
    static_cast<SoundCardDevice*>(device)->Mix(reinterpret_cast<Sint16*>(stream), len / 4);
}
#else
void MixCallback(void* device, Uint8* stream, int len) {
    static_cast<SoundCardDevice*>(device)->Mix(reinterpret_cast<float*>(stream),
                                               len / static_cast<int>(2 * sizeof(float)));
}
#endif

}  // namespace

#ifndef __EMSCRIPTEN__
bool OpenSoundCard(Engine& engine) {
    AudioSystem& system = AudioSystem::Of(engine);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log("audio: no sound device ({}); playing on the null device", SDL_GetError());
        return false;
    }
    if (Mix_OpenAudio(kDeviceRate, AUDIO_S16SYS, 2, 1024) != 0) {
        Log("audio: SDL_mixer could not open a sound device ({}); playing on the null device",
            Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    if (format != AUDIO_S16SYS || channels != 2) {
        Log("audio: the sound device gave an unexpected format; playing on the null device");
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    auto device = std::make_unique<SoundCardDevice>("SDL_mixer");
    device->Opened(rate, [] {
        Mix_HookMusic(nullptr, nullptr);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    });
    Mix_HookMusic(&MixHook, device.get());
    system.SetDevice(std::move(device));
    return true;
}
#else
// A page: SDL's own device over the browser's audio, which takes float samples at the rate of
// its audio context. The browser may hold the context until the player first touches the page;
// until then the mixer is simply not called and the system's clock runs the voices on.
bool OpenSoundCard(Engine& engine) {
    AudioSystem& system = AudioSystem::Of(engine);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log("audio: no sound device ({}); playing on the null device", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kDeviceRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 2048;
    want.callback = &MixCallback;
    SDL_AudioSpec have{};
    auto device = std::make_unique<SoundCardDevice>("SDL audio");
    want.userdata = device.get();
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0) {
        Log("audio: the browser gave no sound device ({}); playing on the null device", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    device->Opened(have.freq, [id] {
        SDL_CloseAudioDevice(id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    });
    system.SetDevice(std::move(device));
    SDL_PauseAudioDevice(id, 0);
    return true;
}
#endif

SoundCardReport Report(Engine& engine) {
    auto* card = dynamic_cast<SoundCardDevice*>(&AudioSystem::Of(engine).Device());
    return card ? card->Report() : SoundCardReport{};
}

}  // namespace engine::audio::sdl
