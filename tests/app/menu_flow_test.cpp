// The game's road from the main menu into a level and out of it, driven by touches as a player
// would: the shipped menu into level 1 and its win kept in the save file; then, on small scenes
// of tests/data/flow, the end screen's buttons (next level, again, menu), the run-long services
// that every level shares, and a level the content lacks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless.hpp"
#include "app/save_tool.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/touch.hpp"
#include "engine/input/touch_input.hpp"
#include "engine/platform/data_dir.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "engine/sceneio/touch_script.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/touches.hpp"
#include "engine/ui/widgets.hpp"
#include "game/ball/roll_the_ball.hpp"
#include "game/menu/level_menus.hpp"
#include "game/progress/level_control.hpp"
#include "game/progress/my_ja.hpp"
#include "game/progress/sts.hpp"
#include "game/progress/values_to_save.hpp"
#include "game/shared/game_settings.hpp"
#include "game/shared/msg_box.hpp"
#include "game/ui/ui_manager.hpp"
#include "tests/engine/platform/temp_folder.hpp"
#include "tests/support/log_capture.hpp"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using game::LevelControl;
using game::STS;

class MenuFlow : public ::testing::Test {
  protected:
    ~MenuFlow() override { fs::remove_all(dir_); }

    fs::path dir_ = fs::temp_directory_path() / ("lodestone-flow-" + std::to_string(::getpid()));
    engine::ScopedPersistentDataPath data_{(fs::remove_all(dir_), dir_.string())};
};

// The stage entry of stage 1 and the first button of its grid, in the shipped menu's units.
constexpr const char* kMenuTaps = R"([
  {"t": 0.1, "down": [0, 2.35]}, {"t": 0.15, "up": [0, 2.35]},
  {"t": 0.4, "down": [-1.75, 2.75]}, {"t": 0.45, "up": [-1.75, 2.75]})";

TEST_F(MenuFlow, TouchesCarryThePlayerFromTheMenuIntoALevelAndItsWinIsKept) {
    const fs::path content = LODESTONE_TEST_CONTENT_DIR;
    // Level 1's recorded solution, played once the level is in (it loads at the end of the
    // frame of the second tap).
    engine::TouchScript solution;
    std::string error;
    ASSERT_TRUE(engine::ReadTouchScriptFile(content / "solutions/Lvl1.json", solution, &error)) << error;
    ASSERT_TRUE(solution.world_units);
    constexpr double kLevelStarts = 0.5;
    std::string script = std::string("{\"units\": \"world\", \"touches\": ") + kMenuTaps;
    const char* phases[] = {"down", "move", "up"};
    for (const engine::Touch& t : solution.touches)
        script += ", {\"t\": " + std::to_string(t.time + kLevelStarts) + ", \"" +
                  phases[static_cast<int>(t.phase)] + "\": [" + std::to_string(t.point.x) + ", " +
                  std::to_string(t.point.y) + "]}";
    script += "]}";
    fs::create_directories(dir_);
    std::ofstream(dir_ / "flow.json") << script;

    app::HeadlessOptions o;
    o.content_dir = content;
    o.scene = "Lvl0";
    o.touches = dir_ / "flow.json";
    o.frames = static_cast<std::int64_t>(
        std::ceil((solution.touches.back().time + kLevelStarts + 5) / o.frame_seconds));
    std::ostringstream out, err;
    ASSERT_EQ(app::RunHeadless(o, out, err), 0) << err.str();
    EXPECT_NE(out.str().find(R"("state":"won")"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("scene \"Lvl1\""), std::string::npos) << out.str();

    // What the run saved on its way out: the win and the level seen.
    const engine::Engine engine;
    GameObject::Create("Services").AddComponent<STS>();
    ASSERT_TRUE(STS::LoadOK);
    EXPECT_GE(STS::GetLevelStars("1"), 1);
    EXPECT_TRUE(STS::GetLevelHasSeen("1"));
    EXPECT_EQ(STS::GetLevelStars("2"), 0);  // the next level is reachable now
}

// The in-level buttons of the level shell, in world units of the upright screen: the hint button
// at the top right, the hint panel's two buttons and the end screen's next-level button.
struct ShellButtons {
    static constexpr float kHint[2] = {1.95f, 4.35f};
    static constexpr float kShowSolution[2] = {0.0f, -1.1f};
    static constexpr float kUnlockHint[2] = {0.0f, -0.15f};
    static constexpr float kNextLevel[2] = {0.0f, -0.35f};
};

// A touch script of taps, each at a time and a point of the world.
class TapScript {
  public:
    void Tap(double t, const float (&at)[2]) {
        for (const char* phase : {"down", "up"}) {
            text_ += (text_.empty() ? "" : ", ") + std::string("{\"t\": ") + std::to_string(t) + ", \"" +
                     phase + "\": [" + std::to_string(at[0]) + ", " + std::to_string(at[1]) + "]}";
            t += 0.05;
        }
    }
    std::string Json() const { return "{\"units\": \"world\", \"touches\": [" + text_ + "]}"; }

  private:
    std::string text_;
};

// The whole road of a new player, in one run: the menu, stage 1, its first level, the hint panel's
// solution played to a win, the end screen's next level, and so on through the four levels that
// come with their hints unlocked; in the fifth (4.5), which has none, a watched rewarded video
// pays one. The save file then holds the four wins, the five levels seen and the paid hint.
TEST_F(MenuFlow, ThePlayerTapsFromTheMenuThroughFourHintedWinsToAPaidHint) {
    // The simulated network fills every load at once and its video is short; the headless run
    // closes it at its end, so the player has watched it whole.
    const platform_test::ScopedEnv fill("LODESTONE_ADS_FILL", "1"),
        latency("LODESTONE_ADS_LOAD_LATENCY", "0.2"), video("LODESTONE_ADS_VIDEO_SECONDS", "2"),
        load_ok("LODESTONE_ADS_FAIL_LOAD", "false"), show_ok("LODESTONE_ADS_FAIL_SHOW", "false"),
        stay("LODESTONE_ADS_LEAVE_GAME", "false");
    TapScript taps;
    taps.Tap(0.1, {0.0f, 2.35f});    // stage 1
    taps.Tap(0.4, {-1.75f, 2.75f});  // its first level; it is in at the end of that frame
    // Each level: the hint panel and its solution, then (the fixed clock makes this the same in
    // every run) a wide margin for the replay, the win and the end screen before "Next level".
    constexpr double kPerLevel = 14;
    double level_in = 0.45;
    for (int level = 1; level <= 4; ++level, level_in += kPerLevel + 0.05) {
        taps.Tap(level_in + 0.6, ShellButtons::kHint);
        taps.Tap(level_in + 0.9, ShellButtons::kShowSolution);
        taps.Tap(level_in + kPerLevel, ShellButtons::kNextLevel);
    }
    taps.Tap(level_in + 0.6, ShellButtons::kHint);
    taps.Tap(level_in + 0.9, ShellButtons::kUnlockHint);
    fs::create_directories(dir_);
    std::ofstream(dir_ / "road.json") << taps.Json();

    app::HeadlessOptions o;
    o.content_dir = LODESTONE_TEST_CONTENT_DIR;
    o.scene = "Lvl0";
    o.touches = dir_ / "road.json";
    o.frames = static_cast<std::int64_t>(std::ceil((level_in + 6) / o.frame_seconds));
    std::ostringstream out, err;
    ASSERT_EQ(app::RunHeadless(o, out, err), 0) << err.str();
    EXPECT_NE(out.str().find(R"("state":"won","stars":3)"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("scene \"Lvl4.5\""), std::string::npos) << out.str();

    std::ostringstream shown, show_err;
    ASSERT_EQ(app::SaveShow(dir_ / "SF_1.df", game::GameSettings::Defaults(), shown, show_err), 0)
        << show_err.str();
    const nlohmann::json record = nlohmann::json::parse(shown.str()).at("record");
    const auto entry = [&record](const char* table, const char* level) {
        const auto field = game::MyJa::GetDataFromField(level, record.at(table).get<std::string>());
        return field ? field->Data : std::string("(none)");
    };
    for (const char* level : {"1", "2", "3", "4"}) {
        EXPECT_EQ(entry("LevelsStars", level), "3") << level;
        EXPECT_EQ(entry("LevelsHasSeen", level), "1") << level;
        EXPECT_EQ(entry("LevelsHints", level), "3") << level;  // the solution costs no hint
    }
    EXPECT_EQ(entry("LevelsStars", "4.5"), "0");  // reached, not won
    EXPECT_EQ(entry("LevelsHasSeen", "4.5"), "1");
    EXPECT_EQ(entry("LevelsHints", "4.5"), "1");  // none before the video
    EXPECT_EQ(record.at("MaxLevelPassed"), "4");
}

// The sound switch is the player's, not the menu's: a level started on its own with the sound
// switched off is silent from its first frame.
TEST_F(MenuFlow, ALevelStartedOnItsOwnKeepsTheSoundSwitchedOff) {
    {
        engine::Engine engine;
        engine::SceneManager::Of(engine).SetContentDir(LODESTONE_TEST_CONTENT_DIR);
        ASSERT_TRUE(engine::SceneManager::Of(engine).LoadSceneNow("Lvl1"));
        engine.Frame();
        ASSERT_TRUE(STS::Record());
        EXPECT_EQ(engine::audio::AudioSystem::Of(engine).MasterVolume(), 1) << "sound on for a new player";
        STS::Record()->Music = false;
        engine.NotifyAppQuit();  // saves
    }
    engine::Engine engine;
    engine::SceneManager::Of(engine).SetContentDir(LODESTONE_TEST_CONTENT_DIR);
    ASSERT_TRUE(engine::SceneManager::Of(engine).LoadSceneNow("Lvl1"));
    engine.Frame();
    ASSERT_TRUE(STS::Record());
    EXPECT_FALSE(STS::Record()->Music);
    EXPECT_EQ(engine::audio::AudioSystem::Of(engine).MasterVolume(), 0);
}

TEST_F(MenuFlow, TheShippedMenuHasItsFiveStagesAndTheirGates) {
    engine::Engine engine;
    testsupport::LogCapture log;
    engine::SceneManager::Of(engine).SetContentDir(LODESTONE_TEST_CONTENT_DIR);
    ASSERT_TRUE(engine::SceneManager::Of(engine).LoadSceneNow("Lvl0"));
    engine.Frame();
    ASSERT_TRUE(LevelControl::LvlsNeededStars);
    struct Stage {
        int first, last, stars;
    };
    for (const Stage st :
         {Stage{1, 10, 0}, Stage{11, 20, 20}, Stage{21, 30, 42}, Stage{31, 40, 65}, Stage{41, 47, 88}})
        for (int k = st.first; k <= st.last; ++k)
            EXPECT_EQ(LevelControl::LvlsNeededStars->at(k), st.stars) << k;
    EXPECT_EQ(LevelControl::LvlsNeededStars->size(), 47u);

    // A new player: the first stage open with its ten buttons, the others locked and empty.
    GameObject* menu = nullptr;
    for (const auto& root : engine.Roots())
        if (root->Name() == "Menu") menu = root.get();
    ASSERT_NE(menu, nullptr);
    GameObject* grid = menu->FindChild("LevelsGrid/Grid");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->ChildCount(), 10u);
    EXPECT_EQ(grid->Child(0)->Name(), "1");
    EXPECT_EQ(grid->Child(4)->Name(), "4.5");
    // The buttons come alive when their stage is opened.
    menu->FindChild("StartMenu/Stage1")->GetComponent<game::LevelGroups>()->OnClick();
    const auto picture = [](GameObject* button) {
        return button->FindChild("Picture")->GetComponent<engine::ui::UISprite>()->SpriteName;
    };
    EXPECT_EQ(picture(grid->Child(0)), "LevelsSS/Lvl1");  // shipped with the game
    EXPECT_EQ(picture(grid->Child(9)), "LevelsSS/Lvl9");  // and level 9 with its own
    for (int n = 2; n <= 5; ++n)
        EXPECT_TRUE(menu->FindChild("StartMenu/Stage" + std::to_string(n) + "/Lock")->ActiveSelf()) << n;
    EXPECT_FALSE(menu->FindChild("StartMenu/Stage1/Lock")->ActiveSelf());
    EXPECT_FALSE(menu->FindChild("StartMenu/RateUs")->ActiveSelf());  // not for a first start
    ASSERT_NE(menu->FindChild("StartMenu/MusicOnOff/BanMark"), nullptr);
    EXPECT_FALSE(menu->FindChild("StartMenu")->ActiveSelf());
    EXPECT_TRUE(menu->FindChild("LevelsGrid")->ActiveSelf());
    EXPECT_TRUE(log.Messages(engine::LogKind::Error).empty()) << log.All();
}

// ---- the end screen's buttons on the flow fixture ----------------------------------------------------

class EndScreenFlow : public MenuFlow {
  protected:
    void SetUp() override {
        engine::SceneManager::Of(engine_).SetContentDir(fs::path(LODESTONE_TEST_DATA_DIR) / "flow");
        engine::ui::WidgetTouches::Of(engine_);
        ASSERT_TRUE(engine::SceneManager::Of(engine_).LoadSceneNow("Lvl0"));
        services_ = Find("Services");
        ASSERT_NE(services_, nullptr);
    }
    // A tap at a point of the world, then frames until the scene changes or 1 s has passed.
    std::string Tap(float x, float y) {
        const std::string before = Running();
        engine::TouchInput::Of(engine_).Play(
            {true, {{0, engine::TouchPhase::Down, {x, y}}, {0.05, engine::TouchPhase::Up, {x, y}}}});
        for (int i = 0; i < 45 && Running() == before; ++i) engine_.Frame();
        return Running();
    }
    std::string Running() { return engine::SceneManager::Of(engine_).ActiveSceneName(); }
    // An object of the world by path from its root; the last root of that name wins (a level's
    // own objects come after the run-long ones).
    GameObject* Find(const std::string& path) {
        const std::string root = path.substr(0, path.find('/'));
        GameObject* found = nullptr;
        for (const auto& r : engine_.Roots())
            if (r->Name() == root && !r->MarkedForDestroy())
                found = root.size() == path.size() ? r.get() : r->FindChild(path.substr(root.size() + 1));
        return found;
    }
    // Frames until `path` is shown, at most `seconds`.
    bool ShownWithin(const char* path, double seconds) {
        for (int i = 0; i < seconds * 45 + 1; ++i) {
            if (GameObject* g = Find(path); g && g->ActiveInHierarchy()) return true;
            engine_.Frame();
        }
        return false;
    }
    int ServicesAlive() {
        int n = 0;
        for (const auto& root : engine_.Roots())
            if (root->GetComponent<STS>() && !root->MarkedForDestroy()) ++n;
        return n;
    }

    engine::Engine engine_;
    GameObject* services_ = nullptr;
    testsupport::LogCapture log_;
};

TEST_F(EndScreenFlow, TheEndScreenLeadsOnAgainAndBackToTheMenu) {
    EXPECT_EQ(Tap(0, -3), "Lvl1");  // start: the first level not finished
    EXPECT_EQ(ServicesAlive(), 1);
    EXPECT_EQ(STS::CI->Owner().Name(), "Services");  // the menu's, kept; the level's copy left
    ASSERT_NE(game::MsgBox::Current(), nullptr);
    EXPECT_EQ(&game::MsgBox::Current()->Owner(), services_);

    // A win with two stars: the panel, two stars, and the in-level button dimmed.
    game::RollTheBall::GameJustEnded.Invoke(2);
    ASSERT_TRUE(ShownWithin("EndGame/EndVictory/Stars/Star2", 3));
    EXPECT_FALSE(Find("EndGame/EndVictory/Stars/Star3")->ActiveSelf());
    EXPECT_FALSE(Find("Hud/ResetBtn")->GetComponent<engine::ui::Button>()->IsInteractable());
    EXPECT_EQ(Tap(1.5, -2), "Lvl2");
    EXPECT_EQ(LevelControl::LevelNum, 2);

    // A death: the next level is out of reach, again and the menu still work.
    game::RollTheBall::GameJustEnded.Invoke(10);
    ASSERT_TRUE(ShownWithin("EndGame/EndVictory", 1));
    EXPECT_EQ(Tap(1.5, -2), "Lvl2");
    EXPECT_FALSE(engine::SceneManager::Of(engine_).LoadPending());
    GameObject* old_panel = Find("EndGame");
    engine::TouchInput::Of(engine_).Play(
        {true, {{0, engine::TouchPhase::Down, {0, -2}}, {0.05, engine::TouchPhase::Up, {0, -2}}}});
    for (int i = 0; i < 45 && Find("EndGame") == old_panel; ++i) engine_.Frame();
    EXPECT_EQ(Running(), "Lvl2");
    EXPECT_FALSE(Find("EndGame/EndVictory")->ActiveSelf());  // a fresh start of the level
    EXPECT_EQ(Tap(-1.5, -2), "Lvl2");  // the panel is hidden again: nothing under the finger
    game::RollTheBall::GameJustEnded.Invoke(1);
    ASSERT_TRUE(ShownWithin("EndGame/EndVictory/Stars/Star1", 2));
    EXPECT_EQ(Tap(-1.5, -2), "Lvl0");
    EXPECT_EQ(LevelControl::LevelNum, 0);

    // Back in the menu its own copy of the services stepped aside; the box is still the first.
    EXPECT_EQ(ServicesAlive(), 1);
    ASSERT_NE(game::MsgBox::Current(), nullptr);
    EXPECT_EQ(&game::MsgBox::Current()->Owner(), services_);

    // A level the content lacks: told in the box, and the menu stays.
    LevelControl::CI->LoadLevel(std::string_view("12"));
    engine_.Frame();
    EXPECT_EQ(Running(), "Lvl0");
    GameObject* box = services_->FindChild("Box");
    ASSERT_TRUE(box->ActiveSelf());
    EXPECT_EQ(box->FindChild("Text")->GetComponent<engine::ui::Label>()->Text,
              "Level 12 is not in this version of the game yet.");
}

}  // namespace
