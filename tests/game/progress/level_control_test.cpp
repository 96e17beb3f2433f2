// The level catalogue and level loading: index and name conversions, the index following scene
// loads, every loading operation with its star gate and message, and the ad step before a load
// (with a stand-in ad controller). The levels are tiny scenes in tests/data/levels.

#include "game/progress/level_control.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "engine/ui/label.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/progress/sts.hpp"
#include "game/progress/values_to_save.hpp"
#include "game/ui/ui_manager.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using engine::GameObject;
using game::LevelControl;
using game::STS;

const std::filesystem::path kLevels = std::filesystem::path(LODESTONE_TEST_DATA_DIR) / "levels";

// ---- the catalogue ------------------------------------------------------------------------------

TEST(LevelCatalogue, NamesAndIndicesConvertBothWays) {
    struct Case {
        int index;
        const char* name;
    };
    for (const Case c : {Case{1, "1"}, Case{4, "4"}, Case{5, "4.5"}, Case{6, "5"}, Case{21, "20"},
                         Case{22, "20.5"}, Case{23, "21"}, Case{47, "45"}}) {
        EXPECT_EQ(LevelControl::LevelNameByIndex(c.index), c.name) << c.index;
        EXPECT_EQ(LevelControl::LevelIndexByName(c.name), c.index) << c.name;
    }
    for (int i = 1; i <= 47; ++i) {
        EXPECT_EQ(LevelControl::LevelIndexByName(LevelControl::LevelNameByIndex(i)), i);
        EXPECT_EQ(LevelControl::LevelsList.at(i), LevelControl::Levels[static_cast<std::size_t>(i - 1)]);
    }
    EXPECT_EQ(LevelControl::LevelsList.size(), 47u);
    for (int index : {0, -1, 48, 1000}) EXPECT_EQ(LevelControl::LevelNameByIndex(index), "0") << index;
    for (const char* name : {"46", "0", "", "4.50", " 1", "Lvl1", "20,5"})
        EXPECT_EQ(LevelControl::LevelIndexByName(name), 0) << name;
    EXPECT_EQ(LevelControl::LastLevelIndex(), 47);
}

TEST(LevelCatalogue, AnswersWithoutAnyInstance) {
    const engine::Engine engine;  // a run of its own: the catalogue's state starts and ends clean
    EXPECT_FALSE(LevelControl::CI);
    EXPECT_EQ(LevelControl::CurrentLevelIndex(), 0);
    EXPECT_EQ(LevelControl::CurrentLevel(), "0");
    EXPECT_TRUE(LevelControl::IsThereNextLevel());
    LevelControl::LevelNum = 46;
    EXPECT_EQ(LevelControl::CurrentLevel(), "44");
    EXPECT_TRUE(LevelControl::IsThereNextLevel());
    LevelControl::LevelNum = 47;
    EXPECT_FALSE(LevelControl::IsThereNextLevel());
}

// ---- the world: levels to load, a loader that survives loads, the save record --------------------

class LevelLoading : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::SceneManager::Of(engine_).SetContentDir(kLevels);
        GameObject& keeper = GameObject::Create("Keeper");
        engine::DontDestroyOnLoad(keeper);
        loader_ = &keeper.AddComponent<LevelControl>();
        ASSERT_TRUE(engine::SceneManager::Of(engine_).LoadSceneNow("Lvl1"));
    }

    // A fresh save record, as at a first start, in force; false when there is none.
    [[nodiscard]] static bool NewSaveRecord() {
        STS::InitializeValuesToSave();
        STS::InitializeLevelStrings();
        STS::LoadOK = true;
        return STS::VS() != nullptr;
    }
    std::string Running() { return engine::SceneManager::Of(engine_).ActiveSceneName(); }
    // Where we are, after the frame in which the load was asked for.
    std::string AfterFrame() {
        engine_.Frame();
        return Running();
    }
    // Loads a scene at once, as the engine's first load does.
    void StartAt(const char* scene) { ASSERT_TRUE(engine::SceneManager::Of(engine_).LoadSceneNow(scene)); }

    engine::Engine engine_;
    LevelControl* loader_ = nullptr;
    testsupport::LogCapture log_;
};

TEST_F(LevelLoading, TheFirstInstanceRegistersAndLaterOnesStayInert) {
    EXPECT_EQ(LevelControl::CI.Get(), loader_);
    GameObject& second = GameObject::Create("Second");
    engine::DontDestroyOnLoad(second);
    second.AddComponent<LevelControl>();
    EXPECT_EQ(LevelControl::CI.Get(), loader_);
    engine::Destroy(&loader_->Owner());
    engine_.Frame();
    EXPECT_FALSE(LevelControl::CI);  // the inert one does not step in by itself
    StartAt("Lvl20.5");
    EXPECT_EQ(LevelControl::LevelNum, 1);  // nobody followed that load
    auto& third = GameObject::Create("Third").AddComponent<LevelControl>();
    EXPECT_EQ(LevelControl::CI.Get(), &third);
}

TEST_F(LevelLoading, AnyLoadOfALevelSetsItsIndexAndTheMainMenuLeavesIt) {
    EXPECT_EQ(LevelControl::LevelNum, 1);
    EXPECT_EQ(LevelControl::CurrentLevelName(), "Lvl1");
    StartAt("Lvl20.5");  // straight through the engine, not through the loader
    EXPECT_EQ(LevelControl::LevelNum, 22);
    EXPECT_EQ(LevelControl::CurrentLevel(), "20.5");
    StartAt("Lvl0");
    EXPECT_EQ(LevelControl::LevelNum, 22);
    EXPECT_EQ(LevelControl::CurrentLevelName(), "Lvl0");
}

TEST_F(LevelLoading, ALoaderThatComesWithEachSceneTakesOverFromTheLastOne) {
    engine::Destroy(&loader_->Owner());
    engine_.Frame();
    StartAt("Lvl11");
    LevelControl* first = LevelControl::CI.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LevelControl::LevelNum, 12);  // "11" is the 12th level
    first->LoadNextLevel(false);
    EXPECT_EQ(AfterFrame(), "Lvl12");
    ASSERT_TRUE(LevelControl::CI);
    EXPECT_EQ(LevelControl::CI.Get()->Owner().Name(), "Loader");
    EXPECT_EQ(LevelControl::LevelNum, 13);
    EXPECT_EQ(engine::SceneManager::Of(engine_).SceneLoaded.Count(),
              1u);  // the old one let go of the scene loads
}

TEST_F(LevelLoading, LoadLevelByIndexByNameAndByButton) {
    loader_->LoadLevel(22);
    EXPECT_EQ(LevelControl::LevelNum, 22);  // set before the load
    EXPECT_EQ(Running(), "Lvl1");           // the scene changes at the end of the frame
    EXPECT_EQ(AfterFrame(), "Lvl20.5");

    loader_->LoadLevel(std::string_view("4.5"));
    EXPECT_EQ(LevelControl::LevelNum, 5);
    EXPECT_EQ(AfterFrame(), "Lvl4.5");

    GameObject& button = GameObject::Create("45");
    EXPECT_EQ(engine::SendMessage(loader_->Owner(), "LoadLevel", &button), 1);
    EXPECT_EQ(LevelControl::LevelNum, 47);
    EXPECT_EQ(AfterFrame(), "Lvl45");
}

TEST_F(LevelLoading, IndicesAndNamesTheCatalogueLacks) {
    LevelControl::LevelNum = 3;
    loader_->LoadLevel(48);  // not in the catalogue: the main menu
    EXPECT_EQ(LevelControl::LevelNum, 0);
    EXPECT_EQ(AfterFrame(), "Lvl0");

    StartAt("Lvl2");
    loader_->LoadLevel(std::string_view("46"));  // still tried; the build has no such scene
    EXPECT_EQ(LevelControl::LevelNum, 2);
    EXPECT_EQ(AfterFrame(), "Lvl2");
    EXPECT_TRUE(log_.Contains("no scene \"Lvl46\" in the content"));
}

TEST_F(LevelLoading, LoadNextLevelWalksTheCatalogueAndEndsInTheMainMenu) {
    loader_->LoadNextLevel(false);  // 1 -> 2
    EXPECT_EQ(LevelControl::LevelNum, 2);
    EXPECT_EQ(AfterFrame(), "Lvl2");

    StartAt("Lvl45");
    EXPECT_EQ(LevelControl::LevelNum, 47);
    loader_->LoadNextLevel(false);  // past the last level
    EXPECT_EQ(LevelControl::LevelNum, 0);
    EXPECT_EQ(AfterFrame(), "Lvl0");

    StartAt("Lvl2");
    loader_->LoadNextLevel(false);  // the build lacks "Lvl3": the main menu instead
    EXPECT_EQ(LevelControl::LevelNum, 0);
    EXPECT_EQ(AfterFrame(), "Lvl0");
}

TEST_F(LevelLoading, ResetRestartsTheRunningLevel) {
    StartAt("Lvl21");
    const auto before = engine_.Find("Level21")->InstanceId();
    loader_->ResetCurrentLevel();
    EXPECT_EQ(AfterFrame(), "Lvl21");
    const auto after_reset = engine_.Find("Level21")->InstanceId();
    EXPECT_NE(after_reset, before);
    loader_->ResetCurrentLevelForHint();
    EXPECT_EQ(AfterFrame(), "Lvl21");
    EXPECT_NE(engine_.Find("Level21")->InstanceId(), after_reset);
    EXPECT_EQ(LevelControl::LevelNum, 23);
}

TEST_F(LevelLoading, LoadMainMenuGoesToLvl0) {
    StartAt("Lvl21");
    loader_->LoadMainMenu();
    EXPECT_EQ(LevelControl::LevelNum, 0);
    EXPECT_EQ(AfterFrame(), "Lvl0");
    EXPECT_EQ(LevelControl::LevelNum, 0);
}

// ---- star gates ---------------------------------------------------------------------------------

class StarGates : public LevelLoading {
  protected:
    void SetUp() override {
        LevelLoading::SetUp();
        // A message box that survives the loads: a hidden root with its text label.
        GameObject& ui = GameObject::Create("Ui");
        engine::DontDestroyOnLoad(ui);
        ui.SetActive(false);
        ui_ = &ui.AddComponent<game::UiManager>();
        GameObject& box = GameObject::Create("Box");
        engine::DontDestroyOnLoad(box);
        box.SetActive(false);
        box_label_ = &box.AddComponent<engine::ui::Label>();
        ui_->MsgShowGo = &box;
        ui.SetActive(true);
        box_ = &box;
        // Levels 11..20 need 10 stars, 21..25 need 20.
        LevelControl::LvlsNeededStars.emplace();
        for (int k = 11; k <= 20; ++k) (*LevelControl::LvlsNeededStars)[k] = 10;
        for (int k = 21; k <= 25; ++k) (*LevelControl::LvlsNeededStars)[k] = 20;
        log_.Clear();
    }
    bool MessageShown() const { return box_->ActiveSelf(); }

    game::UiManager* ui_ = nullptr;
    GameObject* box_ = nullptr;
    engine::ui::Label* box_label_ = nullptr;
};

TEST_F(StarGates, TooFewStarsShowTheMessageAndNothingElseChanges) {
    STS::TotalStar = 7;
    LevelControl::LevelNum = 10;
    loader_->LoadNextLevel(false);  // into level 11: 3 stars missing
    EXPECT_EQ(LevelControl::LevelNum, 10);
    ASSERT_TRUE(MessageShown());
    EXPECT_EQ(box_label_->Text, "Collect 3 Stars to unlock next stage.");
    EXPECT_EQ(box_label_->Alignment, engine::ui::TextAlignment::Justified);
    EXPECT_EQ(game::UiMsgResult::Result, -1);
    EXPECT_EQ(AfterFrame(), "Lvl1");

    box_->SetActive(false);
    STS::TotalStar = 19;
    loader_->LoadLevel(22);  // one star missing: the singular
    EXPECT_EQ(LevelControl::LevelNum, 10);
    ASSERT_TRUE(MessageShown());
    EXPECT_EQ(box_label_->Text, "Collect 1 Star to unlock next stage.");
    EXPECT_EQ(AfterFrame(), "Lvl1");
}

// The catalogue names 47 levels; the content holds a few. Whatever way a missing one is asked
// for, the player reads why in the box, the running scene and the index stay.
TEST_F(StarGates, ASceneTheContentLacksIsToldInTheMessageBox) {
    STS::TotalStar = 30;
    struct Case {
        const char* what;
        std::function<void()> load;
        const char* message;
    };
    const Case cases[] = {
        {"by index", [&] { loader_->LoadLevel(3); }, "Level 3 is not in this version of the game yet."},
        {"gated, by index", [&] { loader_->LoadLevel(14); },
         "Level 13 is not in this version of the game yet."},
        {"by name", [&] { loader_->LoadLevel(std::string_view("33")); },
         "Level 33 is not in this version of the game yet."},
        {"by a name the catalogue lacks", [&] { loader_->LoadLevel(std::string_view("x")); },
         "Level x is not in this version of the game yet."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box_->SetActive(false);
        LevelControl::LevelNum = 1;
        c.load();
        EXPECT_EQ(LevelControl::LevelNum, 1);
        ASSERT_TRUE(MessageShown());
        EXPECT_EQ(box_label_->Text, c.message);
        EXPECT_EQ(AfterFrame(), "Lvl1");
    }
    // The next level missing: back to the menu, as past the last level.
    box_->SetActive(false);
    StartAt("Lvl2");
    loader_->LoadNextLevel(false);
    EXPECT_FALSE(MessageShown());
    EXPECT_EQ(AfterFrame(), "Lvl0");
    EXPECT_EQ(LevelControl::LevelNum, 0);
    EXPECT_EQ(LevelControl::MissingSceneMessage("Lvl0"),
              "The main menu is missing from this copy of the game.");
}

TEST_F(StarGates, EnoughStarsForceAndUngatedLevelsPass) {
    STS::TotalStar = 7;
    LevelControl::LevelNum = 21;
    loader_->LoadNextLevel(true);  // Force skips the gate of level 22
    EXPECT_EQ(LevelControl::LevelNum, 22);
    EXPECT_EQ(AfterFrame(), "Lvl20.5");
    EXPECT_FALSE(MessageShown());

    STS::TotalStar = 20;  // exactly what is needed
    loader_->LoadLevel(23);
    EXPECT_EQ(AfterFrame(), "Lvl21");

    STS::TotalStar = 0;
    loader_->LoadLevel(2);  // the map holds no gate for level 2
    EXPECT_EQ(AfterFrame(), "Lvl2");
    loader_->LoadLevel(std::string_view("20.5"));  // by name: never gated
    EXPECT_EQ(AfterFrame(), "Lvl20.5");
    EXPECT_FALSE(MessageShown());
}

TEST_F(StarGates, NoMapNoGateAndNoMessageBoxStillRefuses) {
    LevelControl::LvlsNeededStars.reset();
    loader_->LoadLevel(22);
    EXPECT_EQ(AfterFrame(), "Lvl20.5");

    LevelControl::LvlsNeededStars.emplace();
    (*LevelControl::LvlsNeededStars)[23] = 5;
    engine::Destroy(&ui_->Owner());
    engine_.Frame();
    loader_->LoadLevel(23);  // refused without a box to tell it in
    EXPECT_EQ(LevelControl::LevelNum, 22);
    EXPECT_EQ(AfterFrame(), "Lvl20.5");
}

TEST(StarGateMessage, CountsStarsInTheSingularAndThePlural) {
    EXPECT_EQ(LevelControl::StarGateMessage(1), "Collect 1 Star to unlock next stage.");
    EXPECT_EQ(LevelControl::StarGateMessage(2), "Collect 2 Stars to unlock next stage.");
    EXPECT_EQ(LevelControl::StarGateMessage(120), "Collect 120 Stars to unlock next stage.");
}

// ---- progress-driven loads ------------------------------------------------------------------------

TEST_F(LevelLoading, LoadFirstUnPassedLevelSkipsLockedAndFinishedLevels) {
    ASSERT_TRUE(NewSaveRecord());
    for (int k = 1; k <= 4; ++k) STS::SetLevelStar(k, 1 + k % 3, 0);  // finished
    // Level 5 ("4.5") is still locked (-1); 22 ("20.5") is reachable, unfinished.
    STS::SetLevelStar(22, 0, 0);
    ASSERT_EQ(STS::GetLevelStars(5), -1);
    loader_->LoadFirstUnPassedLevel();
    EXPECT_EQ(LevelControl::LevelNum, 22);
    EXPECT_EQ(AfterFrame(), "Lvl20.5");

    for (int k = 1; k <= 47; ++k) STS::SetLevelStar(k, 3, 0);
    loader_->LoadFirstUnPassedLevel();  // all finished: the first level
    EXPECT_EQ(LevelControl::LevelNum, 1);
    EXPECT_EQ(AfterFrame(), "Lvl1");
}

TEST_F(LevelLoading, MaxLevelIndexPassedFollowsTheSaveRecord) {
    EXPECT_EQ(loader_->MaxLevelIndexPassed(), 0);  // no save record
    ASSERT_TRUE(NewSaveRecord());
    EXPECT_EQ(STS::VS()->MaxLevelPassed, "0");
    EXPECT_EQ(loader_->MaxLevelIndexPassed(), 0);
    STS::VS()->MaxLevelPassed = "20.5";
    EXPECT_EQ(loader_->MaxLevelIndexPassed(), 22);
    EXPECT_EQ(loader_->LastLevelPassed, "20.5");
    EXPECT_EQ(loader_->LastLevelPassedInd, 22);
    loader_->LastLevelPassedInd = 30;  // the cache is trusted while the name stays the same
    EXPECT_EQ(loader_->MaxLevelIndexPassed(), 30);
    STS::VS()->MaxLevelPassed = "45";
    EXPECT_EQ(loader_->MaxLevelIndexPassed(), 47);
    STS::LoadOK = false;  // a failed load hides the record
    EXPECT_EQ(loader_->MaxLevelIndexPassed(), 0);
}

TEST_F(LevelLoading, LoadLastUnlockedLevelLoadsTheLevelAfterTheFurthestPassed) {
    ASSERT_TRUE(NewSaveRecord());
    loader_->LoadLastUnlockedLevel();  // a new record ("0"): the first level
    EXPECT_EQ(LevelControl::LevelNum, 1);
    EXPECT_EQ(AfterFrame(), "Lvl1");
    STS::VS()->MaxLevelPassed = "20.5";
    loader_->LoadLastUnlockedLevel();
    EXPECT_EQ(LevelControl::LevelNum, 23);
    EXPECT_EQ(AfterFrame(), "Lvl21");
    STS::VS()->MaxLevelPassed = "45";  // all passed: nothing after the last, the main menu
    loader_->LoadLastUnlockedLevel();
    EXPECT_EQ(AfterFrame(), "Lvl0");
    EXPECT_EQ(LevelControl::LevelNum, 0);
}

// ---- the ad step --------------------------------------------------------------------------------

// A stand-in ad controller: an ad is due and loaded unless told otherwise, and showing it takes
// three frames, during which play time goes on.
class FakeAds : public game::AdManager {
  public:
    bool due = true;
    bool loaded = true;
    int shows = 0;
    int loads = 0;
    float max_wait = 0;
    bool waiting_hang = false;
    bool msg_on_error = true;
    std::string scene_during_ad;
    int level_during_ad = -1;

    bool CanShowAdNow() override { return due; }
    bool IsInterstitialAdLoaded() override { return loaded; }
    void LoadInterstitialAdIfNeeded() override { ++loads; }
    engine::Routine SyncShowInterstitialAd(float MaxLoadWait, bool ShowWaitingHang,
                                           bool ShowMsgOnError) override {
        ++shows;
        max_wait = MaxLoadWait;
        waiting_hang = ShowWaitingHang;
        msg_on_error = ShowMsgOnError;
        for (int i = 0; i < 3; ++i) {
            co_await engine::NextFrame{};
            if (game::ValuesToSave* vs = STS::VS()) vs->PlayedTime += 10;
        }
        scene_during_ad = engine::SceneManager::Current().ActiveSceneName();
        level_during_ad = LevelControl::LevelNum;
    }
};

class AdStep : public LevelLoading {
  protected:
    void SetUp() override {
        LevelLoading::SetUp();
        GameObject& holder = GameObject::Create("Ads");
        engine::DontDestroyOnLoad(holder);
        ads_ = &holder.AddComponent<FakeAds>();
        game::AdManager::_CI = ads_;
        ASSERT_TRUE(NewSaveRecord());
        STS::VS()->PlayedTime = 600;
        STS::VS()->LastAdShown = 100;
        engine::SceneManager::Of(engine_).SceneLoaded.Add(
            engine::Callback<const std::string&>(this, &AdStep::OnLoaded));
    }
    // Frames until the next load, which must be of `scene` (-1 when none comes in 20 frames).
    int FramesUntil(const std::string& scene) {
        const int before = loads_;
        for (int frame = 1; frame <= 20; ++frame) {
            engine_.Frame();
            if (loads_ != before) return Running() == scene ? frame : -1;
        }
        return -1;
    }
    void OnLoaded(const std::string&) { ++loads_; }

    FakeAds* ads_ = nullptr;
    int loads_ = 0;
};

TEST_F(AdStep, ADueLoadedAdIsShownFirstAndItsTimeDoesNotCount) {
    STS::VS()->PassedLevelFromLastAd = 7;
    loader_->LoadLevel(22);
    EXPECT_EQ(ads_->shows, 1);
    EXPECT_EQ(STS::VS()->LastAdShown, 600);  // when the ad began
    EXPECT_EQ(STS::VS()->PassedLevelFromLastAd, 0);
    EXPECT_EQ(FramesUntil("Lvl20.5"), 3);
    EXPECT_EQ(ads_->scene_during_ad, "Lvl1");  // the old scene stays while the ad plays
    EXPECT_EQ(ads_->level_during_ad, 22);      // but the index already names the target
    EXPECT_FLOAT_EQ(ads_->max_wait, 3.5f);
    EXPECT_TRUE(ads_->waiting_hang);
    EXPECT_FALSE(ads_->msg_on_error);
    EXPECT_EQ(STS::VS()->PlayedTime, 630);
    EXPECT_EQ(STS::VS()->LastAdShown, 630);  // taken again when the ad was over
}

TEST_F(AdStep, TheWinCountStartsAtOneAfterALongRun) {
    for (const auto& [before, after] : {std::pair{12, 0}, std::pair{13, 1}, std::pair{40, 1}}) {
        STS::VS()->PassedLevelFromLastAd = before;
        loader_->ResetCurrentLevel();
        EXPECT_EQ(STS::VS()->PassedLevelFromLastAd, after) << before;
        EXPECT_EQ(FramesUntil("Lvl1"), 3);
    }
    EXPECT_EQ(ads_->shows, 3);
}

TEST_F(AdStep, ADueAdNotLoadedIsAskedForAndTheLoadGoesOn) {
    ads_->loaded = false;
    loader_->LoadNextLevel(false);
    EXPECT_EQ(ads_->shows, 0);
    EXPECT_EQ(ads_->loads, 1);
    EXPECT_EQ(FramesUntil("Lvl2"), 1);
    EXPECT_EQ(STS::VS()->LastAdShown, 100);

    ads_->due = false;
    loader_->LoadLevel(std::string_view("20.5"));
    EXPECT_EQ(FramesUntil("Lvl20.5"), 1);
    EXPECT_EQ(ads_->loads, 1);
    EXPECT_EQ(ads_->shows, 0);
}

TEST_F(AdStep, HintRestartsAndTheMainMenuNeverShowAnAd) {
    loader_->ResetCurrentLevelForHint();
    EXPECT_EQ(FramesUntil("Lvl1"), 1);
    loader_->LoadMainMenu();
    EXPECT_EQ(FramesUntil("Lvl0"), 1);
    EXPECT_EQ(ads_->shows, 0);
    EXPECT_EQ(ads_->loads, 0);
}

TEST_F(AdStep, PastTheLastLevelTheMainMenuComesThroughTheAdStep) {
    StartAt("Lvl45");
    loader_->LoadNextLevel(false);
    EXPECT_EQ(LevelControl::LevelNum, 0);
    EXPECT_EQ(FramesUntil("Lvl0"), 3);
    EXPECT_EQ(ads_->shows, 1);
}

TEST_F(AdStep, NoSaveRecordOrNoControllerMeansNoAd) {
    STS::LoadOK = false;
    loader_->LoadLevel(2);
    EXPECT_EQ(FramesUntil("Lvl2"), 1);
    STS::LoadOK = true;
    game::AdManager::_CI = nullptr;
    loader_->LoadLevel(1);
    EXPECT_EQ(FramesUntil("Lvl1"), 1);
    EXPECT_EQ(ads_->shows + ads_->loads, 0);
}

}  // namespace
