// Every shipped level stands on the level shell: it includes parts/LevelShell, has the objects
// the end-of-level screen, the hint panel and the buttons are found by (hidden where they
// wait), and writes back as the include entry, reading back the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/layers.hpp"
#include "engine/sceneio/project_settings.hpp"
#include "engine/sceneio/scene_file.hpp"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;

const fs::path kShellScenes = fs::path(LODESTONE_TEST_CONTENT_DIR) / "scenes";

// Builds the parameter list for the suite below, one test per name. stem() drops just the last
// extension, so "Lvl4.5.json" gives "Lvl4.5", and the test adds ".json" again to open the file.
std::vector<std::string> ShippedLevelNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kShellScenes))
        if (const std::string stem = entry.path().stem().string(); entry.path().extension() == ".json" &&
                                                                   stem.starts_with("Lvl") &&
                                                                   stem != "Lvl0")  // Lvl0: the menu
            names.push_back(stem);
    // directory_iterator gives entries in no specified order; sorting keeps the order of the tests
    // the same on every machine.
    std::sort(names.begin(), names.end());
    return names;
}

// The object at a path from the roots ("EndGame/EndVictory/Stars").
GameObject* AtPath(const engine::SceneContents& s, std::string_view path) {
    // With no slash, find gives npos and substr(0, npos) is the whole path, so "HintPanel" is
    // looked up among the roots alone. "EndGame/EndVictory/Stars" splits into the root "EndGame"
    // and "EndVictory/Stars" for FindChild. The first root with a matching name decides, and the
    // pointer returned belongs to the scene contents.
    const std::size_t slash = path.find('/');
    const std::string_view root = path.substr(0, slash);
    for (const auto& g : s.roots)
        if (g->Name() == root)
            return slash == std::string_view::npos ? g.get() : g->FindChild(path.substr(slash + 1));
    return nullptr;
}

// Hands the writer bare object lists without the include records, so the text covers the objects
// the shell brought in. The overload that takes the whole SceneContents is the one expected to
// fold them back into an include entry.
std::string FullText(const engine::SceneContents& s) {
    std::vector<const GameObject*> roots, templates;
    for (const auto& g : s.roots) roots.push_back(g.get());
    for (const auto& g : s.templates) templates.push_back(g.get());
    return engine::WriteSceneText(roots, templates);
}

// The parameter is a level's file stem. The engine is a member, so it is built before SetUp and
// outlives the scene contents held by the test body.
class LevelShell : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        engine::ProjectSettings project;
        std::string error;
        // A fatal failure here makes gtest skip the test body, so no level is read without the
        // project settings.
        ASSERT_TRUE(engine::ReadProjectSettingsFile(fs::path(LODESTONE_TEST_CONTENT_DIR) / "project.json",
                                                    project, &error))
            << error;
        engine.SetProjectSettings(std::move(project));
    }
    engine::Engine engine;
};

TEST_P(LevelShell, TheLevelIncludesTheShellAndWritesBackAsTheInclude) {
    engine::SceneContents level;
    std::string error;
    ASSERT_TRUE(engine::ReadSceneFile(kShellScenes / (GetParam() + ".json"), level, &error)) << error;
    // Fatal, because the next line indexes the first include.
    ASSERT_EQ(level.includes.size(), 1u);
    EXPECT_EQ(level.includes[0].part, "parts/LevelShell");

    struct Expect {
        const char* path;
        bool active;
    };
    // The flags are each object's own, not the effective state: "EndGame/EndVictory" is off while
    // its "BtnNextLevel" is on, so showing the panel is enough to show the button.
    for (const Expect& e : std::vector<Expect>{{"GameServices", true},
                                               {"MainCamera", true},
                                               {"Abilities/BtnX0", true},
                                               {"Abilities/BtnX2", true},
                                               {"Abilities/BtnaPassWall", true},
                                               {"Abilities/BtnBang", true},
                                               {"Interface/ResetBtn", true},
                                               {"Interface/BtnMainMenu", true},
                                               {"Interface/BtnShowHint", true},
                                               {"HintPanel", false},
                                               {"HintPanel/TotalHintCount", true},
                                               {"HintPanel/AvailabeHintCount", true},
                                               {"HintPanel/BtnUnlockAnotherHint", true},
                                               {"HintPanel/BtnShowHintSolution", true},
                                               {"EndGame", true},
                                               {"EndGame/EndVictory", false},
                                               {"EndGame/EndVictory/Stars/Star1", false},
                                               {"EndGame/EndVictory/Stars/Star2", false},
                                               {"EndGame/EndVictory/Stars/Star3", false},
                                               {"EndGame/EndVictory/BtnNextLevel", true},
                                               {"EndGame/EndVictory/ResetBtn", true},
                                               {"EndGame/EndVictory/BtnMainMenu", true}}) {
        const GameObject* g = AtPath(level, e.path);
        ASSERT_NE(g, nullptr) << e.path;
        EXPECT_EQ(g->ActiveSelf(), e.active) << e.path;
    }

    const std::string written = engine::WriteSceneText(level);
    EXPECT_NE(written.find(R"("include": "parts/LevelShell")"), std::string::npos);
    // The table above has already found this button in the loaded level, so its absence from the
    // text means the shell's objects were not expanded.
    EXPECT_EQ(written.find("\"BtnNextLevel\""), std::string::npos) << "the shell written out in full";
    engine::SceneContents again;
    // The text comes from memory, so the scenes folder is passed along with a made-up file name.
    ASSERT_TRUE(engine::ReadSceneText(written, "written.json", again, &error, kShellScenes)) << error;
    // Both sides go through the same writer, so a difference lies in the objects and not in the
    // layout of the shipped file.
    EXPECT_EQ(FullText(again), FullText(level));
}

INSTANTIATE_TEST_SUITE_P(Shipped, LevelShell, ::testing::ValuesIn(ShippedLevelNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             // gtest allows only letters, digits and underscores in a parameter's
                             // name, so "Lvl4.5" becomes "Lvl4_5". The names must also stay
                             // distinct after the change.
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

}  // namespace
