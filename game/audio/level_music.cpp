// The level music of AudioPlayer: the owner, the modes, the tracks and their cross-fades, and
// stopping and resuming. It runs on the owner's 1-second tick of real time, so the music goes
// on changing tracks while the game is paused.

#include <algorithm>

#include "engine/core/engine.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/audio/audio_player.hpp"
#include "game/shared/random_source.hpp"

namespace game {

engine::Ref<AudioPlayer> AudioPlayer::_CiPlayingMode;
bool AudioPlayer::ThereIsAlreadyALevelPlaying = false;
AudioPlayer::LevelPlayingMode AudioPlayer::LePlMode = AudioPlayer::LevelPlayingMode::DefaultLong;
MyBool AudioPlayer::StopPlayingMode;
float AudioPlayer::StopPlayingModeDelay = 0;
std::string AudioPlayer::CurrentMySoundName;
float AudioPlayer::LevelPlayDuration = 0;
float AudioPlayer::LePlModeDuration = 100000;

namespace {

// The name of the fallback track, played in the background mode and when a mode has no tracks.
const std::string kFallbackTrack = "MrTH";

std::string PickTrack(AudioPlayer::LevelPlayingMode mode) {
    using M = AudioPlayer::LevelPlayingMode;
    const std::vector<std::string>* list = nullptr;
    switch (mode) {
        case M::Low:
            list = &AudioManager::LevPlayLow;
            break;
        case M::High:
            list = &AudioManager::LevPlayHigh;
            break;
        case M::Danger:
            list = &AudioManager::LevPlayDanger;
            break;
        case M::DefaultLong:
            list = &AudioManager::LevPlayLong;
            break;
        case M::Background:
            break;
    }
    if (!list || list->empty()) return kFallbackTrack;
    return (*list)[static_cast<std::size_t>(EngineRandom::RangeInt(0, static_cast<int>(list->size())))];
}

}  // namespace

// Repeats the initial values above; change the two together.
void AudioPlayer::ResetStatics() {
    _CiPlayingMode = nullptr;
    ThereIsAlreadyALevelPlaying = false;
    LePlMode = LevelPlayingMode::DefaultLong;
    StopPlayingMode.ResetToFalse();
    StopPlayingModeDelay = 0;
    CurrentMySoundName.clear();
    LevelPlayDuration = 0;
    LePlModeDuration = 100000;
}

MySounds* AudioPlayer::CurrentMySound() {
    if (CurrentMySoundName.empty()) return nullptr;
    AudioManager* registry = AudioManager::_CI.Get();
    return registry ? registry->GetSoundByName(CurrentMySoundName) : nullptr;
}

void AudioPlayer::SetThisToLevelPlaying() {
    _CiPlayingMode = this;
    GamePausedPlaying = false;
    // With the old name forgotten, LevelPlayingMethod neither compares against that track nor cuts
    // short the fade OnEnable gave it.
    CurrentMySoundName.clear();
    ThereIsAlreadyALevelPlaying = true;
    StopPlayingMode.ResetToFalse();
    StopPlayingModeDelay = 0;
    LevelPlayDuration = 0;
    LePlModeDuration = 100000;
    // Must be set before the call below, whose one-argument form plays whatever mode this holds.
    LePlMode = LevelPlayingMode::DefaultLong;
    LevelPlayingMethod(1.5f);
    MyContTime::Subscribe(engine::Bind<&AudioPlayer::Check1SecUS>(this), MyContTime::UpdateTime::Unscaled1,
                          UT);
    // The music follows the game's pause (the window's Esc, the app going to the background).
    if (!listening_pause_ && engine::Engine::HasCurrent()) {
        engine::Engine::Current().AppPause().Add(engine::Bind<&AudioPlayer::OnAppPause>(this));
        listening_pause_ = true;
    }
}

void AudioPlayer::LevelPlayingMethod(float delay, LevelPlayingMode LPM) {
    LePlMode = LPM;
    AudioManager* registry = AudioManager::_CI.Get();
    std::string pick = PickTrack(LPM);
    MySounds* current = CurrentMySound();
    // A repeat gets one redraw. If the same name comes up again, as it must in a list of one, the
    // sound is stopped first: old and new track share one source, where a fade-out and a fade-in
    // would work against each other.
    if (current && current->name == pick) {
        pick = PickTrack(LPM);
        if (pick == current->name) current->Stop();
    }
    if (current && current->IsPlaying()) {
        // The fade-out has to end before the clip does. With LevelPlayDuration at 1 about 3 s
        // remain, and min(2.5, 1 + 1.5) gives 2.5 s.
        if (delay > 0.15f && registry)
            registry->StopDelayed(current->name, std::min(delay, LevelPlayDuration + 1.5f));
        else
            current->Stop();
    }
    MySounds* next = registry ? registry->GetSoundByName(pick) : nullptr;
    CurrentMySoundName = next ? pick : std::string();
    // With no track to play, the count of 0 makes the next running tick try again.
    if (!next) {
        LevelPlayDuration = 0;
        return;
    }
    if (delay > 0.15f)
        registry->PlayDelayed(pick, delay);
    else
        next->Play(true, next->loop, next->R_volume, next->PitchRandom1, next->PitchRandom2, {}, {});
    // Counts down to 2 s before the clip's end: a 60 s clip starts at 58, and the 57th tick brings
    // it to 1 and changes track with about 3 s left.
    LevelPlayDuration = static_cast<float>(next->ClipLength()) - 2;
}

// Asking for the mode already running never shortens it: with 20 s left, 12 keeps 20 and 30 makes
// it 30. A different mode takes over at once with its own duration.
void AudioPlayer::LevelPlay(float delay, LevelPlayingMode LPM, float duration) {
    if (LPM != LePlMode) {
        LePlModeDuration = duration;
        LevelPlayingMethod(delay, LPM);
    } else {
        LePlModeDuration = std::max(LePlModeDuration, duration);
    }
}

// Each running call takes 1 off the track's count whatever DeltaT is, so the direct calls from the
// stop and resume methods count as ticks too.
void AudioPlayer::Check1SecUS(float /*DeltaT*/) {
    MySounds* current = CurrentMySound();
    if (StopPlayingMode.Value()) {
        // -1000 marks a stop already carried out, so later ticks do not start the fade again.
        if (!current || StopPlayingModeDelay == -1000) return;
        if (StopPlayingModeDelay >= 0.1f)
            StartRoutine(current->StopCo(StopPlayingModeDelay));
        else
            current->Stop();
        // Prepares the resume: the first running tick takes Low's -1 to -2, below 0, and so falls
        // back to DefaultLong with a 3.5 s fade-in.
        LePlModeDuration = -1;
        LevelPlayDuration = -1;
        LePlMode = LevelPlayingMode::Low;
        StopPlayingModeDelay = -1000;
        return;
    }
    StopPlayingModeDelay = 0;
    if (current && !current->IsPlaying()) LevelPlayDuration = 0;
    if (LePlMode != LevelPlayingMode::DefaultLong) {
        LePlModeDuration -= 1;
        // Tested after the subtraction, so a duration of 5 ends on the sixth tick.
        if (LePlModeDuration < 0) {
            LePlModeDuration = 100000;
            LevelPlay(3.5f, LevelPlayingMode::DefaultLong, 100000);
        }
    }
    LevelPlayDuration -= 1;
    if (LevelPlayDuration <= 1) LevelPlayingMethod(2.5f);
}

void AudioPlayer::StopStartPlayingLevelMode(bool Enable) {
    // The old track may still be fading out from an earlier stop; cutting it lets the tick below
    // find it silent.
    if (LevelPlaying && StopPlayingMode.Value())
        if (MySounds* current = CurrentMySound()) current->Stop();
    StopPlayingMode.Set(!Enable);
    Check1SecUS(0);
}

void AudioPlayer::StopStartPlayingLevelModeWithDelay(bool Enable, float Delay) {
    // Taken only for a fresh stop: a repeated one would overwrite the -1000 mark and start a
    // second fade. Delay has no effect on a resume.
    if (!Enable && Delay > 0 && !StopPlayingMode.Value()) StopPlayingModeDelay = Delay;
    StopPlayingMode.Set(!Enable);
    Check1SecUS(0);
}

void AudioPlayer::StopStartPlayingLevelModeSt(bool Enable) {
    if (AudioPlayer* owner = _CiPlayingMode.Get()) owner->StopStartPlayingLevelMode(Enable);
}

void AudioPlayer::StopStartPlayingLevelModeSt(bool Enable, float Delay) {
    if (AudioPlayer* owner = _CiPlayingMode.Get()) owner->StopStartPlayingLevelModeWithDelay(Enable, Delay);
}

void AudioPlayer::GamePausedM(bool Paused) {
    // GamePausedPlaying lets only changes through, so a repeated pause or resume notice does
    // nothing.
    if (Paused && !GamePausedPlaying) {
        GamePausedPlaying = true;
        StopStartPlayingLevelModeWithDelay(false, 1.5f);
    } else if (!Paused && GamePausedPlaying) {
        GamePausedPlaying = false;
        StopStartPlayingLevelMode(true);
    }
}

}  // namespace game
