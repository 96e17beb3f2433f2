// Scene loads: carried out at the end of the frame, keeping what survives loads, refusing bad
// names, missing scenes and broken files without touching the running scene.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/reflect/instantiate.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/sceneio/project_settings.hpp"
#include "engine/sceneio/scene_file.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_types.hpp"

namespace {

using engine::GameObject;
using engine::Ref;

std::vector<std::string> g_log;
int g_level_fixed_steps = 0;  // physics steps the probe labelled "level" has seen

// Notes its lifecycle with its label and the scene that was active at the time.
class SceneManagerProbe : public engine::Component {
  public:
    std::string Label;
    int Count = 0;
    Ref<GameObject> Star;
    Ref<GameObject> Buddy;

    void Note(const char* what) {
        g_log.push_back(Label + ":" + what + ":" + engine::SceneManager::Current().ActiveSceneName());
    }
    void Awake() override { Note("Awake"); }
    void Update() override { Note("Update"); }
    void FixedUpdate() override {
        if (Label == "level") ++g_level_fixed_steps;
    }
    void OnDestroy() override { Note("OnDestroy"); }
};

void DeclareSceneManagerProbe(engine::TypeBuilder<SceneManagerProbe>& t) {
    t.Field("Label", &SceneManagerProbe::Label);
    t.Field("Count", &SceneManagerProbe::Count);
    t.Field("Star", &SceneManagerProbe::Star);
    t.Field("Buddy", &SceneManagerProbe::Buddy);
}

}  // namespace

void testsupport::RegisterSceneManagerTestTypes() {
    engine::RegisterComponent<SceneManagerProbe>("SceneManagerProbe", &DeclareSceneManagerProbe);
}

namespace {

const std::filesystem::path kDataDir = LODESTONE_TEST_DATA_DIR;

class SceneManager : public ::testing::Test {
  protected:
    void SetUp() override {
        g_log.clear();
        engine::Layers::ResetToDefaults();
        engine::Tags::ResetToDefaults();
        scenes.SetContentDir(kDataDir);
    }
    void TearDown() override {
        engine::Layers::ResetToDefaults();
        engine::Tags::ResetToDefaults();
    }
    std::vector<std::string> Take() { return std::exchange(g_log, {}); }
    std::vector<std::string> RootNames() const {
        std::vector<std::string> out;
        for (const auto& r : engine.Roots()) out.push_back(r->Name());
        return out;
    }

    engine::Engine engine;
    engine::SceneManager& scenes = engine::SceneManager::Of(engine);
    testsupport::LogCapture log;
};

using V = std::vector<std::string>;

TEST_F(SceneManager, LoadsAtTheEndOfTheFrameAndKeepsSurvivors) {
    scenes.SceneLoaded.Add(+[](const std::string& name) { g_log.push_back("loaded " + name); });
    ASSERT_TRUE(scenes.LoadSceneNow("SceneManagerFirst"));
    EXPECT_EQ(Take(), (V{"level:Awake:SceneManagerFirst", "ball:Awake:SceneManagerFirst",
                         "hud:Awake:SceneManagerFirst", "loaded SceneManagerFirst"}));
    auto& keeper = GameObject::Create("Keeper");
    engine::DontDestroyOnLoad(keeper);
    auto* hud = engine.Find("Hud")->GetComponent<SceneManagerProbe>();
    engine.Find("Hud")->SetParent(&keeper);  // goes along with the survivor

    ASSERT_TRUE(scenes.LoadScene("SceneManagerSecond"));
    EXPECT_TRUE(scenes.LoadPending());
    EXPECT_EQ(scenes.ActiveSceneName(), "SceneManagerFirst");
    engine.Frame();
    const V log_of_frame = Take();
    // The frame ran on the old scene; the load came after it.
    EXPECT_EQ(log_of_frame.front(), "level:Update:SceneManagerFirst");
    EXPECT_EQ(std::count(log_of_frame.begin(), log_of_frame.end(), "hud:OnDestroy:SceneManagerFirst"), 0);
    EXPECT_EQ(log_of_frame.back(), "loaded SceneManagerSecond");
    EXPECT_NE(std::find(log_of_frame.begin(), log_of_frame.end(), "level:OnDestroy:SceneManagerFirst"),
              log_of_frame.end());
    EXPECT_NE(std::find(log_of_frame.begin(), log_of_frame.end(), "menu:Awake:SceneManagerSecond"),
              log_of_frame.end());
    EXPECT_EQ(scenes.ActiveSceneName(), "SceneManagerSecond");
    EXPECT_EQ(RootNames(), (V{"Keeper", "Menu"}));
    EXPECT_EQ(keeper.FindChild("Hud")->GetComponent<SceneManagerProbe>(), hud);
    EXPECT_FALSE(scenes.LoadPending());
}

// However long the engine ran before, a scene gets the same physics steps frame by frame as it
// does in an engine just started: a level plays the same after another level as on its own.
TEST_F(SceneManager, ASceneStepsItsPhysicsFromItsFirstFrameAsInAFreshEngine) {
    const auto steps_per_frame = [this] {
        V steps;
        for (int frame = 0; frame < 20; ++frame) {
            g_level_fixed_steps = 0;
            engine.Frame();
            steps.push_back(std::to_string(g_level_fixed_steps));
        }
        return steps;
    };
    ASSERT_TRUE(scenes.LoadSceneNow("SceneManagerFirst"));
    const V fresh = steps_per_frame();
    // Four frames more leave part of a step over (4/45 s against steps of 0.02 s).
    for (int frame = 0; frame < 4; ++frame) engine.Frame();
    ASSERT_TRUE(scenes.LoadSceneNow("SceneManagerFirst"));
    EXPECT_EQ(steps_per_frame(), fresh);
}

TEST_F(SceneManager, RefusesBadNamesAndScenesNotInTheBuild) {
    ASSERT_TRUE(scenes.LoadSceneNow("SceneManagerFirst"));
    Take();
    for (const char* name :
         {"", ".", "..", "../scenes/SceneManagerFirst", "scenes/SceneManagerFirst", "a\\b", "x..y"}) {
        log.Clear();
        std::string error;
        EXPECT_FALSE(scenes.LoadScene(name)) << name;
        EXPECT_FALSE(scenes.LoadSceneNow(name, &error)) << name;
        EXPECT_EQ(error,
                  std::string("Scene name \"") + name + "\" refused: a scene name is a plain file name");
        // Once from the request; the caller that takes the message reports it itself.
        EXPECT_EQ(log.Messages(engine::LogKind::Error).size(), 1u) << name;
    }
    std::string error;
    EXPECT_FALSE(scenes.HasScene("Nowhere"));
    EXPECT_FALSE(scenes.LoadScene("Nowhere"));
    EXPECT_FALSE(scenes.LoadSceneNow("Nowhere", &error));
    EXPECT_EQ(error, "Scene \"Nowhere\" is not in the build");
    EXPECT_FALSE(scenes.LoadPending());
    engine.Frame();
    EXPECT_EQ(scenes.ActiveSceneName(), "SceneManagerFirst");
    EXPECT_EQ(RootNames(), (V{"Level", "Hud"}));
}

TEST_F(SceneManager, BrokenFileLeavesTheRunningSceneAsItWas) {
    ASSERT_TRUE(scenes.LoadSceneNow("SceneManagerFirst"));
    GameObject* level = engine.Find("Level");
    GameObject* star = scenes.Template("Star");
    const std::size_t objects = engine.ObjectCount();
    Take();
    int heard = 0;
    static int* s_heard = &heard;
    scenes.SceneLoaded.Add(+[](const std::string&) { ++*s_heard; });

    std::string error;
    EXPECT_FALSE(scenes.LoadSceneNow("SceneManagerBroken", &error));
    EXPECT_EQ(error, (kDataDir / "scenes" / "SceneManagerBroken.json").string() +
                         ": Level/Thing: SceneManagerProbe.Count: expected a whole number, got \"lots\"");
    EXPECT_TRUE(log.Messages(engine::LogKind::Error).empty());
    // Requested for the end of a frame, it fails the same way, and only the log can say so.
    EXPECT_TRUE(scenes.LoadScene("SceneManagerBroken"));
    engine.Frame();
    EXPECT_EQ(log.Messages(engine::LogKind::Error), (V{error}));
    EXPECT_EQ(scenes.ActiveSceneName(), "SceneManagerFirst");
    EXPECT_EQ(engine.Find("Level"), level);
    EXPECT_EQ(scenes.Template("Star"), star);
    EXPECT_EQ(engine.ObjectCount(), objects);
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(Take(), (V{"level:Update:SceneManagerFirst", "ball:Update:SceneManagerFirst",
                         "hud:Update:SceneManagerFirst"}));
}

TEST_F(SceneManager, TemplatesAreCopiedIntoTheWorldAndGoWithTheirScene) {
    ASSERT_TRUE(scenes.LoadSceneNow("SceneManagerFirst"));
    GameObject* star = scenes.Template("Star");
    ASSERT_NE(star, nullptr);
    EXPECT_FALSE(star->InWorld());
    EXPECT_EQ(engine.Find("Level")->GetComponent<SceneManagerProbe>()->Star.Get(), star);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "star:Awake:SceneManagerFirst"), 0);  // templates sleep

    GameObject& copy = engine::Instantiate(*star);
    EXPECT_TRUE(copy.InWorld());
    EXPECT_EQ(copy.GetComponent<SceneManagerProbe>()->Buddy.Get(), copy.FindChild("Glow"));

    // The written running scene is the file's scene again (the copy included, survivors not).
    auto& keeper = GameObject::Create("Keeper");
    engine::DontDestroyOnLoad(keeper);
    engine::Destroy(&copy);
    engine.Frame();
    engine::SceneContents file;
    std::string error;
    ASSERT_TRUE(engine::ReadSceneFile(kDataDir / "scenes" / "SceneManagerFirst.json", file, &error)) << error;
    EXPECT_EQ(engine::WriteRunningScene(engine), engine::WriteSceneText(file));

    const Ref<GameObject> old_star = star;
    ASSERT_TRUE(scenes.LoadSceneNow("SceneManagerSecond"));
    EXPECT_EQ(scenes.Template("Star"), nullptr);
    EXPECT_EQ(old_star.Get(), nullptr);
}

TEST_F(SceneManager, ProjectSettingsNameLayersTagsAndCollisions) {
    // The shipped settings hold the game's names.
    std::string error;
    engine::ProjectSettings shipped;
    ASSERT_TRUE(engine::ReadProjectSettingsFile(
        std::filesystem::path(LODESTONE_TEST_CONTENT_DIR) / "project.json", shipped, &error))
        << error;
    engine.SetProjectSettings(shipped);
    EXPECT_EQ(engine::Layers::NameToLayer("BallGoal"), 8);
    EXPECT_EQ(engine::Layers::NameToLayer("UI"), 5);
    EXPECT_TRUE(engine::Tags::IsKnown("MovableWood"));
    EXPECT_TRUE(engine::Tags::IsKnown("Player"));

    // Sections of no part of the engine are passed over; collision pairs name layers of the same
    // file, built-in ones or numbers; an editor's byte-order mark in front is taken.
    engine::ProjectSettings goo;
    ASSERT_TRUE(
        engine::ReadProjectSettings("\xEF\xBB\xBF"
                                    R"({"format": 1, "layers": {"9": "Goo"}, "tags": ["Slimy"],
                                                "collisions": {"Goo": ["Goo"]},
                                                "collision": {"ignore": [["Goo", "Water"], [8, 9]]}})",
                                    "p.json", goo, &error))
        << error;
    EXPECT_EQ(goo.layer_names[9], "Goo");
    EXPECT_EQ(goo.layer_names[8], "");
    EXPECT_EQ(goo.tags, std::vector<std::string>{"Slimy"});
    EXPECT_FALSE(goo.collision.Collides(4, 9));
    EXPECT_FALSE(goo.collision.Collides(9, 8));
    EXPECT_TRUE(goo.collision.Collides(9, 9));
    engine::ProjectSettings none;
    ASSERT_TRUE(engine::ReadProjectSettings(R"({"layers": {}})", "p.json", none, &error)) << error;
    EXPECT_TRUE(none.collision.Collides(4, 9));  // no section: everything collides

    const struct {
        const char* text;
        const char* message;
    } bad[] = {
        {R"({"layers": {"3": "Mine"}})", "layers: 3: layers 0..7 belong to the engine"},
        {R"({"layers": {"40": "Far"}})", "layers: \"40\": expected a layer number 0..31"},
        {R"({"layers": {"9": "A", "10": "A"}})", "layers: 10: a second layer named \"A\""},
        {R"({"tags": ["A", 3]})", "tags[1]: expected a tag name, got 3"},
        {R"({"format": 2})", "format: expected 1, got 2"},
        {R"({"collision": []})", "\"collision\" must be an object"},
        {R"({"collision": {"ignore": [["Water"]]}})", "collision.ignore[0]: a pair is a list of two layers"},
        {R"({"collision": {"ignore": [[4, 5], ["Water", "NoSuchLayer"]]}})",
         "collision.ignore[1]: \"NoSuchLayer\" is not a layer"},
        // Layers name pairs only as this file names them, not as the running engine does.
        {R"({"collision": {"ignore": [["BallGoal", 4]]}})",
         "collision.ignore[0]: \"BallGoal\" is not a layer"},
        {R"({"collision": {"ignore": [[4, 32]]}})", "collision.ignore[0]: 32 is not a layer"},
        {"[1, 2]", "expected {\"format\": 1, \"layers\": {...}, \"tags\": [...]}"},
        {"{",
         "parse error at line 1, column 2: syntax error while parsing object key - unexpected end of input; "
         "expected string literal"},
    };
    for (const auto& b : bad) {
        engine::ProjectSettings untouched = goo;
        EXPECT_FALSE(engine::ReadProjectSettings(b.text, "p.json", untouched, &error)) << b.text;
        EXPECT_EQ(error, std::string("p.json: ") + b.message);
        EXPECT_EQ(untouched.layer_names, goo.layer_names);
        EXPECT_EQ(untouched.tags, goo.tags);
        EXPECT_EQ(untouched.collision, goo.collision);
    }

    // A content folder's settings reach the engine before its first scene is read.
    const auto dir =
        std::filesystem::temp_directory_path() / ("lodestone-sceneio-" + std::to_string(::getpid()));
    for (const char* folder : {"good", "bad"}) {
        std::filesystem::create_directories(dir / folder / "scenes");
        std::ofstream(dir / folder / "scenes" / "Pit.json")
            << R"({"format": 1, "objects": [{"name": "Pit", "layer": "Lava", "tag": "Hot"}]})";
    }
    std::ofstream(dir / "good" / "project.json")
        << R"({"layers": {"20": "Lava"}, "tags": ["Hot"], "collision": {"ignore": [["Lava", "Water"]]}})";
    scenes.SetContentDir(dir / "good");
    EXPECT_TRUE(scenes.LoadSceneNow("Pit", &error)) << error;
    EXPECT_EQ(engine.Find("Pit")->Layer(), 20);
    EXPECT_EQ(engine.Project().layer_names[20], "Lava");
    EXPECT_FALSE(engine.Project().collision.Collides(4, 20));

    // Read once per folder: the next load from it does not read the file again.
    std::ofstream(dir / "good" / "project.json") << "{";
    EXPECT_TRUE(scenes.LoadSceneNow("Pit", &error)) << error;

    // A faulty collision section refuses the folder's scenes like faulty layers do.
    std::ofstream(dir / "bad" / "project.json")
        << R"({"layers": {"20": "Lava"}, "tags": ["Hot"], "collision": {"ignore": [["Lava"]]}})";
    scenes.SetContentDir(dir / "bad");
    EXPECT_FALSE(scenes.LoadSceneNow("Pit", &error));
    EXPECT_EQ(error, (dir / "bad" / "project.json").string() +
                         ": collision.ignore[0]: a pair is a list of two layers");
    EXPECT_EQ(scenes.ActiveSceneName(), "Pit");
    EXPECT_FALSE(engine.Project().collision.Collides(4, 20));
    std::filesystem::remove_all(dir);
}

}  // namespace
