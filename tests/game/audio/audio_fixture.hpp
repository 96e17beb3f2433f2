#pragma once
// A world with the game's sound registry (the shipped Sounds part, or records given by the
// test) on the null device, stepped on a fixed clock of 50 frames a second.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/sceneio/scene_file.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "game/audio/audio_manager.hpp"

namespace audiotest {

inline constexpr double kFrame = 1.0 / 50.0;

inline game::MySounds Record(std::string name, game::SoundsGroup group, std::string clip, float volume = 0.5f,
                             float p1 = 1, float p2 = 1) {
    game::MySounds s;
    s.name = std::move(name);
    s.Group = group;
    s.Clip.path = "audio/" + clip + ".ogg";
    s.Volume = volume;
    s.PitchRandom1 = p1;
    s.PitchRandom2 = p2;
    return s;
}

class AudioWorld : public ::testing::Test {
  protected:
    AudioWorld() : engine_(std::make_unique<engine::FixedClock>(kFrame)) {
        engine::SceneManager::Of(engine_).SetContentDir(LODESTONE_TEST_CONTENT_DIR);
    }

    // The shipped registry, as the main menu carries it.
    game::AudioManager& LoadShippedSounds() {
        engine::SceneContents contents;
        std::string error;
        const auto file = std::filesystem::path(LODESTONE_TEST_CONTENT_DIR) / "scenes/parts/Sounds.json";
        EXPECT_TRUE(engine::ReadSceneFile(file, contents, &error)) << error;
        engine::GameObject& root = engine_.AdoptRoot(std::move(contents.roots.at(0)));
        return *root.GetComponent<game::AudioManager>();
    }

    // A registry of the given records.
    game::AudioManager& MakeRegistry(std::vector<game::MySounds> records,
                                     const std::string& name = "Sounds") {
        auto detached = engine::GameObject::CreateDetached(name);
        auto& m = detached->AddComponent<game::AudioManager>();
        m.ListMySounds = std::move(records);
        engine_.AdoptRoot(std::move(detached));
        return m;
    }

    game::MySounds& Sound(const std::string& name) {
        game::MySounds* s = game::AudioManager::_CI->GetSoundByName(name);
        EXPECT_NE(s, nullptr) << name;
        return *s;
    }
    engine::audio::AudioSource& Src(const std::string& name) { return *Sound(name).SoundSource.Get(); }

    void Seconds(double s) { engine_.RunFrames(static_cast<std::int64_t>(s / kFrame + 0.5)); }

    engine::Engine engine_;
};

}  // namespace audiotest
