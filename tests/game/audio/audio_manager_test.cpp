// The sound registry on the null device: registration and the level-music lists, plays and
// restarts, pitch draws, fades and their restore, stop-all of effects only, unknown names, and
// the interface sounds the game-state service asks for.

#include <gtest/gtest.h>

#include <set>

#include "game/progress/sts.hpp"
#include "tests/game/audio/audio_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using audiotest::Record;
using game::AudioManager;
using game::SoundsGroup;

// Each test fills the registry first, because Sound and Src look names up through
// AudioManager::_CI and follow the result without a null check. Calls then go either to the
// registry by name or straight to a record, and the outcome is read from that record's audio
// source. Time advances only through frames of 0.02 s, so volumes and positions can be compared
// with figures worked out from the elapsed seconds, while checks with no frame in between show
// what a call does at once.
class SoundRegistry : public audiotest::AudioWorld {};

TEST_F(SoundRegistry, TheShippedSoundsAllRegisterWithReadableClipsAndFillTheMusicLists) {
    testsupport::LogCapture log;
    AudioManager& m = LoadShippedSounds();
    EXPECT_EQ(AudioManager::_CI.Get(), &m);
    EXPECT_TRUE(log.Messages(engine::LogKind::Error).empty()) << log.All();
    for (const game::MySounds& s : m.ListMySounds) {
        SCOPED_TRACE(s.name);
        // An assertion, not an expectation, since the lines below dereference the source.
        ASSERT_TRUE(s.SoundSource.Get());
        EXPECT_EQ(s.SoundSource->Owner().Parent(), &m.Owner()) << "each sound has a child of its own";
        EXPECT_GT(s.ClipLength(), 0.05);
        // Music must run longer than 15 s; short effects and the Other group are exempt and only
        // have to pass the 0.05 s check above.
        if (s.Group != SoundsGroup::ShortSFX && s.Group != SoundsGroup::Other) {
            EXPECT_GT(s.ClipLength(), 15.0);
        }
    }
    for (const char* named : {"Swipe", "Error", "MrTH"}) EXPECT_NE(m.GetSoundByName(named), nullptr) << named;
    // The vectors are compared in order as well as content. MidStroll appears in both the low and
    // the high list, so one record may serve two lists.
    EXPECT_EQ(AudioManager::LevPlayLow, (std::vector<std::string>{"LowDrift", "MidStroll"}));
    EXPECT_EQ(AudioManager::LevPlayHigh, (std::vector<std::string>{"MidStroll", "HighRun"}));
    EXPECT_EQ(AudioManager::LevPlayDanger, (std::vector<std::string>{"DangerPulse"}));
    EXPECT_EQ(AudioManager::LevPlayLong, (std::vector<std::string>{"LongFields", "LongTides"}));
    EXPECT_EQ(AudioManager::LevPlayBackground, (std::vector<std::string>{"MrTH", "BgCalm"}));
}

TEST_F(SoundRegistry, DuplicatesAreRefusedAndASecondRegistryStaysInert) {
    testsupport::LogCapture log;
    // The two records share a name but differ in volume and group, so the checks can tell which
    // one was kept: 0.3 means the first, and an empty LevPlayLow means the refused one did not
    // reach the music lists either.
    AudioManager& first = MakeRegistry({Record("A", SoundsGroup::ShortSFX, "Click", 0.3f),
                                        Record("A", SoundsGroup::LevelPlayingLow, "Win", 0.9f)});
    EXPECT_TRUE(log.Contains("audio manager has duplicate audio:A")) << log.All();
    EXPECT_FLOAT_EQ(Sound("A").R_volume, 0.3f);
    EXPECT_FALSE(first.ListMySounds[1].SoundSource.Get()) << "the second record gets no source";
    EXPECT_TRUE(AudioManager::LevPlayLow.empty());
    // The first registry keeps _CI. The second one sorts no records and creates no child objects,
    // so its sound B cannot be reached by name.
    AudioManager& second = MakeRegistry({Record("B", SoundsGroup::Other, "Click")}, "Second");
    EXPECT_EQ(AudioManager::_CI.Get(), &first);
    EXPECT_TRUE(second.SortedListMySounds.empty());
    EXPECT_EQ(second.Owner().ChildCount(), 0u);
}

TEST_F(SoundRegistry, UnknownNamesAreLoggedByWhatToDoOnlyAndNothingPlays) {
    MakeRegistry({Record("A", SoundsGroup::ShortSFX, "Click")});
    testsupport::LogCapture log;
    AudioManager::_CI->WhatToDo("Nope", AudioManager::Jobs::Play);
    EXPECT_TRUE(log.Contains("AudioManager this clip is not in the list : Nope")) << log.All();
    // Counted after the WhatToDo message, so an equal count below means that the delayed calls and
    // the empty name added no line of any kind.
    const std::size_t before = log.Entries().size();
    AudioManager::_CI->PlayDelayed("Nope", 0);
    AudioManager::_CI->StopDelayed("Nope", 2);
    AudioManager::_CI->PlayDelayed("", 1);
    EXPECT_EQ(log.Entries().size(), before);
    EXPECT_EQ(AudioManager::_CI->GetSoundByName(""), nullptr);
    EXPECT_EQ(engine::audio::AudioSystem::Of(engine_).PlayingCount(), 0);
}

TEST_F(SoundRegistry, PlaysRestartOrLeaveAPlayingSoundAlone) {
    MakeRegistry({Record("Swipe", SoundsGroup::ShortSFX, "Win")});
    AudioManager::_CI->PlayDelayed("Swipe", 0);
    // Moves the position well away from 0, so that leaving the sound alone and restarting it give
    // different readings. The tolerance of 0.03 s below is one and a half frames.
    Seconds(0.5);
    ASSERT_TRUE(Src("Swipe").IsPlaying());
    Sound("Swipe").Play(false);
    EXPECT_NEAR(Src("Swipe").Time(), 0.5, 0.03) << "Play(false) leaves it alone";
    AudioManager::_CI->PlayDelayed("Swipe", 0);
    // Exactly 0 can be expected because no frame runs between the call and the check.
    EXPECT_EQ(Src("Swipe").Time(), 0) << "a delayed play of 0 restarts from the beginning";
    Seconds(0.2);
    Sound("Swipe").Play(true);
    EXPECT_EQ(Src("Swipe").Time(), 0);
}

TEST_F(SoundRegistry, PitchIsDrawnFromTheRangeAtEveryFullPlayBothEndsIncluded) {
    MakeRegistry({Record("Fixed", SoundsGroup::ShortSFX, "Click", 0.5f, 1, 1),
                  Record("Varied", SoundsGroup::ShortSFX, "Click", 0.5f, 0.9f, 1.1f)});
    // A set keeps only distinct values: more than 30 out of 40 draws rules out a pitch that is
    // drawn once and reused, or picked from a few fixed steps.
    std::set<float> drawn;
    for (int i = 0; i < 40; ++i) {
        Sound("Fixed").Play();
        Sound("Varied").Play();
        EXPECT_EQ(Src("Fixed").Pitch, 1.0f);
        const float p = Src("Varied").Pitch;
        EXPECT_GE(p, 0.9f);
        EXPECT_LE(p, 1.1f);
        drawn.insert(p);
    }
    EXPECT_GT(drawn.size(), 30u);
    // The pitches passed here replace the record's own range for this play; 1.3 lies outside 0.9
    // to 1.1, so it cannot have come from the record.
    Sound("Varied").Play(true, 1.3f, 1.3f);
    EXPECT_FLOAT_EQ(Src("Varied").Pitch, 1.3f) << "equal ends give that pitch";
}

TEST_F(SoundRegistry, AFadeInClimbsFromAlmostNothingAndEndsExactlyAtTheRestingVolume) {
    MakeRegistry({Record("M", SoundsGroup::LevelPlayingLongDefault, "LongFields", 0.6f)});
    engine::Time::SetTimeScale(0);  // fades run on real time
    engine_.Frame();                // so that the frame has a delta when the fade starts
    AudioManager::_CI->PlayDelayed("M", 3);
    EXPECT_TRUE(Src("M").IsPlaying());
    // The climb is 0.6 / 3 = 0.2 a second from a floor of 0.01, and the first step is taken within
    // the call: 0.01 + 0.2 * 0.02 = 0.014.
    EXPECT_NEAR(Src("M").Volume, 0.01f + 0.2f * audiotest::kFrame, 1e-4);
    Seconds(1.0);
    // One second later the fade has had 1.02 s in all, which gives 0.01 + 0.204 = 0.214.
    EXPECT_NEAR(Src("M").Volume, 0.01f + 0.2f * (1.0 + audiotest::kFrame), 1e-3);
    // 3.1 s in total, past the end of the 3 s fade; the volume must then be the record's 0.6
    // itself and not a last step beside it.
    Seconds(2.1);
    EXPECT_FLOAT_EQ(Src("M").Volume, 0.6f);
}

TEST_F(SoundRegistry, StopAllFadesEverythingOrStopsOnlyTheEffectsAndRestoresVolumes) {
    MakeRegistry({Record("Fx", SoundsGroup::ShortSFX, "Explosion", 0.8f),
                  Record("Music", SoundsGroup::LevelPlayingLow, "LowDrift", 0.5f),
                  Record("Silent", SoundsGroup::Other, "Click", 0.4f)});
    Sound("Fx").Play(true, true);  // looped, so it outlasts the fade
    Sound("Music").Play();
    AudioManager::_CI->StopAll(5, false);
    Seconds(2.5);
    // Halfway through the 5 s fade each sound is at half of its own volume, 0.5 to 0.25 and 0.8 to
    // 0.4, so the rate depends on the sound.
    EXPECT_NEAR(Src("Music").Volume, 0.25f, 0.02f);
    EXPECT_NEAR(Src("Fx").Volume, 0.4f, 0.03f);
    EXPECT_FALSE(Src("Silent").IsPlaying());
    Seconds(2.6);
    for (const char* n : {"Fx", "Music", "Silent"}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(Src(n).IsPlaying());
        // A finished fade must put the resting volume back, or the next plain play would start
        // silent.
        EXPECT_FLOAT_EQ(Src(n).Volume, Sound(n).R_volume);
    }
    Sound("Fx").Play(true, true);
    Sound("Music").Play();
    // The second argument limits the stop to effects, which is why the looped Fx goes quiet and
    // the music plays on.
    AudioManager::_CI->StopAll(0.15f, true);
    EXPECT_FALSE(Src("Fx").IsPlaying()) << "0.15 stops at once";
    EXPECT_TRUE(Src("Music").IsPlaying()) << "music is no effect";
    AudioManager::_CI->StopDelayed("Silent", 2);  // a silent sound: nothing to fade
    Seconds(0.1);
    EXPECT_FALSE(Src("Silent").IsPlaying());
    // Still the resting 0.4 after several frames: a fade asked of a silent sound must not lower
    // its volume.
    EXPECT_FLOAT_EQ(Src("Silent").Volume, 0.4f);
}

TEST_F(SoundRegistry, TheGameStateServicesInterfaceSoundsArePlayedByName) {
    MakeRegistry(
        {Record("Swipe", SoundsGroup::ShortSFX, "Swipe"), Record("Error", SoundsGroup::ShortSFX, "Error")});
    game::STS sts;  // its sounds need no scene object
    sts.Sound(game::STS::SoundEffs::TurnThePage);
    EXPECT_TRUE(Src("Swipe").IsPlaying());
    EXPECT_FALSE(Src("Error").IsPlaying());
    sts.Sound(game::STS::SoundEffs::LoadLevelError);
    EXPECT_TRUE(Src("Error").IsPlaying());
    // Stopped first, so that its silence after the next request shows that BuyBtnError does not
    // use the page sound. Error is still left from the step before and would prove nothing here.
    Sound("Swipe").Stop();
    sts.Sound(game::STS::SoundEffs::BuyBtnError);
    EXPECT_FALSE(Src("Swipe").IsPlaying());
}

}  // namespace
