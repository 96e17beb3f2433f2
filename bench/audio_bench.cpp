// Sound on the null device: what the shipped sound registry and a running level music add to a
// frame (against the same frame without them), a frame in the middle of a level-music
// cross-fade, and the time from a play request to the source playing.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/sceneio/scene_file.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/audio/audio_player.hpp"
#include "game/timing/my_cont_time.hpp"

namespace {

namespace fs = std::filesystem;

// A world with the shipped registry and a level-music owner whose first track is playing.
struct SoundWorld {
    engine::Engine engine;
    game::AudioManager* registry = nullptr;

    explicit SoundWorld(bool with_sound) {
        const fs::path content = LODESTONE_BENCH_CONTENT_DIR;
        engine::SceneManager::Of(engine).SetContentDir(content);
        engine::audio::AudioSystem::Of(engine);
        // Every level runs the tick dispatcher anyway; the level music only adds a subscriber.
        game::MyContTime::InitializeMe();
        if (!with_sound) return;
        engine::SceneContents contents;
        std::string error;
        if (!engine::ReadSceneFile(content / "scenes/parts/Sounds.json", contents, &error))
            throw std::runtime_error(error);
        registry = engine.AdoptRoot(std::move(contents.roots.at(0))).GetComponent<game::AudioManager>();
        auto owner = engine::GameObject::CreateDetached("LevelMusic");
        owner->AddComponent<game::AudioPlayer>().LevelPlaying = true;
        engine.AdoptRoot(std::move(owner));
        engine.RunFrames(200);  // the first track faded in; effects around it
        registry->PlayDelayed("Grab", 0);
        registry->PlayDelayed("Star", 0);
    }
};

void BM_SoundFrame(benchmark::State& state) {
    SoundWorld world(state.range(0) != 0);
    for (auto _ : state) world.engine.Frame();
    state.SetLabel(state.range(0) ? "registry + level music" : "bare frame with the tick dispatcher");
}
BENCHMARK(BM_SoundFrame)->Arg(0)->Arg(1);

// The audio system's own share of a frame, alone: the music track and two effects playing, two
// fades ramping (the music never runs out: it loops here).
void BM_AudioSystemStep(benchmark::State& state) {
    SoundWorld world(true);
    game::MySounds* track = game::AudioPlayer::CurrentMySound();
    if (!track) throw std::runtime_error("no level music");
    track->SoundSource->Loop = true;
    for (const char* fx : {"Grab", "Star"}) {
        game::MySounds* s = world.registry->GetSoundByName(fx);
        s->SoundSource->Loop = true;
        s->Play(true, true);
    }
    world.registry->StopDelayed("Grab", 1e9f);
    world.registry->PlayDelayed("Star", 1e9f);
    world.engine.Frame();
    auto& audio = engine::audio::AudioSystem::Of(world.engine);
    for (auto _ : state) audio.Animate();
    state.counters["playing"] = audio.PlayingCount();
}
BENCHMARK(BM_AudioSystemStep);

// Every frame measured is inside a 2.5 s cross-fade: the old track fading out, the new one in.
void BM_MusicCrossFadeFrame(benchmark::State& state) {
    SoundWorld world(true);
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 100 == 0) game::AudioPlayer::LevelPlayingMethod(2.5f);
        world.engine.Frame();
    }
}
BENCHMARK(BM_MusicCrossFadeFrame);

// A play by name until the source reads as playing (on the null device it does when the call
// returns; the device hears it at the end of the frame).
void BM_PlayRequestToPlaying(benchmark::State& state) {
    SoundWorld world(true);
    const engine::audio::AudioSource* swipe = world.registry->GetSoundByName("Swipe")->SoundSource.Get();
    for (auto _ : state) {
        world.registry->PlayDelayed("Swipe", 0);
        benchmark::DoNotOptimize(swipe->IsPlaying());
    }
}
BENCHMARK(BM_PlayRequestToPlaying);

}  // namespace
