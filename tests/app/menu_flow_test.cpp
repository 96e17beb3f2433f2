// The game's road from the main menu into a level and out of it, driven by touches as a player
// would: the shipped menu into level 1 and its win kept in the save file; then, on small scenes
// of tests/data/flow, the end screen's buttons (next level, again, menu), the run-long services
// that every level shares, and a level the content lacks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/headless.hpp"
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
#include "game/progress/sts.hpp"
#include "game/shared/msg_box.hpp"
#include "game/ui/ui_manager.hpp"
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
