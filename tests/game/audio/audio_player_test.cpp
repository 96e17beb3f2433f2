// Object sound players and the level music on the null device: the owner's take-over after its
// delay, tracks that follow themselves before they end, pause and resume with the game, counted
// stops, the activation lists and their settings, fades on deactivation, particle sounds and
// the sound switch.

#include <gtest/gtest.h>

#include "engine/ads/ads_module.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/ui/button.hpp"
#include "game/audio/audio_player.hpp"
#include "game/audio/music_on_off.hpp"
#include "game/audio/play_audio_on_particle.hpp"
#include "game/progress/sts.hpp"
#include "game/progress/values_to_save.hpp"
#include "tests/game/audio/audio_fixture.hpp"

namespace {

using audiotest::Record;
using game::AudioPlayer;
using game::SoundsGroup;
using MusicMode = game::AudioPlayer::LevelPlayingMode;

// The tests wake players on top of a small registry and read the results from the registry's
// sources. A player marked LevelPlaying owns the level music, whose mode, stop count and current
// track are static members of AudioPlayer, so static calls act on whichever owner is awake. The
// registry has to exist before a player is adopted, because players look for their sounds by name
// as they wake. Frames then drive the delays, fades and track changes, and the expected volumes
// follow from the fade length and the time elapsed.
class SoundPlayers : public audiotest::AudioWorld {
  protected:
    // A player set up by `setup` before it wakes, on a root of its own.
    template <class F>
    AudioPlayer& Player(F setup, const std::string& name = "Player") {
        auto detached = engine::GameObject::CreateDetached(name);
        auto& p = detached->AddComponent<AudioPlayer>();
        // The fields have to be set while the object is detached: adoption wakes the player, and
        // its activation lists and delay are used from then on.
        setup(p);
        engine_.AdoptRoot(std::move(detached));
        // The reference stays good after the move, since only the ownership of the object passes
        // to the engine.
        return p;
    }
    // With the default delay of 0 the music is already sounding in the first frames, which the
    // tests about pausing, stops and modes rely on.
    AudioPlayer& Owner(float delay = 0) {
        return Player([&](AudioPlayer& p) {
            p.LevelPlaying = true;
            p.DelayBeforeLevelPlaying = delay;
        });
    }
};

TEST_F(SoundPlayers, TheOwnerFadesOutWhatSoundsAndStartsTheLongMusicAfterItsDelay) {
    MakeRegistry({Record("Menu", SoundsGroup::BackGround, "BgCalm", 0.5f),
                  Record("Long", SoundsGroup::LevelPlayingLongDefault, "LongFields", 0.7f)});
    // Gives the clock a frame delta before any fade begins.
    engine_.Frame();
    Sound("Menu").Play();
    Owner(2);
    Seconds(1);
    // 0.5 over 5 s falls by 0.1 a second, which leaves 0.4 after the first second.
    EXPECT_NEAR(Src("Menu").Volume, 0.4f, 0.01f) << "every sound fades out over 5 s";
    EXPECT_FALSE(Src("Long").IsPlaying());
    EXPECT_FALSE(AudioPlayer::ThereIsAlreadyALevelPlaying);
    // Brings the total to 2.02 s, one frame past the owner's delay of 2 s. The menu sound is still
    // fading at that point.
    Seconds(1.02);
    ASSERT_TRUE(Src("Long").IsPlaying()) << "the first track starts 2 s after activation";
    EXPECT_TRUE(AudioPlayer::ThereIsAlreadyALevelPlaying);
    EXPECT_EQ(AudioPlayer::LePlMode, MusicMode::DefaultLong);
    EXPECT_LT(Src("Long").Volume, 0.05f);
    Seconds(0.75);
    // Half of the 1.5 s fade-in has passed, so the volume is about half of 0.7.
    EXPECT_NEAR(Src("Long").Volume, 0.35f, 0.03f) << "a 1.5 s fade-in";
    Seconds(0.8);
    EXPECT_FLOAT_EQ(Src("Long").Volume, 0.7f);
    // The planned play time is about 4 s shorter than the clip, so that the next track can take
    // over before this one runs out; a 60 s clip would give about 56.
    EXPECT_NEAR(AudioPlayer::LevelPlayDuration, Src("Long").ClipLength() - 2 - 2, 1.01);
}

TEST_F(SoundPlayers, TheShippedLevelMusicPartStartsALongPieceOnceEverythingHasFadedOut) {
    LoadShippedSounds();
    engine::SceneContents contents;
    std::string error;
    ASSERT_TRUE(engine::ReadSceneFile(
        std::filesystem::path(LODESTONE_TEST_CONTENT_DIR) / "scenes/parts/LevelMusic.json", contents, &error))
        << error;
    engine_.AdoptRoot(std::move(contents.roots.at(0)));
    EXPECT_EQ(engine::audio::AudioSystem::Of(engine_).PlayingCount(), 0);
    // The two waits close in on the start from both sides: no track yet at 5.4 s, one at 5.6 s.
    Seconds(5.4);
    EXPECT_EQ(AudioPlayer::CurrentMySound(), nullptr);
    Seconds(0.2);
    game::MySounds* track = AudioPlayer::CurrentMySound();
    // Must hold before the track is dereferenced; CurrentMySound was null until the first track
    // began.
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->Group, SoundsGroup::LevelPlayingLongDefault);
    EXPECT_TRUE(track->IsPlaying());
}

TEST_F(SoundPlayers, ALoneTrackFollowsItselfAboutThreeSecondsBeforeItsEnd) {
    MakeRegistry({Record("Long", SoundsGroup::LevelPlayingLongDefault, "BgCalm", 0.6f)});
    engine_.Frame();
    Owner();
    const double length = Src("Long").ClipLength();
    double started = 0, restarted = -1, last_time = 0;
    // At most one clip length of frames, so a track that never restarts ends the loop with
    // restarted still at -1 and fails the assertion below.
    for (int f = 0; f < static_cast<int>(length / audiotest::kFrame); ++f) {
        engine_.Frame();
        started += audiotest::kFrame;
        // The position only grows while a track plays on, so a smaller value than in the frame
        // before marks the restart.
        if (Src("Long").Time() < last_time) {
            restarted = started;
            break;
        }
        last_time = Src("Long").Time();
    }
    ASSERT_GT(restarted, 0) << "the track never restarted";
    // The window is 4 to 2.5 s before the end; for a 20 s clip the restart would have to fall
    // between 16 and 17.5 s.
    EXPECT_GE(restarted, length - 4.0);
    EXPECT_LE(restarted, length - 2.5);
    EXPECT_LT(Src("Long").Volume, 0.05f) << "cut, then back with a 2.5 s fade-in";
    Seconds(2.6);
    EXPECT_FLOAT_EQ(Src("Long").Volume, 0.6f);
}

TEST_F(SoundPlayers, PauseFadesTheMusicOutAndTheResumeStartsANewTrackAtOnce) {
    MakeRegistry({Record("Long", SoundsGroup::LevelPlayingLongDefault, "LongFields", 0.6f)});
    engine_.Frame();
    AudioPlayer& owner = Owner();
    Seconds(2);
    ASSERT_FLOAT_EQ(Src("Long").Volume, 0.6f);
    // Counts as one stop. The direct call that follows reports the same state again and must leave
    // the count at 1, otherwise a single resume would not bring the music back.
    engine_.NotifyAppPause(true);  // the game's pause reaches the owner
    owner.GamePausedM(true);       // twice: no second stop
    EXPECT_EQ(AudioPlayer::StopPlayingMode.count, 1);
    Seconds(0.75);
    // Half of the fade-out: 0.6 * 0.75 / 1.5 = 0.3.
    EXPECT_NEAR(Src("Long").Volume, 0.3f, 0.03f) << "a 1.5 s fade-out";
    Seconds(0.8);
    EXPECT_FALSE(Src("Long").IsPlaying());
    Seconds(3);
    EXPECT_FALSE(Src("Long").IsPlaying()) << "ticks while paused start nothing";
    owner.GamePausedM(false);
    // Checked before any frame runs, so the resume itself starts the track and does not wait for a
    // tick.
    EXPECT_TRUE(Src("Long").IsPlaying()) << "at once";
    EXPECT_LT(Src("Long").Volume, 0.05f);
    EXPECT_EQ(AudioPlayer::LePlMode, MusicMode::DefaultLong);
    Seconds(1.75);
    // The fade-in after a pause is longer than the first one: 1.75 s is half of 3.5 s, hence 0.3
    // again.
    EXPECT_NEAR(Src("Long").Volume, 0.3f, 0.03f) << "a 3.5 s fade-in";
    Seconds(1.8);
    EXPECT_FLOAT_EQ(Src("Long").Volume, 0.6f);
}

TEST_F(SoundPlayers, StopsAreCountedTwoStopsNeedTwoResumes) {
    MakeRegistry({Record("Long", SoundsGroup::LevelPlayingLongDefault, "LongFields")});
    engine_.Frame();
    Owner();
    Seconds(0.5);
    // Each false adds a stop and each true takes one away, so the count here runs 1, 2, 1, 0 and
    // only the step to 0 starts the music.
    AudioPlayer::StopStartPlayingLevelModeSt(false);
    AudioPlayer::StopStartPlayingLevelModeSt(false);
    EXPECT_FALSE(Src("Long").IsPlaying());
    AudioPlayer::StopStartPlayingLevelModeSt(true);
    // Long enough for many ticks, to show that none of them starts a track while a stop is
    // standing.
    Seconds(3);
    EXPECT_FALSE(Src("Long").IsPlaying()) << "still one stop standing";
    AudioPlayer::StopStartPlayingLevelModeSt(true);
    EXPECT_TRUE(Src("Long").IsPlaying());
}

TEST_F(SoundPlayers, ModesPickFromTheirListsOrFallBackAndEndBackInTheLongMusic) {
    MakeRegistry({Record("MrTH", SoundsGroup::BackGround, "MrTH"),
                  Record("Long", SoundsGroup::LevelPlayingLongDefault, "LongFields"),
                  Record("Danger", SoundsGroup::LevelPlayingDanger, "DangerPulse")});
    engine_.Frame();
    Owner();
    // With a delay of 0 the change is made within the call: the danger track sounds and the long
    // one is off before the next frame.
    AudioPlayer::LevelPlay(0, MusicMode::Danger, 3);
    EXPECT_TRUE(Src("Danger").IsPlaying());
    EXPECT_FALSE(Src("Long").IsPlaying());
    // A shorter request for the running mode must not cut it down: 3 s were set and 2 are asked
    // for, so 3 stays.
    AudioPlayer::LevelPlay(0, MusicMode::Danger, 2);
    EXPECT_EQ(AudioPlayer::LePlModeDuration, 3) << "the same mode only extends";
    // No record belongs to the high group, so its list is empty and MrTH plays in its place.
    AudioPlayer::LevelPlayingMethod(0, MusicMode::High);  // no High music: the fallback
    EXPECT_TRUE(Src("MrTH").IsPlaying());
    EXPECT_FALSE(Src("Danger").IsPlaying());
    // Enough time for the mode to run out. The return to the long music happens in the ticks,
    // without a further call.
    Seconds(5.5);
    EXPECT_EQ(AudioPlayer::LePlMode, MusicMode::DefaultLong) << "a spent mode goes back to the long music";
    EXPECT_TRUE(Src("Long").IsPlaying());
}

TEST_F(SoundPlayers, ActivationListsPlayWithTheSettingsTheyGive) {
    struct Case {
        float volume, p1, p2;
        bool gives_volume, gives_pitch;
    };
    // A volume of 0 counts as given, a negative one does not. A pitch range counts only if its
    // ends differ and neither is too far out: 0.8 to 1.2 and 0.5 to 0.7 pass, while 1 to 1, 0.8 to
    // 3.2 and -3.2 to 1 do not.
    const Case cases[] = {
        {-0.01f, -3.01f, -3.01f, false, false}, {0.5f, 1, 1, true, false},    {0, 0.8f, 1.2f, true, true},
        {-1, 0.8f, 3.2f, false, false},         {-1, -3.2f, 1, false, false}, {-1, 0.5f, 0.7f, false, true}};
    for (const Case& c : cases) {
        game::SoundPlay e;
        e.Volume = c.volume;
        e.PitchRandom1 = c.p1;
        e.PitchRandom2 = c.p2;
        EXPECT_EQ(e.GivesVolume(), c.gives_volume) << c.volume;
        EXPECT_EQ(e.GivesPitch(), c.gives_pitch) << c.p1 << ".." << c.p2;
    }
    MakeRegistry({Record("A", SoundsGroup::ShortSFX, "Win", 0.9f, 1.2f, 1.2f),
                  Record("B", SoundsGroup::ShortSFX, "Win", 0.9f),
                  Record("C", SoundsGroup::ShortSFX, "Win", 0.3f)});
    Player([](AudioPlayer& p) {
        game::SoundPlay a;
        a.ClipName = "A";
        a.Volume = 0.5f;
        a.PitchRandom1 = a.PitchRandom2 = 1;
        game::SoundPlay unknown;
        unknown.ClipName = "NotASound";
        // The unknown name is there to show that it does not keep the player's other sounds from
        // starting.
        p.SoundsToPlayOnEnable = {a, unknown};
        p.PlaysOnEnable = {"B"};
    });
    // The entry's 0.5 replaces the record's 0.9, whereas the pitch below stays at the record's 1.2
    // and not the entry's 1.
    EXPECT_FLOAT_EQ(Src("A").Volume, 0.5f);
    EXPECT_FLOAT_EQ(Src("A").Pitch, 1.2f) << "an equal range counts as not given";
    EXPECT_TRUE(Src("B").IsPlaying());
    // This player has started nothing itself; PlayL, PlayV and StopAudio reach any registered
    // sound by name, including B, which the first player started.
    AudioPlayer& p = Player([](AudioPlayer&) {}, "Other");
    Seconds(0.5);
    p.PlayL("B", false);
    EXPECT_NEAR(Src("B").Time(), 0.5, 0.03) << "PlayL(false) leaves a playing sound alone";
    p.PlayL("B", true);
    EXPECT_EQ(Src("B").Time(), 0);
    p.PlayV("C", 0.2f);
    EXPECT_FLOAT_EQ(Src("C").Volume, 0.2f);
    p.StopAudio("C");
    EXPECT_FALSE(Src("C").IsPlaying());
}

TEST_F(SoundPlayers, DeactivationStopsItsSoundsAtOnceOrFadedToTheirRest) {
    MakeRegistry({Record("Hum", SoundsGroup::Other, "LongFields", 0.8f),
                  Record("Tick", SoundsGroup::ShortSFX, "LongTides", 0.5f)});
    engine_.Frame();
    // The two kinds of stop are set side by side: what the player started itself fades over
    // DelayToStopThem, and the names in StopOnDisable are cut at once.
    AudioPlayer& p = Player([](AudioPlayer& q) {
        q.PlaysOnEnable = {"Hum"};
        q.StopThemOnDisable = true;
        q.DelayToStopThem = 1;
        q.StopOnDisable = {"Tick"};
    });
    // Started by the test and not by the player, so its stop shows that StopOnDisable also covers
    // sounds from elsewhere. The long clip keeps it from ending on its own.
    Sound("Tick").Play();
    ASSERT_TRUE(Src("Hum").IsPlaying());
    p.Owner().SetActive(false);
    EXPECT_FALSE(Src("Tick").IsPlaying());
    // Half of the 1 s fade, so 0.8 has come down to 0.4.
    Seconds(0.5);
    EXPECT_NEAR(Src("Hum").Volume, 0.4f, 0.03f) << "the fade goes on after the player is off";
    Seconds(0.6);
    EXPECT_FALSE(Src("Hum").IsPlaying());
    // The resting volume is back once the sound has stopped, ready for the next play.
    EXPECT_FLOAT_EQ(Src("Hum").Volume, 0.8f);
}

TEST_F(SoundPlayers, AParticleSoundPlaysOncePerBurstAndReArmsWhenAllHaveDied) {
    MakeRegistry({Record("Spark", SoundsGroup::ShortSFX, "Click")});
    auto detached = engine::GameObject::CreateDetached("Sparks");
    auto& particles = detached->AddComponent<engine::ParticleSystem>();
    auto& hook = detached->AddComponent<game::PlayAudioOnParticle>();
    hook.AudioName = "Spark";
    engine_.AdoptRoot(std::move(detached));
    ASSERT_TRUE(hook.OK);
    int plays = 0;
    // Sets the live count by hand, runs one frame and counts a play if the sound was silent before
    // and is not now, or if its position jumped back, which is a restart of a sound still playing.
    const auto frame_with = [&](int live) {
        const bool was = Src("Spark").IsPlaying();
        const double t = Src("Spark").Time();
        particles.ParticleCount = live;
        engine_.Frame();
        if (Src("Spark").IsPlaying() && (!was || Src("Spark").Time() < t)) ++plays;
    };
    // Only the step from 0 to 3 is a new burst. Growth to 5 and 8 and the decline to 1 belong to
    // the same one, so a single play is due.
    for (int live : {0, 3, 5, 8, 4, 1}) frame_with(live);
    EXPECT_EQ(plays, 1);
    // The count has to reach 0 before the hook fires again: the 2 starts the second play and the 6
    // adds none.
    for (int live : {0, 0, 2, 6}) frame_with(live);
    EXPECT_EQ(plays, 2) << "re-armed at 0";
}

TEST_F(SoundPlayers, TheSoundSwitchSilencesEverythingAndFlipsTheSavedFlag) {
    // Has to come before the flag is set, since Record() gives access to the saved values prepared
    // here.
    game::STS::InitializeValuesToSave();
    game::STS::Record()->Music = false;
    auto detached = engine::GameObject::CreateDetached("Switch");
    auto& mark = detached->AttachChild(engine::GameObject::CreateDetached("Ban"));
    detached->AddComponent<engine::ui::WidgetCollider>();
    auto& button = detached->AddComponent<engine::ui::Button>();
    // BanMark is set while the object is still detached, so the switch already has its mark when
    // it wakes and can show it for the saved off state.
    detached->AddComponent<game::MusicOnOff>().BanMark = &mark;
    engine_.AdoptRoot(std::move(detached));
    engine_.Frame();
    auto& audio = engine::audio::AudioSystem::Of(engine_);
    EXPECT_EQ(audio.MasterVolume(), 0) << "silent from the first frame";
    EXPECT_TRUE(mark.ActiveSelf());
    // The ads follow the switch.
    auto& ads = engine::ads::AdsModule::Of(engine_).Network();
    EXPECT_TRUE(ads.AppMuted());
    EXPECT_EQ(ads.AppVolume(), 0);
    // One click turns the saved flag from false to true, and the volume, the mark and the ads
    // follow within the call, as no frame runs before the checks.
    button.Click();
    EXPECT_TRUE(game::STS::Record()->Music);
    EXPECT_EQ(audio.MasterVolume(), 1);
    EXPECT_FALSE(mark.ActiveSelf());
    EXPECT_FALSE(ads.AppMuted());
    EXPECT_EQ(ads.AppVolume(), 1);
}

}  // namespace
