#include "game/audio/my_sounds.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/reflect/type_registry.hpp"
#include "game/shared/random_source.hpp"

namespace game {

void MySounds::Reflect(engine::TypeBuilder<MySounds>& t) {
    t.Field("name", &MySounds::name);
    t.Field("Group", &MySounds::Group);
    t.Field("Clip", &MySounds::Clip);
    t.Field("Mixer", &MySounds::Mixer);
    t.Field("loop", &MySounds::loop);
    t.Field("Volume", &MySounds::Volume);
    t.Field("PitchRandom1", &MySounds::PitchRandom1);
    t.Field("PitchRandom2", &MySounds::PitchRandom2);
}

MySounds& MySounds::Initialize(engine::GameObject& owner, bool addToChilds) {
    engine::GameObject* host = &owner;
    if (addToChilds) {
        host = &owner.AttachChild(engine::GameObject::CreateDetached(name.empty() ? "Sound" : name));
    }
    auto& source = host->AddComponent<engine::audio::AudioSource>();
    source.PlayOnAwake = false;
    source.Clip = Clip;
    source.Mixer = Mixer;
    source.Loop = loop;
    source.Volume = Volume;
    R_volume = Volume;
    // Sounds draw from the effects' generator, so that they never shift the shared one the
    // levels' play draws from.
    source.Pitch = EngineRandom::Range(PitchRandom1, PitchRandom2);
    source.SpatialBlend = 0;
    SoundSource = engine::Ref<engine::audio::AudioSource>(&source);
    return *this;
}

void MySounds::Play(bool Reset, bool Loop, float Vol, float PitchRand1, float PitchRand2,
                    const engine::audio::MixerGroupRef& MixerGroup,
                    const engine::audio::SnapshotRef& Snapshot) {
    engine::audio::AudioSource* source = SoundSource.Get();
    if (!source) return;
    if (!Reset && source->IsPlaying()) return;
    source->Loop = Loop;
    source->Volume = Vol;
    source->Mixer = MixerGroup.Empty() ? Mixer : MixerGroup;
    if (!Snapshot.Empty() && engine::Engine::HasCurrent())
        engine::audio::AudioSystem::Of(engine::Engine::Current()).Mixer().TransitionTo(Snapshot.name, 0);
    source->Pitch = PitchRand1 == PitchRand2 ? PitchRand1 : EngineRandom::Range(PitchRand1, PitchRand2);
    source->Play();
}

void MySounds::JustPlay() {
    if (auto* source = SoundSource.Get()) source->Play();
}

void MySounds::Stop() {
    auto* source = SoundSource.Get();
    if (source && source->IsPlaying()) source->Stop();
}

bool MySounds::IsPlaying() const {
    const auto* source = SoundSource.Get();
    return source && source->IsPlaying();
}

double MySounds::ClipLength() const {
    const auto* source = SoundSource.Get();
    return source ? source->ClipLength() : 0;
}

namespace {

// Takes a fade's ramp off its source when the fade ends, also when its routine is stopped (its
// runner deactivated): the volume then stays where the fade left it.
struct RampHold {
    engine::Ref<engine::audio::AudioSource> source;
    std::uint32_t id;
    ~RampHold() {
        if (auto* s = source.Get()) s->RemoveVolumeRamp(id);
    }
};

}  // namespace

// A fade changes the volume every frame by speed × the frame's real delta. The source's ramp
// does the per-frame steps; the routine only waits for the end and lands the volume, so a
// fade costs a frame almost nothing.
engine::Routine MySounds::PlayCo(float delay) const {
    // Everything the fade needs is taken now: the record may be gone before the fade ends.
    const engine::Ref<engine::audio::AudioSource> ref = SoundSource;
    const float target = R_volume;
    engine::audio::AudioSource* source = ref.Get();
    if (!source) co_return;
    const float speed = source->Volume / delay;
    source->Volume = 0.01f;
    source->Play();
    source->Volume += speed * engine::Time::UnscaledDeltaTime();
    const RampHold ramp{ref, source->AddVolumeRamp(speed)};
    co_await engine::WaitRealSeconds{delay};
    if (auto* s = ref.Get()) s->Volume = target;
}

engine::Routine MySounds::StopCo(float delay) const {
    const engine::Ref<engine::audio::AudioSource> ref = SoundSource;
    const float rest = R_volume;
    engine::audio::AudioSource* source = ref.Get();
    if (!source || !source->IsPlaying()) co_return;
    const float speed = source->Volume / delay;
    source->Volume -= speed * engine::Time::UnscaledDeltaTime();
    const RampHold ramp{ref, source->AddVolumeRamp(-speed)};
    co_await engine::WaitRealSeconds{delay};
    if (auto* s = ref.Get()) {
        s->Stop();
        s->Volume = rest;
    }
}

}  // namespace game
