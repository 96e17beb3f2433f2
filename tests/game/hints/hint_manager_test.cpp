// The hint panel: its labels and buttons for each count of unlocked and total hints, the first
// levels' three hints, the solution button, the rewarded ad that unlocks one more, and the
// per-level counts in the save record.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/platform/data_dir.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/widgets.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/hints/class_hint_cp.hpp"
#include "game/hints/hint_manager.hpp"
#include "game/progress/level_control.hpp"
#include "game/progress/my_ja.hpp"
#include "game/progress/sts.hpp"
#include "game/progress/values_to_save.hpp"

namespace {

namespace fs = std::filesystem;
using game::ClassHint_CP;
using game::HintManager;

// A level reduced to what the panel meets: the game's services, a hint player with three groups
// and the panel with its two labels and two buttons.
constexpr const char* kPanelScene = R"({
  "format": 1,
  "objects": [
    {"name": "GameServices", "components": [{"type": "STS"}, {"type": "LevelControl"}]},
    {"name": "HintPanel",
     "components": [{"type": "HintManager", "TotalHintCount": "HintPanel/Total",
                     "AvailabeHintCount": "HintPanel/Available",
                     "BtnUnlockAnotherHint": "HintPanel/BtnUnlock", "BtnShowHintSolution": "HintPanel/BtnShow"}],
     "children": [
       {"name": "Total", "components": [{"type": "Label"}]},
       {"name": "Available", "components": [{"type": "Label"}]},
       {"name": "BtnUnlock", "components": [{"type": "WidgetCollider"}, {"type": "UISprite", "Color": [0.2, 0.4, 0.6, 1]},
                                            {"type": "Button"}]},
       {"name": "BtnShow", "components": [{"type": "WidgetCollider"}, {"type": "UISprite", "Color": [0.6, 0.4, 0.2, 1]},
                                          {"type": "Button"}]}
     ]},
    {"name": "Hints",
     "components": [{"type": "ClassHint_CP", "Hints": [
       {"Move": false, "PressBtnIndex": 99}, {"HintGroup": 2, "Move": false, "PressBtnIndex": 99},
       {"HintGroup": 3, "Move": false, "PressBtnIndex": 99}]}]}
  ]
})";

// A rewarded ad that plays for a few frames and then pays out as the ad controller does: one
// hint more for the running level, and a save.
class StandInRewardAds : public game::AdManager {
  public:
    bool pays = true;
    int shown = 0;
    engine::Routine SyncShowRewardAd(float, bool, bool) override {
        ++shown;
        for (int i = 0; i < 5; ++i) co_await engine::NextFrame{};
        if (!pays) co_return;
        HintManager::AddOneAvailableHint(game::LevelControl::CurrentLevelIndex());
        if (game::STS::CI) game::STS::CI->SaveGame();
    }
};

class HintPanel : public ::testing::Test {
  protected:
    HintPanel() {
        fs::create_directories(content_ / "scenes");
        for (const char* level : {"Lvl2", "Lvl7"})
            std::ofstream(content_ / "scenes" / (std::string(level) + ".json")) << kPanelScene;
    }
    ~HintPanel() override {
        engine_.reset();
        fs::remove_all(root_);
    }

    // Loads a level; `before_start` runs after its objects are made, before their first frame.
    template <class F>
    void Load(const std::string& scene, F before_start) {
        engine_.reset();
        engine_ = std::make_unique<engine::Engine>(std::make_unique<engine::FixedClock>(1.0 / 45.0));
        engine::SceneManager::Of(*engine_).SetContentDir(content_);
        std::string error;
        ASSERT_TRUE(engine::SceneManager::Of(*engine_).LoadSceneNow(scene, &error)) << error;
        panel_ = HintManager::_CI.Get();
        ASSERT_NE(panel_, nullptr);
        before_start();
        engine_->Frame();
    }
    void Load(const std::string& scene) {
        Load(scene, [] {});
    }

    std::string Shown() const { return panel_->AvailabeHintCount->Text; }
    static bool On(const engine::Ref<engine::GameObject>& button) {
        const bool area = button->GetComponent<engine::ui::WidgetCollider>()->Enabled();
        const float alpha = button->GetComponent<engine::ui::UISprite>()->Alpha();
        EXPECT_EQ(alpha, area ? 1.0f : 0.5f) << button->Name();
        return area;
    }

    fs::path root_ = fs::temp_directory_path() / ("lodestone-hint-panel-" + std::to_string(::getpid()));
    fs::path content_ = root_ / "content";
    engine::ScopedPersistentDataPath data_{(root_ / "data").string()};
    std::unique_ptr<engine::Engine> engine_;
    HintManager* panel_ = nullptr;
};

TEST_F(HintPanel, LabelsAndButtonsFollowTheUnlockedAndTotalHints) {
    const struct {
        const char* what;
        int stored;  // -1: no record
        bool no_steps;
        const char* shown;
        bool unlock_on, show_on;
    } cases[] = {
        {"no record", -1, false, "0/3", true, false},
        {"one of three", 1, false, "1/3", true, true},
        {"more stored than there are", 5, false, "3/3", false, true},
        {"a level without a solution", 2, true, "0/0", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Load("Lvl7", [&] {
            if (c.stored >= 0) HintManager::SetAvailableHint("7", c.stored);
            if (c.no_steps) {
                ClassHint_CP::_CI->Hints.clear();
                ClassHint_CP::_CI->AvailabeHint = 0;
            }
        });
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(panel_->TotalHintCount->Text, c.no_steps ? "0" : "3");
        EXPECT_EQ(On(panel_->BtnUnlockAnotherHint), c.unlock_on);
        EXPECT_EQ(On(panel_->BtnShowHintSolution), c.show_on);
        // The colour of a dimmed button stays; only its alpha changes.
        EXPECT_FLOAT_EQ(panel_->BtnUnlockAnotherHint->GetComponent<engine::ui::UISprite>()->Color.r, 0.2f);
        HintManager::SetAvailableHint("7", 0);
        engine_->NotifyAppQuit();
    }
}

TEST_F(HintPanel, LevelTwoOffersThreeHintsAfterEveryStart) {
    Load("Lvl2");
    EXPECT_EQ(Shown(), "3/3");
    HintManager::SetAvailableHint("2", 0);
    engine_->NotifyAppQuit();  // saved with 0
    Load("Lvl2");
    EXPECT_EQ(Shown(), "3/3");
}

TEST_F(HintPanel, ARewardedAdUnlocksExactlyOneMoreAndTheGameIsSaved) {
    StandInRewardAds* ads = nullptr;
    Load("Lvl7", [&] {
        auto g = engine::GameObject::CreateDetached("Ads");
        ads = &g->AddComponent<StandInRewardAds>();
        engine_->AdoptRoot(std::move(g));
        game::AdManager::_CI = ads;
    });
    ASSERT_EQ(Shown(), "0/3");
    panel_->UnlockAnotherHint();
    panel_->UnlockAnotherHint();  // a second tap while the ad runs
    EXPECT_TRUE(panel_->IsAding);
    EXPECT_EQ(ads->shown, 1);
    for (int i = 0; i < 7; ++i) engine_->Frame();  // the ad is over; the labels wait 0.14 s
    EXPECT_EQ(HintManager::GetAvailableHint("7"), 1);
    EXPECT_EQ(Shown(), "0/3");
    for (int i = 0; i < 7 && panel_->IsAding; ++i) engine_->Frame();
    EXPECT_FALSE(panel_->IsAding);
    EXPECT_EQ(Shown(), "1/3");
    EXPECT_TRUE(On(panel_->BtnShowHintSolution));
    // The save holds it: a new run of the game finds it.
    Load("Lvl7");
    EXPECT_EQ(Shown(), "1/3");

    // An ad without its reward leaves the count; the labels are read again all the same.
    Load("Lvl7", [&] {
        auto g = engine::GameObject::CreateDetached("Ads");
        ads = &g->AddComponent<StandInRewardAds>();
        ads->pays = false;
        engine_->AdoptRoot(std::move(g));
        game::AdManager::_CI = ads;
    });
    panel_->UnlockAnotherHint();
    for (int i = 0; i < 20 && panel_->IsAding; ++i) engine_->Frame();
    EXPECT_FALSE(panel_->IsAding);
    EXPECT_EQ(Shown(), "1/3");
}

TEST_F(HintPanel, TheSolutionButtonRestartsTheLevelWithTheUnlockedHints) {
    Load("Lvl7");
    panel_->ShowHintSolution();  // none unlocked: nothing
    EXPECT_EQ(ClassHint_CP::ShowHint, 0);
    HintManager::SetAvailableHint("7", 2);
    panel_->SetLabels();
    panel_->ShowHintSolution();
    EXPECT_EQ(ClassHint_CP::ShowHint, 2);
    engine_->Frame();  // the level is loaded again at the end of the frame
    const ClassHint_CP* player = ClassHint_CP::_CI.Get();
    ASSERT_NE(player, nullptr);
    engine_->Frame();
    EXPECT_TRUE(player->HintShowed) << "the new scene's player replays";
    for (int i = 0; i < 45 && player->HintShowed; ++i) engine_->Frame();
    EXPECT_EQ(player->IndexCurHint, 2) << "up to the second group";
}

TEST_F(HintPanel, StoredCountsByNameAndIndex) {
    Load("Lvl7");
    game::ValuesToSave* vs = game::STS::VS();
    ASSERT_NE(vs, nullptr);
    const int index = game::LevelControl::LevelIndexByName("7");
    EXPECT_EQ(HintManager::GetAvailableHint("7"), 0) << "no record";
    HintManager::SetAvailableHint(index, 4);
    EXPECT_EQ(HintManager::GetAvailableHint("7"), 4);
    HintManager::AddOneAvailableHint("7");
    HintManager::AddOneAvailableHint(index);
    EXPECT_EQ(HintManager::GetAvailableHint(index), 6);
    for (const char* bad : {"", "x", "3x", "-"}) {
        vs->LevelsHints = game::MyJa::EditStringMJ("7", bad, vs->LevelsHints);
        EXPECT_EQ(HintManager::GetAvailableHint("7"), 0) << '"' << bad << '"';
    }
}

}  // namespace
