// The audio system on the null device: clips read from their files, sources that keep time and
// run out, loops, pitch, the mixer's snapshots, the master volume, bad files and the event log.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "tests/support/log_capture.hpp"

namespace {

namespace fs = std::filesystem;
using engine::audio::AudioSource;
using engine::audio::AudioSystem;

constexpr double kFrame = 1.0 / 50.0;

// A device that remembers what it was told, to see the gains the system hands on.
class RecordingDevice final : public engine::audio::AudioDevice {
  public:
    struct Voice {
        bool playing = false;
        float gain = 0;
        float pitch = 0;
        int starts = 0;
    };
    // Not owned. The map lives in the fixture, so a test can still read it after the device itself
    // has been handed to the audio system.
    std::map<std::uint32_t, Voice>* voices;
    explicit RecordingDevice(std::map<std::uint32_t, Voice>* v) : voices(v) {}
    std::string Name() const override { return "recording"; }
    void Start(std::uint32_t id, const engine::audio::ClipPtr&, bool, float gain, float pitch) override {
        Voice& v = (*voices)[id];
        // The right side is built before the assignment, so the old start count is read first and
        // carried on while the other fields are overwritten.
        v = {true, gain, pitch, v.starts + 1};
    }
    void Stop(std::uint32_t id) override { (*voices)[id].playing = false; }
    void Update(std::uint32_t id, float gain, float pitch, bool) override {
        (*voices)[id].gain = gain;
        (*voices)[id].pitch = pitch;
    }
};

class AudioSystemTest : public ::testing::Test {
  protected:
    // The fixed clock advances the same step on each frame whatever the machine's speed, which
    // lets the tests expect exact times.
    AudioSystemTest() : engine_(std::make_unique<engine::FixedClock>(kFrame)) {
        AudioSystem::Of(engine_).SetContentDir(LODESTONE_TEST_CONTENT_DIR);
    }
    // Makes a new object on each call, even for a repeated name or clip, and leaves it unplayed so
    // that a test can set loop, pitch or volume first.
    AudioSource& Source(const std::string& clip, const std::string& name = "S") {
        auto& s = engine::GameObject::Create(name).AddComponent<AudioSource>();
        s.Clip.path = clip;
        return s;
    }
    // Runs frames until `done` or `limit` frames; returns the frames run.
    template <class F>
    int RunUntil(F done, int limit) {
        int n = 0;
        // The condition is tested before each frame, so one that already holds gives 0. A result
        // equal to `limit` may mean that it never came true.
        while (!done() && n < limit) {
            engine_.Frame();
            ++n;
        }
        return n;
    }

    // Before the engine: its device writes here until the engine is gone.
    std::map<std::uint32_t, RecordingDevice::Voice> voices_;
    engine::Engine engine_;
};

TEST_F(AudioSystemTest, ASourceStopsWhenItsClipHasRunOutAndALoopGoesOn) {
    AudioSource& once = Source("audio/Win.ogg", "Once");
    AudioSource& looped = Source("audio/Click.ogg", "Looped");
    looped.Loop = true;
    const double length = once.ClipLength();
    ASSERT_GT(length, 1.0);
    once.Play();
    looped.Play();
    EXPECT_TRUE(once.IsPlaying());
    const int frames = RunUntil([&] { return !once.IsPlaying(); }, 1000);
    // The end is only noticed on a frame, so the count may be off by up to one frame: a clip of
    // 1.23 s would be seen to end at frame 62, which is 1.24 s.
    EXPECT_NEAR(frames * kFrame, length, kFrame + 1e-6);
    EXPECT_TRUE(looped.IsPlaying());
    // A loop's time is its position within the clip, not the total time played.
    EXPECT_LT(looped.Time(), looped.ClipLength());
}

TEST_F(AudioSystemTest, PitchIsSpeedAndThePausedGameDoesNotStopTime) {
    AudioSource& fast = Source("audio/Win.ogg", "Fast");
    AudioSource& plain = Source("audio/Win.ogg", "Plain");
    fast.Pitch = 2;
    fast.Play();
    plain.Play();
    // Scaled game time now stands still, yet the sources must go on: 10 frames move the plain one
    // by 0.2 s and the one at pitch 2 by 0.4 s.
    engine::Time::SetTimeScale(0);
    engine_.RunFrames(10);
    EXPECT_NEAR(plain.Time(), 10 * kFrame, 1e-6);
    EXPECT_NEAR(fast.Time(), 20 * kFrame, 1e-6);
    fast.Stop();
    EXPECT_FALSE(fast.IsPlaying());
    EXPECT_EQ(fast.Time(), 0);
}

TEST_F(AudioSystemTest, BadFilesAreLoggedOnceAndStaySilent) {
    // The process id keeps test processes running at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("lodestone_audio_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "empty.ogg").close();
    // The temporary stream is destroyed at the end of this statement, which writes the text out
    // before any source reads the file.
    std::ofstream(dir / "junk.ogg") << "this is not a sound file at all";
    struct Case {
        const char* what;
        fs::path file;
        const char* reason;
    };
    const Case cases[] = {{"missing", dir / "none.ogg", "no such file"},
                          {"empty", dir / "empty.ogg", "empty"},
                          {"undecodable", dir / "junk.ogg", "not an Ogg Vorbis file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::LogCapture log;
        AudioSource& a = Source(c.file.string());
        // A second source on the same path: both are played, but the error must be logged once for
        // the file, not once for each source.
        AudioSource& b = Source(c.file.string());
        a.Play();
        b.Play();
        engine_.Frame();
        EXPECT_FALSE(a.IsPlaying());
        EXPECT_EQ(a.ClipLength(), 0);
        EXPECT_EQ(log.Messages(engine::LogKind::Error).size(), 1u) << log.All();
        EXPECT_TRUE(log.Contains(c.reason)) << log.All();
    }
    fs::remove_all(dir);
}

TEST_F(AudioSystemTest, GainIsVolumeTimesGroupTimesMasterAndSnapshotsMoveOnRealTime) {
    std::map<std::uint32_t, RecordingDevice::Voice>& voices = voices_;
    AudioSystem& system = AudioSystem::Of(engine_);
    // Put in place before the first Play, so that the start of the voice is recorded too.
    system.SetDevice(std::make_unique<RecordingDevice>(&voices));
    AudioSource& music = Source("audio/MrTH.ogg", "Music");
    music.Mixer.name = "Music";
    music.Volume = 0.8f;
    music.Play();
    engine_.Frame();
    // Group and master volume are still 1 here, so the gain is the source's own volume.
    EXPECT_FLOAT_EQ(voices[music.Id()].gain, 0.8f);

    EXPECT_FALSE(system.Mixer().TransitionTo("NoSuchSnapshot", 1));
    ASSERT_TRUE(system.Mixer().TransitionTo("Paused", 1.0f));  // music 1 → 0.35 over 1 s
    engine::Time::SetTimeScale(0);
    engine_.RunFrames(25);
    // 25 frames are 0.5 s, half of the transition, so the group stands at 1 - 0.325 = 0.675
    // although the time scale is 0.
    EXPECT_NEAR(system.Mixer().GroupVolume("Music"), 1 - 0.65 * 0.5, 1e-4);
    // 55 frames in all are 1.1 s, past the end of the transition. The volume must rest on the
    // target and not run beyond it.
    engine_.RunFrames(30);
    EXPECT_FLOAT_EQ(system.Mixer().GroupVolume("Music"), 0.35f);
    EXPECT_FALSE(system.Mixer().InTransition());
    system.SetMasterVolume(0.5f);
    engine_.Frame();
    // All three factors at once: 0.8 * 0.35 * 0.5 = 0.14.
    EXPECT_NEAR(voices[music.Id()].gain, 0.8f * 0.35f * 0.5f, 1e-5);
    system.SetMasterVolume(0);
    engine_.Frame();
    EXPECT_EQ(voices[music.Id()].gain, 0);
    EXPECT_TRUE(music.IsPlaying()) << "the master volume silences; it does not stop";
}

TEST_F(AudioSystemTest, TheEventLogSaysWhatWasHeard) {
    const fs::path file =
        fs::temp_directory_path() / ("lodestone_sounds_" + std::to_string(::getpid()) + ".jsonl");
    AudioSystem& system = AudioSystem::Of(engine_);
    ASSERT_TRUE(system.OpenEventLog(file));
    // The quote in the name checks that the log escapes it, since a bare one would break the JSON
    // line.
    AudioSource& click = Source("audio/Click.ogg", "Click\"1");
    AudioSource& win = Source("audio/Win.ogg", "Win");
    click.Play();
    win.Play();
    // The click must run out by itself before the other source is stopped by hand, because the log
    // tells "end" from "stop" and the lines are checked in order.
    RunUntil([&] { return !click.IsPlaying(); }, 100);
    win.Stop();
    system.SetMasterVolume(0);
    // An empty path ends the logging to this file, so its lines can be read back below.
    ASSERT_TRUE(system.OpenEventLog({}));
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 5u);
    // In a raw string the backslash is an ordinary character, so this looks for the escaped quote
    // as it stands in the file.
    EXPECT_NE(lines[0].find(R"("event":"play","sound":"Click\"1","clip":"audio/Click.ogg")"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find(R"("event":"play","sound":"Win")"), std::string::npos);
    EXPECT_NE(lines[2].find(R"("event":"end","sound":"Click\"1")"), std::string::npos);
    EXPECT_NE(lines[3].find(R"("event":"stop","sound":"Win")"), std::string::npos);
    EXPECT_NE(lines[4].find(R"("event":"master","volume":0.000)"), std::string::npos);
    fs::remove(file);
}

TEST(AudioClipTest, LongClipsStreamAndShortOnesDecodeWhole) {
    const fs::path content(LODESTONE_TEST_CONTENT_DIR);
    std::string error;
    const auto music =
        engine::audio::AudioClip::Load("audio/LongFields.ogg", content / "audio/LongFields.ogg", &error);
    const auto click = engine::audio::AudioClip::Load("audio/Click.ogg", content / "audio/Click.ogg", &error);
    ASSERT_TRUE(music && click) << error;
    EXPECT_TRUE(music->Streamed());
    EXPECT_TRUE(music->Samples().empty()) << "music is never decoded whole";
    EXPECT_FALSE(click->Streamed());
    // A clip decoded whole holds one sample for each frame.
    EXPECT_EQ(static_cast<std::int64_t>(click->Samples().size()), click->Frames());
    engine::audio::ClipStream stream(*music);
    ASSERT_TRUE(stream.Ok());
    std::vector<float> buf(4096);
    std::int64_t total = 0;
    // A read may return less than was asked for, so the counts are summed until one gives nothing.
    // The sum must equal the length the clip reports.
    for (int got; (got = stream.Read(buf.data(), 4096)) > 0;) total += got;
    EXPECT_EQ(total, music->Frames());
    // The stream has been read to its end, so a full read of 16 is only possible if rewinding
    // really starts it again.
    stream.Rewind();
    EXPECT_EQ(stream.Read(buf.data(), 16), 16);
}

}  // namespace
