// The whole game in one run, as a player goes through it: from the main menu into stage 1, then
// every level of the catalogue won by its hint (the hint panel's solution, unlocked with a
// rewarded video where no hint is free) and the end screen's next level, through every stage
// gate the won stars open, to the last level and back to the menu. Every step is a tap on the
// button a player would tap, at the point where it is on the screen. And the menu's rate-us
// button, which must still work once the player has been in a level and come back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/content.hpp"
#include "app/outcome.hpp"
#include "app/save_tool.hpp"
#include "engine/camera/camera.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/touch.hpp"
#include "engine/input/touch_input.hpp"
#include "engine/platform/data_dir.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/touches.hpp"
#include "engine/ui/widgets.hpp"
#include "game/adcontrol/ad_controller.hpp"
#include "game/ball/hint_signals.hpp"
#include "game/ball/roll_the_ball.hpp"
#include "game/hints/class_hint_cp.hpp"
#include "game/hints/hint_manager.hpp"
#include "game/menu/level_menus.hpp"
#include "game/progress/level_control.hpp"
#include "game/progress/my_ja.hpp"
#include "game/progress/sts.hpp"
#include "game/shared/game_settings.hpp"
#include "game/timing/my_cont_time.hpp"
#include "tests/engine/platform/temp_folder.hpp"
#include "tests/support/log_capture.hpp"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using game::LevelControl;

constexpr double kPlayFrame = 1.0 / 45.0;

// Counts the scene loads of an engine and the frame each came at.
struct LoadWatch {
    std::int64_t frame_of_last = 0;
    engine::Engine* engine = nullptr;
    void OnLoaded(const std::string&) { frame_of_last = engine->TimeNow().frame_count; }
};

class Playthrough : public ::testing::Test {
  protected:
    ~Playthrough() override {
        engine_.reset();
        fs::remove_all(dir_);
    }

    // Starts the game on the main menu, as the headless runner does (the one before, if any,
    // quits first).
    void Start() {
        engine_.reset();
        engine_ = std::make_unique<engine::Engine>(std::make_unique<engine::FixedClock>(kPlayFrame));
        engine::Screen::SetSize(*engine_, {450, 800});
        std::string error;
        ASSERT_TRUE(app::PrepareContent(*engine_, LODESTONE_TEST_CONTENT_DIR, &error)) << error;
        app::AdsCloseThemselves();
        loads_.engine = engine_.get();
        engine::SceneManager::Of(*engine_).SceneLoaded.Add(engine::Bind(&loads_, &LoadWatch::OnLoaded));
        ASSERT_TRUE(engine::SceneManager::Of(*engine_).LoadSceneNow("Lvl0", &error)) << error;
        engine::ui::WidgetTouches::Of(*engine_);
    }

    std::string Running() { return engine::SceneManager::Of(*engine_).ActiveSceneName(); }

    // An object of the world by path from its root; the last live root of that name wins (a
    // level's own objects come after the run-long ones).
    GameObject* Find(const std::string& path) {
        const std::string root = path.substr(0, path.find('/'));
        GameObject* found = nullptr;
        for (const auto& r : engine_->Roots())
            if (r->Name() == root && !r->MarkedForDestroy())
                found = root.size() == path.size() ? r.get() : r->FindChild(path.substr(root.size() + 1));
        return found;
    }
    bool Shown(const std::string& path) {
        GameObject* g = Find(path);
        return g && g->ActiveInHierarchy();
    }

    // Frames until `done` holds, at most `seconds` of game time; whether it came.
    bool Until(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i <= seconds / kPlayFrame; ++i) {
            if (done()) return true;
            engine_->Frame();
        }
        return done();
    }

    // Nothing lies over the game: no video or full-screen ad playing.
    static bool NoAdShowing() {
        const auto* ads = dynamic_cast<game::AdController*>(game::AdManager::_CI.Get());
        return !ads || (!ads->IsShowingInterstitialAd && !ads->IsShowingRewardAd);
    }

    // A tap of the finger on the button at `path`, where it is on the screen, once it is shown and
    // no ad covers it; false when it never is.
    bool Tap(const std::string& path) {
        if (!Until([&] { return Shown(path) && NoAdShowing(); }, 10)) return false;
        const engine::Vec3 at = Find(path)->GetTransform().Position();
        const engine::Vec2 p{at.x, at.y};
        engine::TouchInput::Of(*engine_).Play(
            {true, {{0, engine::TouchPhase::Down, p}, {0.05, engine::TouchPhase::Up, p}}});
        for (int i = 0; i < 4; ++i) engine_->Frame();
        return true;
    }

    // The level's hint panel, every hint unlocked (a video for each that is not free), its
    // solution played to the end screen. The level's outcome line, its frames counted from the
    // load that starts the solution, as a run of the level on its own has them; empty when the
    // panel could not be worked or the level never ended.
    std::string PlayTheSolution(const std::string& scene) {
        if (!Tap("Interface/BtnShowHint")) return "";
        game::HintManager* panel = game::HintManager::_CI.Get();
        if (!panel || !Until([&] { return panel->Owner().ActiveInHierarchy(); }, 1)) return "";
        while (panel->AvailabeHint < panel->TotalHint) {
            const int before = panel->AvailabeHint;
            if (!Tap("HintPanel/BtnUnlockAnotherHint")) return "";
            if (!Until([&] { return panel->AvailabeHint > before && !panel->IsAding; }, 10)) return "";
        }
        if (!Tap("HintPanel/BtnShowHintSolution")) return "";
        // The longest solution takes well under a minute and a half of play.
        if (!Until([] { return app::LevelEnded(); }, 90)) return "";
        const std::string line =
            app::OutcomeLine(scene, engine_->TimeNow().frame_count - loads_.frame_of_last, 1000);
        return Until([] { return app::EndScreenShown(); }, 5) ? line : "";
    }

    // The listeners on the game's run-long events: a component that forgets to leave one makes
    // them pile up with every scene.
    std::size_t Subscriptions() {
        using game::MyContTime;
        std::size_t n = game::RollTheBall::GameJustEnded.Count() +
                        game::RollTheBall::BallAbilitiesChange.Count() + game::HintSignals::CAN.Count() +
                        game::HintSignals::hintingEv.Count() +
                        engine::SceneManager::Of(*engine_).SceneLoaded.Count() + engine_->AppPause().Count() +
                        engine_->AppQuit().Count();
        for (int k = 1; k < MyContTime::kChannelCount; ++k)
            n += MyContTime::ChannelEvent(static_cast<MyContTime::UpdateType>(k))->Count();
        return n;
    }

    // The objects of the world, leaving out the tick dispatcher, which the first subscriber of a
    // scene makes and a scene load takes away.
    std::size_t Objects() {
        std::size_t n = engine_->ObjectCount();
        for (const auto& r : engine_->Roots()) n -= r->Name() == "InstMTimer";
        return n;
    }

    // A level on its own, on a fresh data folder, its whole solution replayed as `--hint` does.
    std::string PlayedAlone(const std::string& scene) {
        const engine::ScopedPersistentDataPath fresh((dir_ / ("alone-" + scene)).string());
        engine::Engine alone(std::make_unique<engine::FixedClock>(kPlayFrame));
        engine::Screen::SetSize(alone, {450, 800});
        if (!app::PrepareContent(alone, LODESTONE_TEST_CONTENT_DIR, nullptr)) return "";
        app::AdsCloseThemselves();
        game::ClassHint_CP::ShowHint = 1000;
        if (!engine::SceneManager::Of(alone).LoadSceneNow(scene)) return "";
        engine::ui::WidgetTouches::Of(alone);
        for (int i = 0; i < 90 / kPlayFrame && !app::LevelEnded(); ++i) alone.Frame();
        return app::OutcomeLine(scene, alone.TimeNow().frame_count, 1000);
    }

    fs::path dir_ = fs::temp_directory_path() / ("lodestone-playthrough-" + std::to_string(::getpid()));
    engine::ScopedPersistentDataPath data_{(fs::remove_all(dir_), dir_.string())};
    // The simulated ad network fills every load at once and its videos are short.
    const platform_test::ScopedEnv fill_{"LODESTONE_ADS_FILL", "1"},
        latency_{"LODESTONE_ADS_LOAD_LATENCY", "0.2"}, video_{"LODESTONE_ADS_VIDEO_SECONDS", "2"},
        load_ok_{"LODESTONE_ADS_FAIL_LOAD", "false"}, show_ok_{"LODESTONE_ADS_FAIL_SHOW", "false"},
        stay_{"LODESTONE_ADS_LEAVE_GAME", "false"};
    testsupport::LogCapture log_;
    LoadWatch loads_;
    std::unique_ptr<engine::Engine> engine_;
};

TEST_F(Playthrough, ThePlayerWinsEveryLevelByItsHintFromTheMenuToTheLastAndBack) {
    const auto started = std::chrono::steady_clock::now();
    Start();
    engine_->Frame();
    const std::size_t subscriptions_at_start = Subscriptions();

    ASSERT_TRUE(Tap("Menu/StartMenu/Stage1"));
    ASSERT_TRUE(Tap("Menu/LevelsGrid/Grid/1"));
    std::map<std::string, std::string> played;  // each level's outcome line in the run
    int total = 0;
    for (const std::string_view level : LevelControl::Levels) {
        const std::string scene = "Lvl" + std::string(level);
        // (after level 9 the next one comes after a full-screen ad)
        ASSERT_TRUE(Until([&] { return Running() == scene; }, 30))
            << "expected " << scene << ", in " << Running();
        const std::string line = PlayTheSolution(scene);
        const app::LevelOutcome outcome = app::CurrentOutcome();
        ASSERT_EQ(outcome.state, "won") << scene << ": " << line << "\n" << log_.All();
        played[std::string(level)] = line;
        total += outcome.stars;
        ASSERT_TRUE(Tap("EndGame/EndVictory/BtnNextLevel")) << scene;
    }
    ASSERT_TRUE(Until([&] { return Running() == "Lvl0"; }, 30)) << Running();
    EXPECT_GE(total, 88);  // the last gate, passed on the way
    engine_->Frame();
    EXPECT_EQ(Subscriptions(), subscriptions_at_start);
    const std::size_t objects_at_end = Objects();

    // The menu: all five stages open, and every level's button shows the level's own picture.
    GameObject* menu = Find("Menu");
    ASSERT_NE(menu, nullptr);
    const fs::path pictures = fs::path(LODESTONE_TEST_CONTENT_DIR) / "pictures";
    std::size_t buttons = 0;
    for (int n = 1; n <= 5; ++n) {
        const std::string stage = "StartMenu/Stage" + std::to_string(n);
        EXPECT_FALSE(menu->FindChild(stage + "/Lock")->ActiveSelf()) << n;
        auto* group = menu->FindChild(stage)->GetComponent<game::LevelGroups>();
        group->OnClick();
        GameObject* grid = group->Grid.Get();
        ASSERT_TRUE(grid && grid->ActiveInHierarchy()) << n;
        for (std::size_t k = 0; k < grid->ChildCount(); ++k, ++buttons) {
            GameObject* button = grid->Child(k);
            const std::string sprite =
                button->FindChild("Picture")->GetComponent<engine::ui::UISprite>()->SpriteName;
            EXPECT_EQ(sprite, "LevelsSS/Lvl" + button->Name());
            EXPECT_TRUE(fs::exists(pictures / (sprite + ".png"))) << sprite;
        }
    }
    EXPECT_EQ(buttons, LevelControl::Levels.size());
    EXPECT_TRUE(log_.Messages(engine::LogKind::Error).empty()) << log_.All();
    const std::int64_t frames = engine_->TimeNow().frame_count;

    // The save, read as the save tool reads it: every level's stars and the last level passed.
    engine_->NotifyAppQuit();
    std::ostringstream shown, show_err;
    ASSERT_EQ(app::SaveShow(dir_ / "SF_1.df", game::GameSettings::Defaults(), shown, show_err), 0)
        << show_err.str();
    const nlohmann::json record = nlohmann::json::parse(shown.str()).at("record");
    const std::string stars_table = record.at("LevelsStars").get<std::string>();
    for (const auto& [level, line] : played) {
        const auto field = game::MyJa::GetDataFromField(level, stars_table);
        ASSERT_TRUE(field) << level;
        EXPECT_NE(line.find("\"stars\":" + field->Data + ","), std::string::npos) << level << ": " << line;
    }
    EXPECT_EQ(record.at("MaxLevelPassed"), std::string(LevelControl::Levels.back()));

    // The menu after the whole game holds what a fresh start on that save draws: the levels
    // left nothing of theirs behind.
    Start();
    engine_->Frame();
    EXPECT_EQ(Objects(), objects_at_end);
    engine_.reset();

    // Each level played after all those before it, frame for frame as it plays on its own.
    for (const auto& [level, line] : played) EXPECT_EQ(line, PlayedAlone("Lvl" + level)) << level;

    std::cout << "[ playthrough ] " << played.size() << " levels, " << total << " stars, " << frames
              << " frames, " << objects_at_end << " objects in the menu at the end, "
              << subscriptions_at_start << " listeners, "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() << " s\n";
}

// A player who has come as far as level 9 starts the game again: the menu offers the rate-us
// button, and it asks for the store page, also after a level and back to the menu (when the
// menu's own copy of the services has stepped aside for the running one).
TEST_F(Playthrough, TheRateUsButtonOpensTheStorePageAlsoAfterAReturnToTheMenu) {
    Start();
    engine_->Frame();
    game::STS::SetLevelHasSeen("9", true);
    engine_->NotifyAppQuit();  // saves
    Start();
    const std::string asked = "open url: " + game::GameSettings::Get().StorePage;
    const auto store_asks = [&] {
        int n = 0;
        for (const std::string& m : log_.Messages(engine::LogKind::Log)) n += m == asked;
        return n;
    };
    ASSERT_TRUE(Tap("Menu/StartMenu/RateUs"));
    EXPECT_EQ(store_asks(), 1) << log_.All();

    ASSERT_TRUE(Tap("Menu/StartMenu/Stage1"));
    ASSERT_TRUE(Tap("Menu/LevelsGrid/Grid/1"));
    ASSERT_TRUE(Until([&] { return Running() == "Lvl1"; }, 2));
    ASSERT_TRUE(Tap("Interface/BtnMainMenu"));
    ASSERT_TRUE(Until([&] { return Running() == "Lvl0"; }, 2));
    ASSERT_TRUE(Tap("Menu/StartMenu/RateUs"));
    EXPECT_EQ(store_asks(), 2) << log_.All();
}

}  // namespace
