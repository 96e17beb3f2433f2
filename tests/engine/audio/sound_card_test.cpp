// The SDL_mixer sound card: without a usable device the system stays on the null device with
// one line in the log; with SDL's silent "dummy" device the real mixer runs (its own thread,
// streamed music and decoded effects) while the game plays, and mixes sound, not silence.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/sdl/sdl_audio.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "tests/support/log_capture.hpp"

namespace {

// Sets SDL's audio driver for one test and puts the old setting back.
class AudioDriver {
  public:
    explicit AudioDriver(const char* name) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        if (old_.empty())
            unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", old_.c_str(), 1);
    }

  private:
    std::string old_;
};

TEST(SoundCard, NoUsableDeviceLeavesTheNullDeviceWithOneLogLine) {
    const AudioDriver driver("no-such-driver");
    engine::Engine engine;
    testsupport::LogCapture log;
    EXPECT_FALSE(engine::audio::sdl::OpenSoundCard(engine));
    EXPECT_EQ(log.Entries().size(), 1u) << log.All();
    EXPECT_TRUE(log.Contains("playing on the null device")) << log.All();
    EXPECT_EQ(engine::audio::AudioSystem::Of(engine).Device().Name(), "null");
    EXPECT_EQ(engine::audio::sdl::Report(engine).frames_mixed, 0);
}

TEST(SoundCard, TheMixerPlaysMusicAndEffectsOnARealDevice) {
    const AudioDriver driver("dummy");
    engine::Engine engine(std::make_unique<engine::FixedClock>(1.0 / 45.0));
    auto& audio = engine::audio::AudioSystem::Of(engine);
    audio.SetContentDir(LODESTONE_TEST_CONTENT_DIR);
    if (!engine::audio::sdl::OpenSoundCard(engine)) GTEST_SKIP() << "SDL has no dummy audio driver here";
    EXPECT_EQ(audio.Device().Name(), "SDL_mixer");
    auto& music = engine::GameObject::Create("Music").AddComponent<engine::audio::AudioSource>();
    music.Clip.path = "audio/LongFields.ogg";
    music.Loop = true;
    auto& click = engine::GameObject::Create("Click").AddComponent<engine::audio::AudioSource>();
    click.Clip.path = "audio/Click.ogg";
    click.Pitch = 1.5f;
    music.Play();
    click.Play();
    for (int i = 0; i < 20; ++i) {
        music.Volume = 1.0f - 0.04f * static_cast<float>(i);
        engine.Frame();
    }
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_FALSE(click.IsPlaying()) << "the effect ran out on the system's clock";
    // The mixer's thread hears the music: a buffer with sound in it comes within a few seconds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (engine::audio::sdl::Report(engine).loudest <= 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto report = engine::audio::sdl::Report(engine);
    EXPECT_EQ(report.voices_started, 2);
    EXPECT_GT(report.loudest, 0.0f);
    music.Stop();
    click.Play();
    engine.Frame();
}

}  // namespace
