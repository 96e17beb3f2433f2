// The level selection menus on a small menu built here: a stage's set-up (its labels, stars,
// lock, gates and grid of buttons), the level buttons' refresh and lock, and switching between
// the start menu and a stage's grid.
#include "game/menu/level_menus.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/reflect/instantiate.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/grid.hpp"
#include "engine/ui/label.hpp"
#include "game/progress/level_control.hpp"
#include "game/progress/sts.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using engine::GameObject;
using engine::ui::Label;
using game::LevelBtns;
using game::LevelControl;
using game::LevelGroups;
using game::MainMenu;
using game::STS;

GameObject& ChildOf(GameObject& parent, const std::string& name, bool active = true) {
    GameObject& g = parent.AttachChild(GameObject::CreateDetached(name));
    g.SetActive(active);
    return g;
}

class LevelMenus : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::SceneManager::Of(engine_).SetContentDir(std::filesystem::path(LODESTONE_TEST_DATA_DIR) /
                                                        "levels");
        GameObject& keeper = GameObject::Create("Keeper");
        engine::DontDestroyOnLoad(keeper);
        keeper.AddComponent<LevelControl>();
        ASSERT_TRUE(engine::SceneManager::Of(engine_).LoadSceneNow("Lvl0"));
        STS::InitializeValuesToSave();
        STS::InitializeLevelStrings();
        STS::LoadOK = true;

        // The level button to copy: a caption, a lock and the four star displays.
        template_ = GameObject::CreateDetached("LevelBtn");
        template_->AddComponent<engine::ui::WidgetCollider>();
        template_->AddComponent<engine::ui::Button>();
        auto& btn = template_->AddComponent<LevelBtns>();
        GameObject& caption = ChildOf(*template_, "Caption");
        btn.Label = &caption.AddComponent<Label>();
        btn.Locked = &ChildOf(*template_, "Lock");
        btn.Stars0 = &ChildOf(*template_, "Stars0", false);
        btn.Stars1 = &ChildOf(*template_, "Stars1", false);
        btn.Stars2 = &ChildOf(*template_, "Stars2", false);
        btn.Stars3 = &ChildOf(*template_, "Stars3", false);

        GameObject& root = GameObject::Create("Menu");
        root.SetActive(false);
        menu_ = &root.AddComponent<MainMenu>();
        menu_->StartMenu = &ChildOf(root, "StartMenu");
        menu_->LevelsGridParent = &ChildOf(root, "LevelsGrid");
        menu_->TotalStarLabel = &ChildOf(root, "Total").AddComponent<Label>();
        root_ = &root;
    }

    // A stage entry on the start menu, woken with the menu's first frame.
    LevelGroups& Stage(int number, int start, int end, int required) {
        GameObject& entry = ChildOf(*menu_->StartMenu, "Stage" + std::to_string(number), false);
        entry.AddComponent<engine::ui::WidgetCollider>();
        entry.AddComponent<engine::ui::Button>();
        auto& stage = entry.AddComponent<LevelGroups>();
        stage.GroupNumber = number;
        stage.StartLevelIndex = start;
        stage.EndLevelIndex = end;
        stage.StarsRequired = required;
        stage.ParentGrids = menu_->LevelsGridParent;
        GameObject& grid = ChildOf(entry, "Grid");
        auto& layout = grid.AddComponent<engine::ui::GridLayout>();
        layout.Columns = 3;
        layout.CellSize = {2, 1};
        layout.SetEnabled(false);
        stage.Grid = &grid;
        stage.LevelBtnTemplate = template_.get();
        stage.ThisGroupLabel = &ChildOf(entry, "Title").AddComponent<Label>();
        stage.StarsLabel = &ChildOf(entry, "Stars").AddComponent<Label>();
        stage.LabelRequiredStar = &ChildOf(entry, "Requires").AddComponent<Label>();
        stage.Lock = &ChildOf(entry, "Lock", false);
        entry.SetActive(true);
        return stage;
    }
    void Open() {
        root_->SetActive(true);
        engine_.Frame();  // the stages' set-up
    }
    static LevelBtns& Button(const LevelGroups& stage, std::size_t i) {
        return *stage.Grid->Child(i)->GetComponent<LevelBtns>();
    }
    static bool Shown(const engine::Ref<GameObject>& g) { return g && g->ActiveSelf(); }

    engine::Engine engine_;
    std::unique_ptr<GameObject> template_;
    MainMenu* menu_ = nullptr;
    GameObject* root_ = nullptr;
    testsupport::LogCapture log_;
};

TEST_F(LevelMenus, AnOpenStageCountsItsStarsAndFillsItsGrid) {
    STS::SetLevelStar(11, 3, 0);
    STS::SetLevelStar(12, -1, 0);  // a level inserted before a finished one: still -1
    STS::SetLevelStar(13, 2, 0);
    STS::SetLevelStar(14, 0, 0);
    STS::TotalStar = 20;
    LevelGroups& stage = Stage(2, 11, 20, 20);
    Open();
    EXPECT_FALSE(stage.Locked);
    EXPECT_EQ(stage.ThisGroupLabel->Text, "Stage 2\nLvL {11~20}");
    EXPECT_EQ(stage.StarsLabel->Text, "5/30");
    EXPECT_FALSE(Shown(stage.Lock));
    EXPECT_EQ(stage.Grid->Parent(), menu_->LevelsGridParent.Get());
    EXPECT_FALSE(stage.Grid->ActiveSelf());
    ASSERT_EQ(stage.Grid->ChildCount(), 10u);
    for (int k = 11; k <= 20; ++k) EXPECT_EQ(LevelControl::LvlsNeededStars->at(k), 20) << k;

    // Shown only when the stage opens: then each button shows its stars and its lock.
    stage.OnClick();
    EXPECT_EQ(MainMenu::ActiveGroup.Get(), stage.Grid.Get());
    EXPECT_FALSE(menu_->StartMenu->ActiveSelf());
    EXPECT_TRUE(menu_->LevelsGridParent->ActiveSelf());
    EXPECT_TRUE(stage.Grid->GetComponent<engine::ui::GridLayout>()->Enabled());
    const LevelBtns& first = Button(stage, 0);
    EXPECT_EQ(first.LevelName, "10");  // index 11
    EXPECT_EQ(first.Owner().Name(), "10");
    EXPECT_EQ(first.Label->Text, "2-1");
    EXPECT_TRUE(Shown(first.Stars3));
    EXPECT_FALSE(Shown(first.Stars0));
    EXPECT_FALSE(Shown(first.Locked));
    const LevelBtns& inserted = Button(stage, 1);
    EXPECT_TRUE(inserted.LevelUnlocked);  // before the furthest reached (index 14)
    EXPECT_FALSE(Shown(inserted.Locked));
    for (auto* s : {&inserted.Stars0, &inserted.Stars1, &inserted.Stars2, &inserted.Stars3})
        EXPECT_FALSE(Shown(*s));
    EXPECT_TRUE(Button(stage, 3).LevelUnlocked);
    EXPECT_FALSE(Button(stage, 4).LevelUnlocked);
    EXPECT_TRUE(Shown(Button(stage, 4).Locked));
    // Laid out three to a row, centred, rows going down.
    EXPECT_EQ(Button(stage, 4).Owner().GetTransform().LocalPosition(), engine::Vec3(0, -1, 0));
    EXPECT_EQ(Button(stage, 9).Owner().GetTransform().LocalPosition(), engine::Vec3(-2, -3, 0));

    menu_->ShowStartMenu();
    EXPECT_TRUE(menu_->StartMenu->ActiveSelf());
    EXPECT_FALSE(stage.Grid->ActiveSelf());
    EXPECT_FALSE(MainMenu::ActiveGroup);
}

TEST_F(LevelMenus, ALockedStageShowsItsRequirementAndNoButtons) {
    STS::TotalStar = 64;
    LevelGroups& free_stage = Stage(1, 1, 10, 0);
    LevelGroups& locked = Stage(4, 31, 40, 65);
    // Claims levels the fourth stage has already claimed, and runs past the catalogue's end.
    LevelGroups& overlapping = Stage(5, 38, 60, 88);
    Open();
    EXPECT_FALSE(free_stage.Locked);
    EXPECT_TRUE(locked.Locked);
    EXPECT_TRUE(Shown(locked.Lock));
    EXPECT_EQ(locked.LabelRequiredStar->Text, "Requires\n     65");
    EXPECT_EQ(locked.StarsLabel->Text, "0/30");
    EXPECT_EQ(locked.Grid->ChildCount(), 0u);
    locked.OnClick();
    EXPECT_FALSE(MainMenu::ActiveGroup);
    EXPECT_TRUE(menu_->StartMenu->ActiveSelf());

    EXPECT_EQ(overlapping.EndLevelIndex, 47);
    EXPECT_EQ(LevelControl::LvlsNeededStars->at(38), 65);  // the first stage to claim it
    EXPECT_EQ(LevelControl::LvlsNeededStars->at(41), 88);
    EXPECT_EQ(LevelControl::LvlsNeededStars->at(1), 0);
    EXPECT_EQ(menu_->TotalStarLabel->Text, "64");

    STS::TotalStar = 0;  // a stage that needs nothing is open to a new player
    EXPECT_FALSE(Stage(6, 1, 2, 0).Locked);
}

TEST(LevelMenuTexts, TheRequirementIsCentredUnderItsWord) {
    struct Case {
        int stars;
        const char* text;
    };
    for (const Case c : {Case{5, "Requires\n      5"}, Case{42, "Requires\n     42"},
                         Case{120, "Requires\n    120"}, Case{1500, "Requires\n 1500"}})
        EXPECT_EQ(LevelGroups::RequiredStarText(c.stars), c.text) << c.stars;
}

TEST_F(LevelMenus, ALevelButtonRefreshesOnlyWhenItsStarsChanged) {
    STS::SetLevelStar(2, 1, 0);
    std::unique_ptr<GameObject> copy = engine::InstantiateDetached(*template_);
    copy->GetComponent<LevelBtns>()->LevelName = "3";
    GameObject& g = engine::Engine::Current().AdoptRoot(std::move(copy));
    auto& btn = *g.GetComponent<LevelBtns>();
    EXPECT_FALSE(btn.LevelUnlocked);  // not reached (-1): locked by its stars
    EXPECT_TRUE(Shown(btn.Locked));
    g.SetActive(false);
    btn.LevelName = "2";
    g.SetActive(true);
    EXPECT_TRUE(btn.LevelUnlocked);
    EXPECT_TRUE(Shown(btn.Stars1));
    EXPECT_FALSE(Shown(btn.Locked));

    // Shown again with the same stars: left as it was, lock included.
    g.SetActive(false);
    btn.Locked->SetActive(true);
    g.SetActive(true);
    EXPECT_TRUE(Shown(btn.Locked));

    // Only 0..3 change the display.
    btn.SetStars(7);
    EXPECT_TRUE(Shown(btn.Stars1));
    btn.SetStars(0);
    EXPECT_TRUE(Shown(btn.Stars0));
    EXPECT_FALSE(Shown(btn.Stars1));

    // A level not reached plays the error sound and loads nothing; a reached one loads.
    btn.LevelUnlocked = false;
    g.GetComponent<engine::ui::Button>()->Click();
    engine_.Frame();
    EXPECT_EQ(engine::SceneManager::Of(engine_).ActiveSceneName(), "Lvl0");
    btn.LevelUnlocked = true;
    g.GetComponent<engine::ui::Button>()->Click();
    engine_.Frame();
    EXPECT_EQ(engine::SceneManager::Of(engine_).ActiveSceneName(), "Lvl2");
    EXPECT_EQ(LevelControl::LevelNum, 2);
}

}  // namespace
