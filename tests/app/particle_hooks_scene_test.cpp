// Particle happenings drive a scene's action lists, and the headless runner reports them: the
// scene tests/data/effects/scenes/ParticleHooks.json.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "app/headless.hpp"
#include "engine/core/engine.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/sceneio/scene_manager.hpp"

namespace particle_hooks_scene_test {

namespace fs = std::filesystem;

const fs::path kContent = fs::path(LODESTONE_TEST_DATA_DIR) / "effects";

TEST(ParticleHooksScene, HitsAndTriggerEntriesRunTheListsAndTheEndRunsItsOwn) {
    engine::Engine engine;
    engine::SceneManager& scenes = engine::SceneManager::Of(engine);
    scenes.SetContentDir(kContent);
    std::string error;
    ASSERT_TRUE(scenes.LoadSceneNow("ParticleHooks", &error)) << error;
    engine::GameObject* lamp = engine.Find("Lamp");
    engine::GameObject* marker = engine.Find("Marker");
    auto* counter = engine.Find("Counter")->GetComponent<engine::ParticleSystem>();
    ASSERT_TRUE(lamp && marker && counter);
    // The spray needs a third of a second to reach the gate and two thirds to reach the wall.
    for (int frame = 0; frame < 90 && !lamp->ActiveSelf(); ++frame) engine.Frame();
    EXPECT_TRUE(lamp->ActiveSelf()) << "entering the trigger lit the lamp";
    for (int frame = 0; frame < 90 && counter->ParticleCount == 0; ++frame) engine.Frame();
    ASSERT_GT(counter->ParticleCount, 0) << "a hit on the wall ran the list";
    engine.RunFrames(45);
    // A frame's hits on the wall are one event; twenty particles a second reach it.
    EXPECT_GE(counter->ParticleCount, 15);
    EXPECT_LE(counter->ParticleCount, 45);
    int splashes = 0;
    for (const auto& root : engine.Roots()) splashes += root->Name() == "Splash(Clone)";
    EXPECT_GT(splashes, 0) << "splashes made where the particles hit";
    EXPECT_TRUE(marker->ActiveSelf());
    engine.Find("Spray")->SetActive(false);
    EXPECT_FALSE(marker->ActiveSelf()) << "the end ran its list";
}

TEST(ParticleHooksScene, TheHeadlessRunnerReportsTheHappenings) {
    app::HeadlessOptions o;
    o.content_dir = kContent;
    o.scene = "ParticleHooks";
    o.frames = 135;
    std::ostringstream out, err;
    ASSERT_EQ(app::RunHeadless(o, out, err), 0) << err.str();
    std::smatch m;
    const std::string text = out.str();
    ASSERT_TRUE(std::regex_search(
        text, m, std::regex(R"(particles: (\d+) died, (\d+) hit the world, (\d+) entered triggers)")))
        << text;
    EXPECT_GT(std::stoi(m[1]), 0);
    EXPECT_GT(std::stoi(m[2]), 20);
    EXPECT_GT(std::stoi(m[3]), 20);
}

}  // namespace particle_hooks_scene_test
