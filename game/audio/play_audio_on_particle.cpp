/*
 * Starts a registry sound from the live count of a particle system. Awake finds the system and
 * checks that the sound name is registered; while OK is false, Update does nothing. Otherwise
 * Update compares the count with PlayAt and with the last count, and PlayIt starts the sound at
 * once or through the PlayAfter routine. The fields played and lastNumber carry the trigger's
 * state from one update to the next.
 */
#include "game/audio/play_audio_on_particle.hpp"

#include "engine/core/game_object.hpp"
#include "engine/reflect/type_registry.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/shared/random_source.hpp"

namespace game {

MySounds* PlayAudioOnParticle::MySound() const {
    AudioManager* registry = AudioManager::_CI.Get();
    // Looked up by name at each call, not kept as a pointer, so a registry that is gone gives
    // null.
    return registry && !found_name_.empty() ? registry->GetSoundByName(found_name_) : nullptr;
}

void PlayAudioOnParticle::Awake() {
    particles_ = Owner().GetComponent<engine::ParticleSystem>();
    AudioManager* registry = AudioManager::_CI.Get();
    OK = registry && registry->GetSoundByName(AudioName) != nullptr;
    found_name_ = OK ? AudioName : std::string();
}

void PlayAudioOnParticle::OnEnable() {
    number = lastNumber = 0;  // played keeps its value
}

void PlayAudioOnParticle::Update() {
    if (!OK) return;
    const engine::ParticleSystem* system = particles_.Get();
    const std::int32_t n = system ? system->ParticleCount : 0;
    number = n;
    if (!played && n >= PlayAt) {
        PlayIt(n);
    } else if (PlayForEachParticle) {
        // Counts of 0, 2, 5, 4, 6 play at 2, 5 and 6: a fall just lowers the mark for the next
        // rise.
        if (n > lastNumber)
            PlayIt(n);
        else
            lastNumber = n;
    } else {
        // With PlayAt 1 and ResetTriggerAtCount 0, counts of 0, 3, 5, 0, 2 play at 3 and at 2.
        if (played && n <= ResetTriggerAtCount) played = false;
        lastNumber = n;
    }
}

void PlayAudioOnParticle::PlayIt(std::int32_t n) {
    MySounds* sound = MySound();
    Delay = EngineRandom::Range(Delay1, Delay2);
    if (sound) {
        if (Delay <= 0) {
            sound->Play(AllowResetClip, EngineRandom::Range(Volume1, Volume2), Pitch1, Pitch2);
        } else if (AllowResetClip || !sound->IsPlaying()) {
            if (auto* source = sound->SoundSource.Get()) {
                // Volume and pitch must be set before the wait, as PlayAfter starts the source
                // with whatever it has.
                source->Volume = EngineRandom::Range(Volume1, Volume2);
                source->Pitch = EngineRandom::Range(Pitch1, Pitch2);
                StartRoutine(PlayAfter(Delay));
            }
        }
    }
    // Set even when nothing was started, so a missing or busy sound is not tried again on every
    // update.
    played = true;
    lastNumber = n;
}

engine::Routine PlayAudioOnParticle::PlayAfter(float seconds) {
    co_await engine::WaitSeconds{seconds};
    // Fetched anew, since the registry or the source may have gone during the wait.
    if (MySounds* sound = MySound())
        if (auto* source = sound->SoundSource.Get()) source->Play();
}

namespace {

void DeclarePlayAudioOnParticle(engine::TypeBuilder<PlayAudioOnParticle>& t) {
    t.Field("AudioName", &PlayAudioOnParticle::AudioName);
    t.Field("PlayAt", &PlayAudioOnParticle::PlayAt);
    t.Field("ResetTriggerAtCount", &PlayAudioOnParticle::ResetTriggerAtCount);
    t.Field("PlayForEachParticle", &PlayAudioOnParticle::PlayForEachParticle);
    t.Field("Delay1", &PlayAudioOnParticle::Delay1);
    t.Field("Delay2", &PlayAudioOnParticle::Delay2);
    t.Field("Volume1", &PlayAudioOnParticle::Volume1);
    t.Field("Volume2", &PlayAudioOnParticle::Volume2);
    t.Field("Pitch1", &PlayAudioOnParticle::Pitch1);
    t.Field("Pitch2", &PlayAudioOnParticle::Pitch2);
    t.Field("AllowResetClip", &PlayAudioOnParticle::AllowResetClip);
}

}  // namespace

void RegisterPlayAudioOnParticleTypes() {
    engine::RegisterComponent<PlayAudioOnParticle>("PlayAudioOnParticle", &DeclarePlayAudioOnParticle);
}

}  // namespace game
