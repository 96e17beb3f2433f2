/*
 * Runs the level selection, from the list of stages to the start of a level. Each LevelGroups
 * works out its stage's stars and lock in Start, records the star gates that LevelControl checks
 * later, and fills its hidden grid with copies of the level button if the stage is open. A click
 * on the stage hands that grid to MainMenu, which swaps it with the start menu and remembers it in
 * the static ActiveGroup. A click on a LevelBtns passes the level's name to LevelControl. Star
 * counts come from STS, and the buttons read theirs again whenever they are enabled.
 */
#include "game/menu/level_menus.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/event/event.hpp"
#include "engine/platform/log.hpp"
#include "engine/reflect/instantiate.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/grid.hpp"
#include "game/menu/register_types.hpp"
#include "game/progress/level_control.hpp"
#include "game/progress/sts.hpp"

namespace game {

namespace {

void DeclareMainMenu(engine::TypeBuilder<MainMenu>& t) {
    t.Field("StartMenu", &MainMenu::StartMenu);
    t.Field("LevelsGridParent", &MainMenu::LevelsGridParent);
    t.Field("TotalStarLabel", &MainMenu::TotalStarLabel);
    t.Operation("ShowStartMenu", &MainMenu::ShowStartMenu);
    t.Operation("ShowMe", &MainMenu::ShowMe);
}

void DeclareLevelGroups(engine::TypeBuilder<LevelGroups>& t) {
    t.Field("ParentGrids", &LevelGroups::ParentGrids);
    t.Field("Grid", &LevelGroups::Grid);
    t.Field("LevelBtnTemplate", &LevelGroups::LevelBtnTemplate);
    t.Field("ThisGroupLabel", &LevelGroups::ThisGroupLabel);
    t.Field("StarsLabel", &LevelGroups::StarsLabel);
    t.Field("GroupNumber", &LevelGroups::GroupNumber);
    t.Field("StartLevelIndex", &LevelGroups::StartLevelIndex);
    t.Field("EndLevelIndex", &LevelGroups::EndLevelIndex);
    t.Field("StarsRequired", &LevelGroups::StarsRequired);
    t.Field("LabelRequiredStar", &LevelGroups::LabelRequiredStar);
    t.Field("LevelExhibit", &LevelGroups::LevelExhibit);
    t.Field("Lock", &LevelGroups::Lock);
    t.Operation("OnClick", &LevelGroups::OnClick);
}

void DeclareLevelBtns(engine::TypeBuilder<LevelBtns>& t) {
    t.Field("LevelName", &LevelBtns::LevelName);
    t.Field("LevelLabel", &LevelBtns::LevelLabel);
    t.Field("ManualLockCheck", &LevelBtns::ManualLockCheck);
    t.Field("LevelExhibit", &LevelBtns::LevelExhibit);
    t.Field("Label", &LevelBtns::Label);
    t.Field("Locked", &LevelBtns::Locked);
    t.Field("Stars0", &LevelBtns::Stars0);
    t.Field("Stars1", &LevelBtns::Stars1);
    t.Field("Stars2", &LevelBtns::Stars2);
    t.Field("Stars3", &LevelBtns::Stars3);
    t.Field("LevelUnlocked", &LevelBtns::LevelUnlocked);
    t.Operation("LoadThisLevel", &LevelBtns::LoadThisLevel);
    t.Operation("SetStars", &LevelBtns::SetStars);
}

void PlaySound(STS::SoundEffs sound) {
    if (STS* sts = STS::CI.Get()) sts->Sound(sound);
}

// An unset reference is skipped, so callers can pass optional scene objects unchecked.
void Show(const engine::Ref<engine::GameObject>& g, bool shown) {
    if (g) g->SetActive(shown);
}

// The picture of a level, when the content has one; otherwise the sprite stays as it is.
void ShowLevelPicture(engine::ui::UISprite* sprite, const std::string& level_name) {
    if (!sprite) return;
    // Level "4.5" looks for "LevelsSS/Lvl4.5".
    const std::string picture = "LevelsSS/Lvl" + level_name;
    if (engine::ui::UISprite::HasPicture(picture)) sprite->SpriteName = picture;
}

// Hooks a component's click handler to the Button on its object, once.
template <class C>
void HookClicks(C* self, void (C::*handler)(), bool& hooked, bool on) {
    auto* button = self->Owner().template GetComponent<engine::ui::Button>();
    // The hooked flag keeps repeated calls from adding the handler twice, which would make one
    // click act twice. Without a Button the flag stays as it was, so the next enable tries again.
    if (!button || hooked == on) return;
    if (on)
        button->Clicked.Add(engine::Bind(self, handler));
    else
        button->Clicked.Remove(engine::Bind(self, handler));
    hooked = on;
}

}  // namespace

void RegisterLevelMenusTypes() {
    engine::Engine::AddStaticsReset(&MainMenu::ResetStatics);
    engine::RegisterComponent<MainMenu>("MainMenu", &DeclareMainMenu);
    engine::RegisterComponent<LevelGroups>("LevelGroups", &DeclareLevelGroups);
    engine::RegisterComponent<LevelBtns>("LevelBtns", &DeclareLevelBtns);
}

// --- MainMenu ------------------------------------------------------------------------------------

engine::Ref<MainMenu> MainMenu::_CI;
engine::Ref<engine::GameObject> MainMenu::ActiveGroup;

void MainMenu::ResetStatics() {
    _CI = nullptr;
    ActiveGroup = nullptr;
}

void MainMenu::Awake() {
    _CI = this;
    // JustStarted is still true here, so this first showing makes no sound. It also puts the
    // panels into a known state, whichever of them the scene had visible.
    ShowStartMenu();
}

void MainMenu::OnEnable() {
    // Read on enable only: stars gained while the menu stays enabled do not change the label.
    if (TotalStarLabel) TotalStarLabel->SetText(std::to_string(static_cast<int>(STS::TotalStar)));
}

void MainMenu::OnDestroy() {
    ActiveGroup = nullptr;
    if (_CI.Get() == this) _CI = nullptr;
}

void MainMenu::ShowStartMenu() {
    if (!JustStarted) PlaySound(STS::SoundEffs::TurnThePage);
    JustStarted = false;
    // The open grid has to be hidden before ActiveGroup is cleared below, because afterwards
    // nothing here knows which grid it was.
    Show(ActiveGroup, false);
    Show(LevelsGridParent, false);
    Show(StartMenu, true);
    ActiveGroup = nullptr;
}

// Does not hide a grid that is already open; ShowStartMenu does that, so it has to run between two
// stages.
void MainMenu::ShowMe(engine::GameObject* GroupMenu) {
    ActiveGroup = GroupMenu;
    Show(StartMenu, false);
    Show(LevelsGridParent, true);
    Show(ActiveGroup, true);
}

// --- LevelGroups -------------------------------------------------------------------------------

std::string LevelGroups::RequiredStarText(int StarsRequired) {
    // Fewer digits get more spaces: 5 is set behind six, 45 behind five, 120 behind four, and 1000
    // or more behind one.
    const std::size_t spaces = StarsRequired < 10     ? 6
                               : StarsRequired < 100  ? 5
                               : StarsRequired < 1000 ? 4
                                                      : 1;
    return "Requires\n" + std::string(spaces, ' ') + std::to_string(StarsRequired);
}

void LevelGroups::OnEnable() {
    HookClicks(this, &LevelGroups::OnClick, hooked_, true);
}

void LevelGroups::OnDisable() {
    HookClicks(this, &LevelGroups::OnClick, hooked_, false);
}

void LevelGroups::Start() {
    const int last = LevelControl::LastLevelIndex();
    // The table is shared by all stages and made by whichever starts first. While it does not
    // exist, LevelControl lets every level pass its star gate.
    if (!LevelControl::LvlsNeededStars) LevelControl::LvlsNeededStars.emplace();
    // The start is limited first because the clamp of the end needs a lower bound no higher than
    // the last level. With 47 levels, 40 to 60 becomes 40 to 47, and 50 to 60 becomes 47 to 47.
    StartLevelIndex = std::min(StartLevelIndex, last);
    EndLevelIndex = std::clamp(EndLevelIndex, StartLevelIndex, last);
    const int start = StartLevelIndex, end = EndLevelIndex;

    if (Grid) {
        Grid->SetParent(ParentGrids.Get(), false);
        // Stays hidden until a click on the stage passes it to MainMenu::ShowMe.
        Grid->SetActive(false);
    }
    if (ThisGroupLabel)
        ThisGroupLabel->SetText("Stage " + std::to_string(GroupNumber) + "\nLvL {" + std::to_string(start) +
                                "~" + std::to_string(end) + "}");

    // Starting at the first level means that level counts as reached even without a star record.
    // For a stage from 11 with stars 3, 2, 0 and then -1, the sum is 5 and reached is 13.
    int sum = 0, reached = start;
    // This runs before the lock is checked, so the levels of a locked stage get their gates too,
    // and LoadNextLevel can stop at them.
    for (int k = start; k <= end; ++k) {
        LevelControl::LvlsNeededStars->try_emplace(k, StarsRequired);  // the first stage to claim k wins
        if (const int s = STS::GetLevelStars(k); s >= 0) {
            sum += s;
            reached = std::max(reached, k);
        }
    }
    if (StarsLabel) StarsLabel->SetText(std::to_string(sum) + "/" + std::to_string(3 * (end - start + 1)));
    ShowLevelPicture(LevelExhibit.Get(), LevelControl::LevelNameByIndex(reached));

    // Having exactly the required number opens the stage. This is decided once, in Start, and the
    // click handler relies on the stored result.
    Locked = static_cast<int>(STS::TotalStar) < StarsRequired;
    if (Locked) {
        if (LabelRequiredStar) LabelRequiredStar->SetText(RequiredStarText(StarsRequired));
        Show(Lock, true);
        // A locked stage gets no buttons; its grid stays empty, and OnClick refuses to open it.
        return;
    }
    Show(Lock, false);
    FillGrid(start, end, reached);
}

void LevelGroups::FillGrid(int start, int end, int reached) {
    if (!Grid || !LevelBtnTemplate) {
        engine::LogError("LevelGroups: stage {} has no grid or no level button to copy", GroupNumber);
        return;
    }
    // k is the index in the catalogue and p the position within the stage: in stage 2 starting at
    // 11, level index 13 gets the caption "2-3".
    for (int k = start, p = 1; k <= end; ++k, ++p) {
        // Set up while the copy is out of the world, so it wakes with its level already known.
        std::unique_ptr<engine::GameObject> copy = engine::InstantiateDetached(*LevelBtnTemplate);
        copy->SetActive(false);
        copy->SetName(LevelControl::LevelNameByIndex(k));
        if (auto* button = copy->GetComponent<LevelBtns>()) {
            button->LevelName = LevelControl::LevelNameByIndex(k);
            button->LevelLabel = std::to_string(GroupNumber) + "-" + std::to_string(p);
            // Makes the button keep the LevelUnlocked given below instead of working it out from
            // its own stars, so a level without a record that lies before the furthest one reached
            // is still open.
            button->ManualLockCheck = true;
            button->LevelUnlocked = reached >= k;
        }
        // The grid takes ownership of the copy. It is switched on only now, after its fields are
        // set, because its first OnEnable reads them.
        Grid->AttachChild(std::move(copy)).SetActive(true);
    }
}

void LevelGroups::OnClick() {
    if (Locked) {
        PlaySound(STS::SoundEffs::LoadLevelError);
        return;
    }
    PlaySound(STS::SoundEffs::TurnThePage);
    // The grid is shown first and then laid out, so its buttons are arranged anew each time the
    // stage is opened.
    if (MainMenu* menu = MainMenu::_CI.Get()) menu->ShowMe(Grid.Get());
    if (Grid)
        if (auto* layout = Grid->GetComponent<engine::ui::GridLayout>()) {
            layout->SetEnabled(true);
            layout->Reposition();
        }
}

// --- LevelBtns -----------------------------------------------------------------------------------

void LevelBtns::FakeAwake() {
    // Called from the first OnEnable rather than on waking, so it uses the name and caption that
    // FillGrid has set. Later changes to those fields do not reach the display.
    Awaked = true;
    if (Label) Label->SetText(LevelLabel);
    ShowLevelPicture(LevelExhibit.Get(), LevelName);
}

void LevelBtns::OnEnable() {
    HookClicks(this, &LevelBtns::LoadThisLevel, hooked_, true);
    if (!Awaked) FakeAwake();
    const int s = STS::GetLevelStars(LevelName);
    // The initial -1000 is no star count, so the first showing gets through. As only the stars are
    // compared, a change to LevelUnlocked alone does not redraw the lock.
    if (s == state) return;  // nothing changed since the last showing
    state = s;
    SetStars(s);
    if (ManualLockCheck) {
        Show(Locked, !LevelUnlocked);
        return;
    }
    // Without a stage deciding, a recorded count from 0 to 3 opens the level, so one reached but
    // not yet passed, with 0 stars, can be played.
    LevelUnlocked = s >= 0 && s <= 3;
    Show(Locked, !LevelUnlocked);
}

void LevelBtns::OnDisable() {
    HookClicks(this, &LevelBtns::LoadThisLevel, hooked_, false);
}

void LevelBtns::SetStars(int starCount) {
    // Leaving early keeps the current picture; going on with -1 would hide all four star objects.
    if (starCount < 0 || starCount > 3) return;
    Show(Stars0, starCount == 0);
    Show(Stars1, starCount == 1);
    Show(Stars2, starCount == 2);
    Show(Stars3, starCount == 3);
}

void LevelBtns::LoadThisLevel() {
    // The load by name below does not consult the star gates, as the load by index does, so this
    // flag decides whether the level may start.
    if (!LevelUnlocked) {
        PlaySound(STS::SoundEffs::LoadLevelError);
        return;
    }
    // LevelControl still refuses a level whose scene is not in the content, and tells the player
    // so.
    if (LevelControl* loader = LevelControl::CI.Get())
        loader->LoadLevel(std::string_view(LevelName));
    else
        engine::LogError("LevelBtns: level {} chosen, but no level loader is running", LevelName);
}

}  // namespace game
