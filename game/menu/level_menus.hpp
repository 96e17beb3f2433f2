#pragma once
// The level selection menus of the main menu scene: MainMenu switches between the start menu
// and one stage's grid of level buttons; LevelGroups is one stage entry of the start menu (its
// stars, its lock, its picture, its star requirement, its grid); LevelBtns is one level button
// of a grid. A stage opens when the player's total stars reach its requirement; inside an open
// stage every level up to the furthest one reached can be started.
//
// The stage entries and the level buttons answer the click of the Button on their own object.
// A level's picture is the interface picture "LevelsSS/Lvl" + its name (engine::ui::UISprite::
// PictureFile); a level without one keeps the sprite as the scene has it.

#include <cstdint>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/widgets.hpp"

namespace game {

// One per main menu scene.
class MainMenu : public engine::Component {
  public:
    static engine::Ref<MainMenu> _CI;
    // The stage grid shown now, or none.
    static engine::Ref<engine::GameObject> ActiveGroup;

    engine::Ref<engine::GameObject> StartMenu;         // the start menu panel
    engine::Ref<engine::GameObject> LevelsGridParent;  // the panel holding the stage grids
    engine::Ref<engine::ui::Label> TotalStarLabel;     // the player's total stars
    bool JustStarted = true;                           // no page sound for the first showing

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    // Back to the list of stages.
    void ShowStartMenu();
    // One stage's grid in place of the start menu.
    void ShowMe(engine::GameObject* GroupMenu);

    // No menu, as at program start (part of the game's statics reset).
    static void ResetStatics();
};

// One stage entry of the start menu.
class LevelGroups : public engine::Component {
  public:
    engine::Ref<engine::GameObject> ParentGrids;       // where the stage grids are collected
    engine::Ref<engine::GameObject> Grid;              // this stage's grid (with a GridLayout)
    engine::Ref<engine::GameObject> LevelBtnTemplate;  // the level button to copy
    engine::Ref<engine::ui::Label> ThisGroupLabel;     // "Stage N" and the level range
    engine::Ref<engine::ui::Label> StarsLabel;         // stars collected / stars possible
    std::int32_t GroupNumber = 1;
    std::int32_t StartLevelIndex = 1, EndLevelIndex = 10;  // inclusive
    std::int32_t StarsRequired = 0;                        // total stars that open the stage
    engine::Ref<engine::ui::Label> LabelRequiredStar;      // the requirement of a locked stage
    engine::Ref<engine::ui::UISprite> LevelExhibit;        // the stage's picture
    engine::Ref<engine::GameObject> Lock;                  // the lock mark
    bool Locked = false;

    // The stage set-up: the range, the labels, the lock, the picture, the star gates of the
    // stage's levels (the first stage to claim a level sets its gate) and the grid's buttons.
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    // The click: the error sound for a locked stage, else its grid.
    void OnClick();

    // "Requires", a line break and StarsRequired behind the run of spaces that centres it.
    static std::string RequiredStarText(int StarsRequired);

  private:
    void FillGrid(int start, int end, int reached);
    bool hooked_ = false;
};

// One level button of a stage grid (the template the grid copies).
class LevelBtns : public engine::Component {
  public:
    std::string LevelName = "0";
    std::string LevelLabel = "0-0";  // stage and position, as 2-7
    bool ManualLockCheck = false;    // LevelUnlocked is set by the stage, not read from the stars
    engine::Ref<engine::ui::UISprite> LevelExhibit;
    engine::Ref<engine::ui::Label> Label;
    engine::Ref<engine::GameObject> Locked;
    engine::Ref<engine::GameObject> Stars0, Stars1, Stars2, Stars3;
    bool LevelUnlocked = false;
    std::int32_t state = -1000;  // the star count shown last
    bool Awaked = false;

    // The one-time set-up: the caption and the picture.
    void FakeAwake();
    // The refresh: the stars and the lock, when the stars changed since the last showing.
    void OnEnable() override;
    void OnDisable() override;
    // Only the display of 0..3 stars; other values change nothing.
    void SetStars(int starCount);
    // The click: the error sound for a level not reached, else that level.
    void LoadThisLevel();

  private:
    bool hooked_ = false;
};

}  // namespace game
