/*
 * Keeps the game's sounds findable by name and sorts the names of level sounds into shared lists
 * by intensity. The first instance to wake while none is registered becomes the registry: it
 * initializes its records, indexes them by name and installs itself behind SoundCalls, so code
 * that knows only SoundCalls reaches it. Play and stop requests then look a record up in that
 * index and act at once or start a delayed routine on this component. Nothing can be found before
 * registration, because only that step fills the index.
 */
#include "game/audio/audio_manager.hpp"

#include <exception>
#include <stdexcept>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/platform/log.hpp"
#include "engine/reflect/type_registry.hpp"
#include "game/shared/sound_calls.hpp"

namespace game {

engine::Ref<AudioManager> AudioManager::_CI;
// These hold names, not record pointers, so they stay valid after the registry is destroyed; the
// next registration or statics reset empties them.
std::vector<std::string> AudioManager::LevPlayBackground, AudioManager::LevPlayLow, AudioManager::LevPlayHigh,
    AudioManager::LevPlayDanger, AudioManager::LevPlayLong;

namespace {

// Looks the registry up on each call instead of holding a pointer, so a request made while there
// is none does nothing.
void PlayDelayedOnRegistry(const std::string& name, float delay) {
    if (AudioManager* registry = AudioManager::_CI.Get()) registry->PlayDelayed(name, delay);
}

}  // namespace

void AudioManager::ResetStatics() {
    _CI = nullptr;
    for (auto* list : {&LevPlayBackground, &LevPlayLow, &LevPlayHigh, &LevPlayDanger, &LevPlayLong})
        list->clear();
    SoundCalls::Install(nullptr);
}

void AudioManager::Awake() {
    if (_CI.Get()) return;  // a registry already lives: this one stays inert
    Register();
}

// Only the registered instance clears the shared state; an inert copy being destroyed must not
// silence the live one. An inert copy doesn't take over afterwards: registration happens only in
// Awake.
void AudioManager::OnDestroy() {
    if (_CI.Get() == this) {
        _CI = nullptr;
        SoundCalls::Install(nullptr);
    }
}

void AudioManager::Register() {
    _CI = this;
    SoundCalls::Install(&PlayDelayedOnRegistry);
    for (auto* list : {&LevPlayBackground, &LevPlayLow, &LevPlayHigh, &LevPlayDanger, &LevPlayLong})
        list->clear();
    SortedListMySounds.clear();
    for (MySounds& record : ListMySounds) {
        // The first record of a name wins. A later duplicate is logged and skipped whole: it is
        // neither initialized nor added to a level list.
        if (SortedListMySounds.count(record.name)) {
            engine::LogError("audio manager has duplicate audio:{}", record.name);
            continue;
        }
        record.Initialize(Owner(), true);
        // The index points into ListMySounds, so records must not be moved or removed once
        // registered.
        SortedListMySounds.emplace(record.name, &record);
        switch (record.Group) {
            case SoundsGroup::BackGround:
                LevPlayBackground.push_back(record.name);
                break;
            case SoundsGroup::LevelPlayingLow:
                LevPlayLow.push_back(record.name);
                break;
            // Medium sounds count for both intensities: with one low, one medium and one high
            // record, LevPlayLow and LevPlayHigh each get two names.
            case SoundsGroup::LevelPlayingMedium:
                LevPlayLow.push_back(record.name);
                LevPlayHigh.push_back(record.name);
                break;
            case SoundsGroup::LevelPlayingHigh:
                LevPlayHigh.push_back(record.name);
                break;
            case SoundsGroup::LevelPlayingDanger:
                LevPlayDanger.push_back(record.name);
                break;
            case SoundsGroup::LevelPlayingLongDefault:
                LevPlayLong.push_back(record.name);
                break;
            // These join no level list but can still be played by name.
            case SoundsGroup::Other:
            case SoundsGroup::ShortSFX:
                break;
        }
    }
}

MySounds* AudioManager::GetSoundByName(const std::string& ClipName) {
    if (ClipName.empty()) return nullptr;
    const auto it = SortedListMySounds.find(ClipName);
    return it == SortedListMySounds.end() ? nullptr : it->second;
}

// An unknown or empty name is logged and ignored, and a standard exception from the sound ends
// here, so neither reaches the caller.
void AudioManager::WhatToDo(const std::string& ClipName, Jobs job) {
    try {
        MySounds* s = GetSoundByName(ClipName);
        if (!s) {
            engine::Log("AudioManager this clip is not in the list : {}", ClipName);
            return;
        }
        switch (job) {
            case Jobs::Play:
                s->Play(true, s->loop, s->R_volume, s->PitchRandom1, s->PitchRandom2, {}, {});
                break;
            case Jobs::Stop:
                s->Stop();
                break;
            case Jobs::JustPlay:
                s->JustPlay();
                break;
        }
    } catch (const std::exception&) {
        engine::LogError("d8asd8dsa ClipName:{}", ClipName);
    }
}

// Unlike WhatToDo, an unknown name is passed over silently. Delays under 0.15 s, negative ones
// included, play at once; 0.15 itself goes through the routine.
void AudioManager::PlayDelayed(const std::string& ClipName, float Delay) {
    MySounds* s = GetSoundByName(ClipName);
    if (!s) return;
    if (Delay < 0.15f)
        s->Play(true, s->loop, s->R_volume, s->PitchRandom1, s->PitchRandom2, {}, {});
    else
        StartRoutine(s->PlayCo(Delay));
}

void AudioManager::StopDelayed(const std::string& ClipName, float Delay) {
    MySounds* s = GetSoundByName(ClipName);
    if (!s) return;
    if (Delay < 0.15f)
        s->Stop();
    else
        StartRoutine(s->StopCo(Delay));
}

void AudioManager::StopAll(float Delay, bool OnlySfx) {
    try {
        for (auto& [name, s] : SortedListMySounds) {
            if (OnlySfx && s->Group != SoundsGroup::ShortSFX) continue;
            // Here 0.15 itself still stops at once, unlike in StopDelayed, where it starts a
            // routine.
            if (Delay <= 0.15f)
                s->Stop();
            else
                StartRoutine(s->StopCo(Delay));
        }
    } catch (const std::exception& e) {
        engine::LogError("das09ujoei1 audioman: {}", e.what());
    }
}

namespace {

// Scene files and action lists refer to these members by the quoted names, so changing one breaks
// the data that uses it.
void DeclareAudioManager(engine::TypeBuilder<AudioManager>& t) {
    t.Field("ListMySounds", &AudioManager::ListMySounds);
    t.Operation("WhatToDo", &AudioManager::WhatToDo);
    t.Operation("PlayDelayed", &AudioManager::PlayDelayed);
    t.Operation("StopDelayed", &AudioManager::StopDelayed);
    t.Operation("StopAll", &AudioManager::StopAll);
}

}  // namespace

void RegisterAudioManagerTypes() {
    engine::Engine::AddStaticsReset(&AudioManager::ResetStatics);
    using G = SoundsGroup;
    LODESTONE_REGISTER_ENUM(
        SoundsGroup, {"Other", G::Other}, {"ShortSFX", G::ShortSFX}, {"BackGround", G::BackGround},
        {"LevelPlayingLow", G::LevelPlayingLow}, {"LevelPlayingMedium", G::LevelPlayingMedium},
        {"LevelPlayingHigh", G::LevelPlayingHigh}, {"LevelPlayingDanger", G::LevelPlayingDanger},
        {"LevelPlayingLongDefault", G::LevelPlayingLongDefault});
    using J = AudioManager::Jobs;
    LODESTONE_REGISTER_ENUM(AudioManager::Jobs, {"Play", J::Play}, {"Stop", J::Stop},
                            {"JustPlay", J::JustPlay});
    engine::RegisterComponent<AudioManager>("AudioManager", &DeclareAudioManager);
}

}  // namespace game
