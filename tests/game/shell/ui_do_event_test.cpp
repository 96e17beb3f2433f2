// The named-button dispatcher on small scenes built here: what each name does with the level
// loader, the dimming that comes back exactly once, the hint and end-of-level switches, and the
// end screen's timing for wins and a death. The levels to load are tiny scenes in
// tests/data/levels.
#include "game/shell/ui_do_event.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/widgets.hpp"
#include "game/ball/roll_the_ball.hpp"
#include "game/hints/class_hint_cp.hpp"
#include "game/progress/level_control.hpp"
#include "game/progress/sts.hpp"
#include "game/progress/values_to_save.hpp"
#include "game/shell/ui_event.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using engine::GameObject;
using engine::ui::Button;
using engine::ui::UISprite;
using engine::ui::WidgetCollider;
using game::LevelControl;
using game::RollTheBall;
using game::UiDoEvent;

// Scene names such as Lvl1 are looked up below this directory once SetUp has handed it to the
// scene manager. The macro has to come from the build.
const std::filesystem::path kShellLevels = std::filesystem::path(LODESTONE_TEST_DATA_DIR) / "levels";

// Each test gets its own engine with Lvl1 loaded. Buttons made by MakeButton are ordinary objects
// with no mark to survive a load, so the tests build a new one after each scene change instead of
// reusing the last.
class ShellButtons : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::SceneManager::Of(engine_).SetContentDir(kShellLevels);
        GameObject& keeper = GameObject::Create("Keeper");
        // Marked before the first load, so the loader component outlives Lvl1 coming in as well as
        // the loads the buttons cause later.
        engine::DontDestroyOnLoad(keeper);
        loader_ = &keeper.AddComponent<LevelControl>();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its starting scene.
        ASSERT_TRUE(engine::SceneManager::Of(engine_).LoadSceneNow("Lvl1"));
    }

    // A button of the interface: touch area, a sprite of alpha 0.8, and the dispatcher.
    UiDoEvent& MakeButton(const char* name, GameObject* parent = nullptr, bool hinting = false,
                          bool end_game = false) {
        GameObject& g = GameObject::Create(name);
        if (parent) g.SetParent(parent, false);
        g.AddComponent<WidgetCollider>();
        // With an alpha below 1, a return to the original 0.8 can be told apart from a reset to
        // full alpha.
        g.AddComponent<UISprite>().Color = engine::ColorRGBA(1, 1, 1, 0.8f);
        g.AddComponent<Button>();
        g.SetActive(false);  // set the flags before it wakes, as a scene file would
        auto& d = g.AddComponent<UiDoEvent>();
        d.DisableOnHinting = hinting;
        d.DisableThisOnEndGame = end_game;
        g.SetActive(true);
        return d;
    }
    static float Alpha(const UiDoEvent& d) { return d.Owner().GetComponent<UISprite>()->Alpha(); }
    static bool Clickable(const UiDoEvent& d) { return d.Owner().GetComponent<Button>()->IsInteractable(); }
    // A click only requests a load. The frame run here carries it out, so the name returned is
    // that of the scene after the switch.
    std::string AfterFrame() {
        engine_.Frame();
        return engine::SceneManager::Of(engine_).ActiveSceneName();
    }

    // Members are destroyed in reverse order, so the log capture ends before the engine is torn
    // down.
    engine::Engine engine_;
    LevelControl* loader_ = nullptr;
    testsupport::LogCapture log_;
};

// The steps form a chain, each starting in the scene the one before it left: Lvl1, Lvl2, Lvl2
// again, Lvl0, Lvl1. Moving or removing a step changes what the later ones expect.
TEST_F(ShellButtons, EachNameDoesItsAction) {
    MakeButton("BtnNextLevel").Owner().GetComponent<Button>()->Click();
    EXPECT_EQ(AfterFrame(), "Lvl2");

    MakeButton("ResetBtn").Owner().GetComponent<Button>()->Click();
    EXPECT_EQ(AfterFrame(), "Lvl2");

    MakeButton("BtnMainMenu").Owner().GetComponent<Button>()->Click();
    EXPECT_EQ(AfterFrame(), "Lvl0");
    // The level number is static and follows the scene; the main menu counts as level 0.
    EXPECT_EQ(LevelControl::LevelNum, 0);

    // A fresh save record: level 1 is the first not finished.
    game::STS::InitializeValuesToSave();
    game::STS::InitializeLevelStrings();
    game::STS::LoadOK = true;
    game::STS::SetLevelStar(1, 0, 0);
    // Pressed in Lvl0, so arriving in Lvl1 shows that a load took place.
    MakeButton("BtnStartGame").Owner().GetComponent<Button>()->Click();
    EXPECT_EQ(AfterFrame(), "Lvl1");

    // The hint button and unknown names do nothing here; a dimmed button takes no click.
    for (const char* name : {"BtnShowHint", "btnnextlevel", "Whatever"}) {
        // The lower-case name shows that matching respects case: from Lvl1, a match with
        // BtnNextLevel would lead to Lvl2.
        MakeButton(name).Owner().GetComponent<Button>()->Click();
        EXPECT_EQ(AfterFrame(), "Lvl1") << name;
        // Rules out a load that was requested but is still waiting for a later frame.
        EXPECT_FALSE(engine::SceneManager::Of(engine_).LoadPending());
    }
    UiDoEvent& dimmed = MakeButton("BtnNextLevel");
    // The same button name moved Lvl1 to Lvl2 at the start of this test, so staying in Lvl1 is the
    // effect of the dimming.
    dimmed.DisableEnableButton(false);
    dimmed.Owner().GetComponent<Button>()->Click();
    EXPECT_EQ(AfterFrame(), "Lvl1");

    // Closing only leaves a request on the engine, which the test can read while the process keeps
    // running.
    MakeButton("CloseGameApp").Owner().GetComponent<Button>()->Click();
    EXPECT_TRUE(engine_.QuitRequested());
}

TEST_F(ShellButtons, DimmingTwiceAndBackOnceRestoresTheAlpha) {
    UiDoEvent& d = MakeButton("ResetBtn");
    d.DisableEnableButton(false);
    d.DisableEnableButton(false);
    // Dimming multiplies the alpha by 0.55, so 0.8 becomes 0.44. A second multiplication would
    // give 0.242, so the repeated call must change nothing.
    EXPECT_NEAR(Alpha(d), 0.8f * 0.55f, 1e-6f);
    EXPECT_FALSE(Clickable(d));
    d.DisableEnableButton(true);
    d.DisableEnableButton(true);
    // The same holds on the way back: two enabling calls give 0.8, not 0.8 / 0.55, which is about
    // 1.45.
    EXPECT_NEAR(Alpha(d), 0.8f, 1e-6f);
    EXPECT_TRUE(Clickable(d));
    // Back on, the collider follows the dispatcher's own switch.
    d.DisableEnableButton(false);
    d.SetEnabled(false);
    d.DisableEnableButton(true);
    EXPECT_FALSE(d.Owner().GetComponent<WidgetCollider>()->Enabled());
}

TEST_F(ShellButtons, HintsDimButtonsUntilTheLevelHasEnded) {
    UiDoEvent& hinted = MakeButton("ResetBtn", nullptr, /*hinting=*/true);
    UiDoEvent& plain = MakeButton("BtnMainMenu");
    EXPECT_TRUE(hinted.SubscribedHinting);
    EXPECT_FALSE(plain.SubscribedHinting);
    // The event is static and carries true when a hint starts and false when it stops. Only
    // buttons with DisableOnHinting set subscribe to it.
    game::ClassHint_CP::hintingEv.Invoke(true);
    EXPECT_FALSE(hinted.ThisButtonIsEnabled);
    EXPECT_TRUE(plain.ThisButtonIsEnabled);
    game::ClassHint_CP::hintingEv.Invoke(false);
    EXPECT_TRUE(hinted.ThisButtonIsEnabled);

    // Switched off, the button hears nothing; on again, it subscribes once.
    hinted.Owner().SetActive(false);
    EXPECT_FALSE(hinted.SubscribedHinting);
    hinted.Owner().SetActive(true);
    // This hint is left running, because the ended-level case below needs a button that is still
    // dimmed when the hint stops.
    game::ClassHint_CP::hintingEv.Invoke(true);
    EXPECT_NEAR(Alpha(hinted), 0.8f * 0.55f, 1e-6f);

    // The level ends while the hint plays: the end of the hint leaves the button off.
    GameObject& level = GameObject::Create("Level");
    // The ball appears after the button has subscribed and is never handed to it, so its state has
    // to be looked up when the event arrives.
    RollTheBall& ball = level.AddComponent<RollTheBall>();
    ball.GameEnded = true;
    game::ClassHint_CP::hintingEv.Invoke(false);
    EXPECT_FALSE(hinted.ThisButtonIsEnabled);
    EXPECT_FALSE(Clickable(hinted));
}

// ---- the end screen ---------------------------------------------------------------------------------

class EndScreen : public ShellButtons {
  protected:
    // Builds EndGame > EndVictory > Stars > Star1 to Star3, with BtnNextLevel beside Stars.
    // ResetBtn stands outside the tree and only listens for the end of the game.
    void SetUp() override {
        ShellButtons::SetUp();
        panel_ = &GameObject::Create("EndGame");
        panel_->SetActive(false);
        panel_->AddComponent<UiDoEvent>().SubscribeForEndGame = true;
        victory_ = &GameObject::Create("EndVictory");
        victory_->SetParent(panel_, false);
        // Switched off on its own, so it stays hidden when the panel above it is activated.
        victory_->SetActive(false);
        GameObject& stars = GameObject::Create("Stars");
        stars.SetParent(victory_, false);
        for (int i = 1; i <= 3; ++i) {
            star_[i] = &GameObject::Create("Star" + std::to_string(i));
            star_[i]->SetParent(&stars, false);
            star_[i]->SetActive(false);
        }
        next_ = &MakeButton("BtnNextLevel", victory_);
        reset_ = &MakeButton("ResetBtn", nullptr, false, /*end_game=*/true);
        // Activated last, when the flag is set and the children exist, so the dispatcher wakes
        // with both in place.
        panel_->SetActive(true);
    }
    // Runs frames until `g` shows (at most 5 s) and answers the seconds since `from`.
    double ShownAfter(const GameObject& g, double from) {
        // The state is tested before each frame, so an object already showing costs no frame.
        // ActiveSelf reads the object's own switch, not its parents'. The limit is 225 frames.
        for (int i = 0; i < 5 * 45 && !g.ActiveSelf(); ++i) engine_.Frame();
        EXPECT_TRUE(g.ActiveSelf()) << g.Name();
        return engine::Time::TimeSinceStart() - from;
    }

    GameObject* panel_ = nullptr;
    GameObject* victory_ = nullptr;
    // Indexed by star number, 1 to 3; slot 0 stays null.
    GameObject* star_[4] = {};
    UiDoEvent* next_ = nullptr;
    UiDoEvent* reset_ = nullptr;
};

constexpr double kEndScreenFrame = 1.0 / 45.0 + 1e-6;

TEST_F(EndScreen, AWinShowsThePanelAndThenTheStarsOneByOne) {
    const double end = engine::Time::TimeSinceStart();
    RollTheBall::GameJustEnded.Invoke(3);
    EXPECT_FALSE(reset_->ThisButtonIsEnabled);  // dimmed at once, the panel comes later
    EXPECT_FALSE(victory_->ActiveSelf());
    const double shown = ShownAfter(*victory_, end);
    EXPECT_NEAR(shown, 1.48, kEndScreenFrame);
    EXPECT_TRUE(star_[1]->ActiveSelf());
    EXPECT_FALSE(star_[2]->ActiveSelf());
    // The star delays count from the panel's appearance, not from the end of the game, so the
    // panel's own delay is subtracted. Star 1 comes with the panel, star 2 after 0.5 s and star 3
    // after 1.0 s.
    EXPECT_NEAR(ShownAfter(*star_[2], end) - shown, 0.5, kEndScreenFrame);
    EXPECT_FALSE(star_[3]->ActiveSelf());
    EXPECT_NEAR(ShownAfter(*star_[3], end) - shown, 1.0, kEndScreenFrame);
    EXPECT_TRUE(Clickable(*next_));
}

TEST_F(EndScreen, OneStarShowsOnlyTheFirst) {
    RollTheBall::GameJustEnded.Invoke(1);
    // Only the waiting matters here; the returned time is not used.
    ShownAfter(*victory_, 0);
    // Three more seconds go well past the 1.0 s at which a third star would show, so its absence
    // means something.
    engine_.RunFrames(3 * 45);
    EXPECT_TRUE(star_[1]->ActiveSelf());
    EXPECT_FALSE(star_[2]->ActiveSelf());
    EXPECT_FALSE(star_[3]->ActiveSelf());
}

TEST_F(EndScreen, ADeathShowsThePanelWithADeadNextButtonAndNoStars) {
    const double end = engine::Time::TimeSinceStart();
    // The value 10 stands for a death, which brings the panel up after 0.75 s instead of 1.48 s.
    RollTheBall::GameJustEnded.Invoke(10);
    EXPECT_NEAR(ShownAfter(*victory_, end), 0.75, kEndScreenFrame);
    EXPECT_NEAR(Alpha(*next_), 0.8f * 0.55f, 1e-6f);
    EXPECT_FALSE(Clickable(*next_));
    next_->Owner().GetComponent<Button>()->Click();
    EXPECT_EQ(AfterFrame(), "Lvl1");
    engine_.RunFrames(2 * 45);
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(star_[i]->ActiveSelf()) << i;
}

TEST_F(EndScreen, OtherStatesAndOtherObjectsOnlyDim) {
    // Neither 0 nor 7 is a star count from 1 to 3 or the death value 10.
    RollTheBall::GameJustEnded.Invoke(0);
    RollTheBall::GameJustEnded.Invoke(7);
    // Longer than the 1.48 s delay of a win, so a panel still on its way would have shown by now.
    engine_.RunFrames(3 * 45);
    EXPECT_FALSE(victory_->ActiveSelf());
    EXPECT_FALSE(reset_->ThisButtonIsEnabled);  // not "EndGame": dimmed, nothing else
}

// ---- the companions -----------------------------------------------------------------------------------

TEST_F(ShellButtons, UiEventRunsItsListAndRateUsWaitsForAPlayerWhoCameBack) {
    GameObject& target = GameObject::Create("Target");
    GameObject& g = GameObject::Create("Anything");
    g.AddComponent<WidgetCollider>();
    g.AddComponent<Button>();
    auto& event = g.AddComponent<game::UiEvent>();
    // The entry names its method as a string, so adding it can fail; the assertion then stops the
    // test before the click.
    ASSERT_TRUE(event.onClick.Add(target, "SetActive", {engine::Value(false)}));
    g.GetComponent<Button>()->Click();
    EXPECT_FALSE(target.ActiveSelf());

    game::STS::InitializeValuesToSave();
    game::STS::InitializeLevelStrings();
    game::STS::LoadOK = true;
    game::ValuesToSave& vs = *game::STS::VS();
    struct Case {
        double launches;
        const char* seen;
        bool shown;
    };
    // Both conditions are needed. The first row has a level seen but only one launch, the next two
    // have two launches but no level or only level 8, and the last two meet both.
    for (const Case c : {Case{1, "10", false}, Case{2, "", false}, Case{2, "8", false}, Case{2, "11", true},
                         Case{5, "9", true}}) {
        vs.GameLaunchCount = c.launches;
        vs.LevelsHasSeen.clear();
        // Each of the four levels is written as seen or not seen. An empty name matches none of
        // them, so all four are then stored as not seen.
        for (const char* level : {"8", "9", "10", "11"})
            game::STS::SetLevelHasSeen(level, std::string(level) == c.seen);
        GameObject& rate = GameObject::Create("RateUs");
        rate.AddComponent<game::DisableRateUs>();
        engine_.Frame();
        EXPECT_EQ(rate.ActiveSelf(), c.shown) << c.launches << " " << c.seen;
        // Each case gets a new object, so the component decides afresh from the values just set.
        engine::Destroy(&rate);
    }
}

}  // namespace
