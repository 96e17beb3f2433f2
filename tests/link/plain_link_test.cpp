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

// Every registered type and named enumeration of the engine and the game, by folder. A new one
// goes into its folder's list (register_types.hpp) and here.
const std::vector<std::vector<std::string>> kTypesByFolder = {
    // engine/reflect, engine/physics, engine/particles, engine/camera, engine/render, engine/ui
    {"Component", "GameObject"},
    {"Collider2D", "BoxCollider2D", "CircleCollider2D", "PolygonCollider2D", "EdgeCollider2D", "Rigidbody2D",
     "Joint2D", "FixedJoint2D", "SpringJoint2D", "Collider3D", "BoxCollider3D", "SphereCollider3D"},
    {"ParticleSystem"},
    {"Camera"},
    {"Renderer", "SpriteRenderer", "LineRenderer"},
    {"Label", "UISprite", "TweenColor", "TweenRotation", "UICamera", "WidgetCollider", "Button",
     "GridLayout"},
    {"TweenPath", "PathMover", "Animator"},
    // game/ads, game/ball, game/demo, game/elements, game/events, game/progress, game/screen,
    // game/timing, game/ui, game/adcontrol
    {"MyNetwork"},
    {"StaticValues", "LevelProperties", "RollTheBall", "BallTrigger", "ObstacleDetector", "BtnActives"},
    {"DemoSpinner", "DemoTicker", "DemoBlinker"},
    {"LaserTrap", "DeadTrap", "StarPickUp", "Teleporter", "ConveyBelt", "Instantiate_CP", "MagnetBox",
     "BigMagnet", "MagnetTrap", "AddSpring", "UvSpring"},
    {"ClassHint_CP", "HintManager"},
    {"EventRunner", "EventOperations", "SendMessageToGrandChildrens", "Disabler", "SetTag", "SetScaleTo1",
     "TimelineTools", "LookAtObject", "FollowTweenPath"},
    {"STS", "LevelControl"},
    {"ConstrainCamera", "ConstrainCameraAnchor"},
    {"MyContTime"},
    {"UiMsgResult", "UiManager"},
    // game/menu, game/shell
    {"MainMenu", "LevelGroups", "LevelBtns"},
    {"UiDoEvent", "UiEvent", "DisableRateUs"},
    // game/effects
    {"RotateParticle", "RotateParticleBySpeed", "UvLaser", "SetUv", "SetParticleLife", "MyLinePainterV2",
     "ElectricParticle", "OnParticlesDiesCollides", "ResetParticleOnEnable"},
    {"AdManager"},
    // engine/audio, game/audio
    {"AudioSource"},
    {"AudioManager", "AudioPlayer", "PlayAudioOnParticle", "MusicOnOff"},
};
const std::vector<std::vector<std::string>> kEnumsByFolder = {
    // engine/physics, engine/particles, engine/render, engine/ui, engine/tween; game/ball,
    // game/events, game/progress, game/screen, game/shared, game/timing, game/effects
    {"engine.physics.RigidbodyType2D"},
    {"ParticleSystem.Scaling", "ParticleSystem.Shape", "ParticleSystem.Space", "ParticleSystem.SpeedMode"},
    {"engine.SpriteShape"},
    {"engine.ui.TextAlignment", "engine.ui.TweenStyle"},
    {"engine.TweenEase", "engine.TweenLoop", "engine.Animator.UpdateMode", "engine.Animator.CullingMode"},
    {"StaticValues.BallSpeedMode", "BtnActivesAbilities", "RollTheBall.DieMethod"},
    {"EventOperations.EventsKind", "TimelineToolsObject.Action"},
    {"STS.SoundEffs"},
    {"ConstrainCamera.Constraint", "ConstrainCameraAnchor.AnchorType"},
    {"MyMath.EaseType"},
    {"MyContTime.UpdateTime", "MyContTime.UpdateType"},
    {"SetParticleLife.AttractMode", "MyLinePainterV2.LineAlignmentMine", "LineTextureMode",
     "MyVectors.RandomVectorMode"},
    // game/audio
    {"SoundsGroup", "AudioManager.Jobs", "AudioPlayer.LevelPlayingMode"},
};

std::vector<std::string> Sorted(const std::vector<std::vector<std::string>>& by_folder) {
    std::vector<std::string> all;
    for (const auto& folder : by_folder) all.insert(all.end(), folder.begin(), folder.end());
    std::sort(all.begin(), all.end());
    return all;
}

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
    const std::vector<std::string> types = Sorted(kTypesByFolder);
    const std::vector<std::string> enums = Sorted(kEnumsByFolder);
    EXPECT_EQ(TypeNames(), types);
    EXPECT_EQ(EnumNames(), enums);

    // Calling the lists again, in any order, adds nothing and refuses nothing.
    engine::RegisterEngineTypes();
    game::RegisterBallTypes();
    game::RegisterRollTheBallTypes();
    game::RegisterGameTypes();
    EXPECT_EQ(engine::TypeRegistry::All().size(), types.size());
    EXPECT_EQ(engine::NamedEnums().size(), enums.size());
}

TEST(PlainLink, EveryShippedSceneNamesKnownTypesAndReads) {
    game::RegisterGameTypes();
    engine::Engine engine;
    const fs::path content = LODESTONE_TEST_CONTENT_DIR;
    std::string error;
    engine::ProjectSettings project;
    ASSERT_TRUE(engine::ReadProjectSettingsFile(content / "project.json", project, &error)) << error;
    engine.SetProjectSettings(project);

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
