// A program that links the game's libraries the ordinary way (no whole-archive linking, and no
// object file of its own that declares types) and calls game::RegisterGameTypes() knows every
// component type and enumeration the game has, and reads every shipped scene. Its own program,
// because the test program registers its probes too.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/platform/files.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/sceneio/project_settings.hpp"
#include "engine/sceneio/scene_file.hpp"
#include "game/register_types.hpp"

namespace {

namespace fs = std::filesystem;

std::size_t g_types_before_main = 0;
std::size_t g_enums_before_main = 0;

// A new component type or named enumeration goes into its folder's list and into this one.
const std::vector<std::string> kTypes = {
    "BallTrigger",      "BoxCollider2D",
    "BoxCollider3D",    "BtnActives",
    "Button",           "Camera",
    "CircleCollider2D", "Collider2D",
    "Collider3D",       "Component",
    "DemoBlinker",      "DemoSpinner",
    "DemoTicker",       "EdgeCollider2D",
    "FixedJoint2D",     "GameObject",
    "Joint2D",          "Label",
    "LevelControl",     "LevelProperties",
    "LineRenderer",     "MyContTime",
    "MyNetwork",        "ObstacleDetector",
    "ParticleSystem",   "PolygonCollider2D",
    "Renderer",         "Rigidbody2D",
    "RollTheBall",      "STS",
    "SphereCollider3D", "SpringJoint2D",
    "SpriteRenderer",   "StaticValues",
    "TweenColor",       "TweenRotation",
    "UICamera",         "UISprite",
    "UiManager",        "UiMsgResult",
    "WidgetCollider",
};
const std::vector<std::string> kEnums = {
    "BtnActivesAbilities",
    "MyContTime.UpdateTime",
    "MyContTime.UpdateType",
    "MyMath.EaseType",
    "RollTheBall.DieMethod",
    "STS.SoundEffs",
    "StaticValues.BallSpeedMode",
    "engine.SpriteShape",
    "engine.physics.RigidbodyType2D",
    "engine.ui.TextAlignment",
    "engine.ui.TweenStyle",
};

std::vector<std::string> TypeNames() {
    std::vector<std::string> names;
    for (const engine::TypeInfo* t : engine::TypeRegistry::All()) names.push_back(t->Name());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> EnumNames() {
    std::vector<std::string> names;
    for (const engine::EnumInfo* e : engine::NamedEnums()) names.push_back(e->Name());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PlainLink, NothingRegistersItselfBeforeTheProgramAsks) {
    EXPECT_EQ(g_types_before_main, 0u);
    EXPECT_EQ(g_enums_before_main, 0u);
}

TEST(PlainLink, TheGameRegistersEveryTypeAndEnumerationOnce) {
    game::RegisterGameTypes();
    EXPECT_EQ(TypeNames(), kTypes);
    EXPECT_EQ(EnumNames(), kEnums);

    // Calling the lists again, in any order, adds nothing and refuses nothing.
    engine::RegisterEngineTypes();
    game::RegisterBallTypes();
    game::RegisterRollTheBallTypes();
    game::RegisterGameTypes();
    EXPECT_EQ(engine::TypeRegistry::All().size(), kTypes.size());
    EXPECT_EQ(engine::NamedEnums().size(), kEnums.size());
}

TEST(PlainLink, EveryShippedSceneNamesKnownTypesAndReads) {
    game::RegisterGameTypes();
    engine::Engine engine;
    const fs::path content = LODESTONE_TEST_CONTENT_DIR;
    std::string error;
    ASSERT_TRUE(engine::LoadProjectSettings(content / "project.json", &error)) << error;

    // Component types, and the components that action lists name.
    const std::regex named(R"re("(type|component)"\s*:\s*"([^"]+)")re");
    std::set<std::string> used;
    int scenes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(content / "scenes")) {
        if (entry.path().extension() != ".json") continue;
        ++scenes;
        const engine::TextResult read = engine::ReadAllText(entry.path());
        ASSERT_TRUE(read) << read.error;
        const std::string& text = read.value;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), named); it != std::sregex_iterator();
             ++it) {
            const std::string name = (*it)[2];
            used.insert(name);
            EXPECT_NE(engine::TypeRegistry::Find(name), nullptr)
                << entry.path().filename() << " names " << name;
        }
        engine::SceneContents contents;
        EXPECT_TRUE(engine::ReadSceneFile(entry.path(), contents, &error)) << error;
        EXPECT_FALSE(contents.roots.empty() && contents.templates.empty()) << entry.path();
    }
    EXPECT_GE(scenes, 4);
    EXPECT_TRUE(used.contains("RollTheBall") && used.contains("Label")) << "the scan found too little";
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything of the game has run: only static initialisers could have registered types.
    g_types_before_main = engine::TypeRegistry::All().size();
    g_enums_before_main = engine::NamedEnums().size();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
