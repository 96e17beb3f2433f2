#pragma once
// HintManager: the hint panel of a level. It shows how many of the level's hints the player has
// unlocked and how many there are, replays the solution up to the last unlocked hint, and
// unlocks one more for a watched rewarded video. The unlocked counts live per level in the save
// record's LevelsHints table; the static operations below read and write them.
//
// One per level scene, on the panel's object; the level binds ShowThis, HideThis,
// ShowHintSolution and UnlockAnotherHint to its hint button and the panel's buttons.

#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine::ui {
class Label;
}

namespace game {

class HintManager : public engine::Component {
  public:
    // The panel of the running level; none without one.
    static engine::Ref<HintManager> _CI;

    // --- level data -----------------------------------------------------------------------------
    engine::Ref<engine::ui::Label> TotalHintCount;         // shows TotalHint
    engine::Ref<engine::ui::Label> AvailabeHintCount;      // shows unlocked / total, "1/3"
    engine::Ref<engine::GameObject> BtnUnlockAnotherHint;  // a WidgetCollider and a UISprite
    engine::Ref<engine::GameObject> BtnShowHintSolution;

    // --- state ----------------------------------------------------------------------------------
    int TotalHint = 0;     // the level's hints: the hint player's highest group
    int AvailabeHint = 0;  // unlocked, 0 ... TotalHint
    bool IsAding = false;  // a rewarded ad is being shown for this panel

    // --- the unlocked counts in the save record (nothing without a readable record) --------------
    // The stored count; a missing, empty or non-numeric entry gives 0.
    static int GetAvailableHint(std::string_view LevelName);
    static int GetAvailableHint(int LevelIndex);
    static void SetAvailableHint(std::string_view LvlName, int HintCount);
    static void SetAvailableHint(int LvlIndex, int HintCount);
    // The stored count plus one; the ad controller's reward calls the by-index form.
    static void AddOneAvailableHint(std::string_view LvlName);
    static void AddOneAvailableHint(int LvlIndex);

    // --- the panel ------------------------------------------------------------------------------
    // Reads the counts again and shows them; switches the two buttons to match.
    void SetLabels();
    void ShowThis();
    void HideThis();
    // Restarts the level replaying every unlocked hint; nothing with none unlocked.
    void ShowHintSolution();
    // Shows a rewarded video for one more hint, unless one is under way.
    void UnlockAnotherHint();
    engine::Routine SyncUnlockAnotherHint();
    void DiEnBtnUnlockAnotherHint(bool enable);
    void DiEnBtnShowHintSolution(bool enable);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // No panel, as at program start (registered with the type).
    static void ResetStatics();
};

}  // namespace game
