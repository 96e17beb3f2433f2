// The shipped levels read from their files, and a ball controller that lacks a reference it
// needs refused when its scene is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/platform/files.hpp"
#include "engine/sceneio/project_settings.hpp"
#include "engine/sceneio/scene_file.hpp"
#include "game/ball/roll_the_ball.hpp"

namespace {

namespace fs = std::filesystem;

// Where the levels' parts are.
fs::path ShippedScenes() {
    return fs::path(LODESTONE_TEST_CONTENT_DIR) / "scenes";
}

std::string LevelText(const char* scene) {
    return engine::ReadAllText(fs::path(LODESTONE_TEST_CONTENT_DIR) / "scenes" /
                               (std::string(scene) + ".json"))
        .value;
}

// An engine with the project's layers and tags, as the levels name them.
struct LevelEngine {
    // Must outlive the reading, since the layer and tag names are given to it.
    engine::Engine engine;
    LevelEngine() {
        std::string error;
        engine::ProjectSettings project;
        // A constructor can't use the fatal ASSERT forms, so a failed read is reported here and
        // the test goes on.
        EXPECT_TRUE(engine::ReadProjectSettingsFile(fs::path(LODESTONE_TEST_CONTENT_DIR) / "project.json",
                                                    project, &error))
            << error;
        engine.SetProjectSettings(project);
    }
};

// The level's text with `from` replaced by `to` (which must be there).
std::string Edited(std::string text, const std::string& from, const std::string& to) {
    // Replaces the first match only. If the level's wording or spacing changes, the failure names
    // the missing text instead of leaving a case to run on an unedited level.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(BallScene, TheShippedLevelsAreRead) {
    LevelEngine engine;
    for (const char* scene : {"Lvl1", "Lvl2"}) {
        engine::SceneContents contents;
        std::string error;
        EXPECT_TRUE(engine::ReadSceneText(LevelText(scene), scene, contents, &error, ShippedScenes()))
            << error;
    }
}

TEST(BallScene, AControllerMissingAReferenceIsRefusedWithTheReferenceNamed) {
    LevelEngine engine;
    const std::string lvl1 = LevelText("Lvl1");
    struct Case {
        std::string from, to, message;
    };
    // The edits match the file's text exactly, and removed keys take their trailing comma along so
    // that the rest still parses. Renaming the trail keeps its particle system but defeats the
    // lookup by name. The last case closes Left early and opens a sibling, NotLeft, which takes
    // over the remaining content, so Left ends up without a child.
    const Case cases[] = {
        {R"("ActualBall": "Level/Ball", )", "", "RollTheBall: ActualBall (the goal ball) is not set"},
        {R"("Goal": "Level/Goal",)", "", "RollTheBall: Goal is not set"},
        {R"("UpRestrict": "Level/Bounds/Up", )", "", "RollTheBall: UpRestrict (a bound marker) is not set"},
        {R"({"type": "Rigidbody2D", "GravityScale": 0, "LinearDrag": 4, "FreezeRotation": true, "Continuous": true},)",
         "", "RollTheBall: ActualBall \"Ball\" has no Rigidbody2D"},
        {R"({"name": "MovingParticle",)", R"({"name": "Trail",)",
         "RollTheBall: ActualBall \"Ball\" has no child \"MovingParticle\" with a ParticleSystem"},
        {R"({"name": "Left", "transform": {"position": [-0.45, -3.5]},)",
         R"({"name": "Left", "transform": {"position": [-0.45, -3.5]}}, {"name": "NotLeft",)",
         "RollTheBall: LeftRestrict \"Left\" has no child to show as its indicator"},
    };
    for (const Case& c : cases) {
        engine::SceneContents contents;
        std::string error;
        EXPECT_FALSE(
            engine::ReadSceneText(Edited(lvl1, c.from, c.to), "Lvl1.json", contents, &error, ShippedScenes()))
            << c.message;
        // The error must name the file, as passed to the reader, then the object holding the
        // controller, and then the reference at fault, so that a level's author can find the
        // place.
        EXPECT_NE(error.find("Lvl1.json: "), std::string::npos) << error;
        EXPECT_NE(error.find("Level/Magnet"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // Contents are new for each case, so anything found here was left by the refused read.
        EXPECT_TRUE(contents.roots.empty()) << "nothing half-read";
    }
}

}  // namespace
