/*
 * Passes play and stop requests by sound name to the live registry, and runs a player's activation
 * and deactivation lists. The play-by-name methods look the record up anew through Registered and
 * do nothing when the registry or the name is missing. OnEnable first silences what it is set to
 * silence, then takes over the level music if it is free, then plays its lists; OnDisable gives up
 * the music before it stops sounds. The static flag ThereIsAlreadyALevelPlaying, shared by the
 * players, decides whether the music is free.
 */
#include "game/audio/audio_player.hpp"

#include "engine/core/engine.hpp"
#include "engine/reflect/type_registry.hpp"
#include "game/audio/audio_manager.hpp"

namespace game {

void SoundPlay::Reflect(engine::TypeBuilder<SoundPlay>& t) {
    t.Field("ClipName", &SoundPlay::ClipName);
    t.Field("Mixer", &SoundPlay::Mixer);
    t.Field("MixerSnapshot", &SoundPlay::MixerSnapshot);
    t.Field("Volume", &SoundPlay::Volume);
    t.Field("PitchRandom1", &SoundPlay::PitchRandom1);
    t.Field("PitchRandom2", &SoundPlay::PitchRandom2);
}

namespace {

// Looked up on every call, so no record pointer is kept that could outlive the registry whose list
// it points into.
MySounds* Registered(const std::string& name) {
    AudioManager* registry = AudioManager::_CI.Get();
    return registry ? registry->GetSoundByName(name) : nullptr;
}

}  // namespace

// --- play by name ---------------------------------------------------------------------------------

void AudioPlayer::Play(const std::string& ClipName) {
    if (MySounds* s = Registered(ClipName)) s->Play(true);
}

void AudioPlayer::PlayV(const std::string& ClipName, float Vol) {
    if (MySounds* s = Registered(ClipName)) s->Play(true, Vol);
}

void AudioPlayer::PlayP(const std::string& ClipName, float PitchRand1, float PitchRand2) {
    // The number of floats picks the overload: one is a volume, two are a pitch range, three are a
    // volume and then a range.
    if (MySounds* s = Registered(ClipName)) s->Play(true, PitchRand1, PitchRand2);
}

void AudioPlayer::PlayVP(const std::string& ClipName, float Vol, float PitchRand1, float PitchRand2) {
    if (MySounds* s = Registered(ClipName)) s->Play(true, Vol, PitchRand1, PitchRand2);
}

void AudioPlayer::PlayVPS(const std::string& ClipName, float Vol, float PitchRand1, float PitchRand2,
                          engine::audio::MixerGroupRef MixerGroup, engine::audio::SnapshotRef Snap) {
    // MySounds' full Play falls back to the record's own mixer group for an empty MixerGroup and
    // makes no transition for an empty Snap.
    if (MySounds* s = Registered(ClipName)) s->Play(true, Vol, PitchRand1, PitchRand2, MixerGroup, Snap);
}

void AudioPlayer::PlayL(const std::string& ClipName, bool Loop) {
    if (MySounds* s = Registered(ClipName)) s->Play(Loop);
}

void AudioPlayer::PlayLV(const std::string& ClipName, bool Loop, float Vol) {
    if (MySounds* s = Registered(ClipName)) s->Play(Loop, Vol);
}

void AudioPlayer::PlayLP(const std::string& ClipName, bool Loop, float PitchRand1, float PitchRand2) {
    if (MySounds* s = Registered(ClipName)) s->Play(Loop, PitchRand1, PitchRand2);
}

void AudioPlayer::PlayLVPS(const std::string& ClipName, bool Loop, float Vol, float PitchRand1,
                           float PitchRand2, engine::audio::MixerGroupRef MixerGroup,
                           engine::audio::SnapshotRef Snap) {
    if (MySounds* s = Registered(ClipName)) s->Play(Loop, Vol, PitchRand1, PitchRand2, MixerGroup, Snap);
}

void AudioPlayer::StopAudio(const std::string& ClipName) {
    if (MySounds* s = Registered(ClipName)) s->Stop();
}

void AudioPlayer::PlayCo(const std::string& ClipName, float delay) {
    MySounds* s = Registered(ClipName);
    if (!s) return;
    // The fade divides the volume by delay, so a delay of 0 must not reach it. From 0.15 up the
    // fade runs on this player: deactivating the player ends it early, with the volume left where
    // it stood.
    if (delay < 0.15f)
        s->Play(true);
    else
        StartRoutine(s->PlayCo(delay));
}

// --- activation -------------------------------------------------------------------------------------

void AudioPlayer::OnEnable() {
    AudioManager* registry = AudioManager::_CI.Get();
    // Stops come before plays, or this player's own sounds would be silenced with the rest.
    if (StopAllAudioOnEnable && registry) registry->StopAll(0, StopAllAudioOnEnableOnlySfx);
    if (LevelPlaying && !ThereIsAlreadyALevelPlaying) {
        // Whatever still sounds fades over 5 s while the new track comes in. This must precede the
        // takeover, whose track it would otherwise fade too.
        if (registry) registry->StopAll(5, false);
        if (DelayBeforeLevelPlaying <= 0)
            SetThisToLevelPlaying();
        else
            StartRoutine(TakeOverAfter(DelayBeforeLevelPlaying));
    }
    if (registry) {
        for (const std::string& name : PlaysOnEnable)
            registry->WhatToDo(
                name, JustPlayThePlaysOnEnable ? AudioManager::Jobs::JustPlay : AudioManager::Jobs::Play);
    }
    for (const SoundPlay& e : SoundsToPlayOnEnable) {
        // An entry's Mixer and MixerSnapshot take effect only when it gives both volume and pitch.
        // With Volume 0.5 and the default pitch ends, both -3.01, the ends are equal, so PlayV
        // runs with the volume alone.
        if (e.GivesVolume() && e.GivesPitch())
            PlayVPS(e.ClipName, e.Volume, e.PitchRandom1, e.PitchRandom2, e.Mixer, e.MixerSnapshot);
        else if (e.GivesVolume())
            PlayV(e.ClipName, e.Volume);
        else if (e.GivesPitch())
            PlayP(e.ClipName, e.PitchRandom1, e.PitchRandom2);
        else
            Play(e.ClipName);
    }
}

engine::Routine AudioPlayer::TakeOverAfter(float seconds) {
    co_await engine::WaitSeconds{seconds};
    // A player deactivated before its delay has passed never takes over: its routine ended.
    SetThisToLevelPlaying();
}

void AudioPlayer::OnDisable() {
    if (LevelPlaying) {
        // Lets the next LevelPlaying player take over. The current track is not stopped here; it
        // plays on unless one of the stop settings below covers it.
        ThereIsAlreadyALevelPlaying = false;
        MyContTime::UnSubscribe(engine::Bind<&AudioPlayer::Check1SecUS>(this), UT);
        if (listening_pause_ && engine::Engine::HasCurrent())
            engine::Engine::Current().AppPause().Remove(engine::Bind<&AudioPlayer::OnAppPause>(this));
        listening_pause_ = false;
    }
    AudioManager* registry = AudioManager::_CI.Get();
    // The registry can be gone before this player, so the music's state is released above, where
    // no registry is needed.
    if (!registry) return;
    for (const std::string& name : StopOnDisable) registry->WhatToDo(name, AudioManager::Jobs::Stop);
    if (StopThemOnDisable) {
        std::vector<std::string> names = PlaysOnEnable;
        for (const SoundPlay& e : SoundsToPlayOnEnable) names.push_back(e.ClipName);
        for (const std::string& name : names) {
            if (DelayToStopThem <= 0.15f) {
                registry->WhatToDo(name, AudioManager::Jobs::Stop);
            } else if (MySounds* s = registry->GetSoundByName(name)) {
                // The fade runs on the registry: this player's own routines end with its
                // deactivation, which would leave the sound half faded and playing.
                registry->StartRoutine(s->StopCo(DelayToStopThem));
            }
        }
    }
    if (StopAllAudioOnDisable) registry->StopAll(DelayToStopAll, StopAllAudioOnDisableOmlySfx);
}

void AudioPlayer::OnDestroy() {
    if (LevelPlaying) ThereIsAlreadyALevelPlaying = false;
    // Another player may have taken over already, and its reference must stay.
    if (_CiPlayingMode.Get() == this) _CiPlayingMode = nullptr;
}

namespace {

// The strings are the names scene data knows these members by, so changing one cuts it off from
// data that uses it. GamePausedPlaying and UT are run-time state and are not declared.
void DeclareAudioPlayer(engine::TypeBuilder<AudioPlayer>& t) {
    t.Field("StopAllAudioOnEnable", &AudioPlayer::StopAllAudioOnEnable);
    t.Field("StopAllAudioOnEnableOnlySfx", &AudioPlayer::StopAllAudioOnEnableOnlySfx);
    t.Field("LevelPlaying", &AudioPlayer::LevelPlaying);
    t.Field("DelayBeforeLevelPlaying", &AudioPlayer::DelayBeforeLevelPlaying);
    t.Field("SoundsToPlayOnEnable", &AudioPlayer::SoundsToPlayOnEnable);
    t.Field("PlaysOnEnable", &AudioPlayer::PlaysOnEnable);
    t.Field("JustPlayThePlaysOnEnable", &AudioPlayer::JustPlayThePlaysOnEnable);
    t.Field("StopThemOnDisable", &AudioPlayer::StopThemOnDisable);
    t.Field("DelayToStopThem", &AudioPlayer::DelayToStopThem);
    t.Field("StopOnDisable", &AudioPlayer::StopOnDisable);
    t.Field("StopAllAudioOnDisable", &AudioPlayer::StopAllAudioOnDisable);
    t.Field("StopAllAudioOnDisableOmlySfx", &AudioPlayer::StopAllAudioOnDisableOmlySfx);
    t.Field("DelayToStopAll", &AudioPlayer::DelayToStopAll);
    t.Operation("Play", &AudioPlayer::Play);
    t.Operation("PlayV", &AudioPlayer::PlayV);
    t.Operation("PlayP", &AudioPlayer::PlayP);
    t.Operation("PlayVP", &AudioPlayer::PlayVP);
    t.Operation("PlayVPS", &AudioPlayer::PlayVPS);
    t.Operation("PlayL", &AudioPlayer::PlayL);
    t.Operation("PlayLV", &AudioPlayer::PlayLV);
    t.Operation("PlayLP", &AudioPlayer::PlayLP);
    t.Operation("PlayLVPS", &AudioPlayer::PlayLVPS);
    t.Operation("StopAudio", &AudioPlayer::StopAudio);
    t.Operation("PlayCo", &AudioPlayer::PlayCo);
    t.Operation("SetThisToLevelPlaying", &AudioPlayer::SetThisToLevelPlaying);
    t.Operation("StopStartPlayingLevelMode", &AudioPlayer::StopStartPlayingLevelMode);
    t.Operation("StopStartPlayingLevelModeWithDelay", &AudioPlayer::StopStartPlayingLevelModeWithDelay);
    t.Operation("GamePausedM", &AudioPlayer::GamePausedM);
}

}  // namespace

void RegisterAudioPlayerTypes() {
    // The music's state is static and outlives its players, so the engine is given a function to
    // clear it.
    engine::Engine::AddStaticsReset(&AudioPlayer::ResetStatics);
    using M = AudioPlayer::LevelPlayingMode;
    LODESTONE_REGISTER_ENUM(AudioPlayer::LevelPlayingMode, {"Low", M::Low}, {"High", M::High},
                            {"Danger", M::Danger}, {"DefaultLong", M::DefaultLong},
                            {"Background", M::Background});
    engine::RegisterComponent<AudioPlayer>("AudioPlayer", &DeclareAudioPlayer);
}

}  // namespace game
