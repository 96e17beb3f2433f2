/*
 * Keeps the number of unlocked hints per level as text in the save record and drives the panel
 * that shows, replays and extends them. The static storage functions read and rewrite the record's
 * LevelsHints table, while SetLabels copies the running level's count, limited to what the level
 * has, into AvailabeHint, which the buttons and ShowHintSolution go by. After the record changes,
 * SetLabels must therefore run before the panel reflects it. An unlock goes from UnlockAnotherHint
 * through a routine that waits for the ad; the reward callback registered here changes the record,
 * and the routine then refreshes the panel.
 */
#include "game/hints/hint_manager.hpp"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/widgets.hpp"
#include "game/adcontrol/ad_controller.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/hints/class_hint_cp.hpp"
#include "game/hints/register_types.hpp"
#include "game/progress/level_control.hpp"
#include "game/progress/my_ja.hpp"
#include "game/progress/sts.hpp"
#include "game/progress/values_to_save.hpp"

namespace game {

namespace {

void DeclareHintManager(engine::TypeBuilder<HintManager>& t) {
    t.Field("TotalHintCount", &HintManager::TotalHintCount);
    t.Field("AvailabeHintCount", &HintManager::AvailabeHintCount);
    t.Field("BtnUnlockAnotherHint", &HintManager::BtnUnlockAnotherHint);
    t.Field("BtnShowHintSolution", &HintManager::BtnShowHintSolution);
    t.Operation("SetLabels", &HintManager::SetLabels);
    t.Operation("ShowThis", &HintManager::ShowThis);
    t.Operation("HideThis", &HintManager::HideThis);
    t.Operation("ShowHintSolution", &HintManager::ShowHintSolution);
    t.Operation("UnlockAnotherHint", &HintManager::UnlockAnotherHint);
    t.Operation("DiEnBtnUnlockAnotherHint", &HintManager::DiEnBtnUnlockAnotherHint);
    t.Operation("DiEnBtnShowHintSolution", &HintManager::DiEnBtnShowHintSolution);
}

// A button of the panel on or off: its touch area, and its sprite at full or half alpha.
void SwitchButton(engine::GameObject* button, bool enable) {
    if (!button) return;
    // Both components are optional: a button without one of them still has the other switched.
    if (auto* area = button->GetComponent<engine::ui::WidgetCollider>()) area->SetEnabled(enable);
    if (auto* sprite = button->GetComponent<engine::ui::UISprite>()) sprite->SetAlpha(enable ? 1.0f : 0.5f);
}

}  // namespace

// The cast picks the by-index overload of AddOneAvailableHint, because the bare name would be
// ambiguous between the two.
void RegisterHintManagerTypes() {
    engine::Engine::AddStaticsReset(&HintManager::ResetStatics);
    // What a watched rewarded video pays: one more unlocked hint for the running level.
    AdController::SetHintReward(static_cast<void (*)(int)>(&HintManager::AddOneAvailableHint));
    engine::RegisterComponent<HintManager>("HintManager", &DeclareHintManager);
}

engine::Ref<HintManager> HintManager::_CI;

void HintManager::ResetStatics() {
    _CI = nullptr;
}

// --- storage -------------------------------------------------------------------------------------

int HintManager::GetAvailableHint(std::string_view LevelName) {
    const ValuesToSave* vs = STS::VS();
    if (!vs) return 0;
    const std::optional<FieldString> entry = MyJa::GetDataFromField(LevelName, vs->LevelsHints);
    if (!entry) return 0;
    int count = 0;
    const std::string& text = entry->Data;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
    // The whole text has to be a number: "3" gives 3, but "3x" and an empty entry give 0. A
    // negative number does pass, and SetLabels raises it to 0.
    if (ec != std::errc() || end != text.data() + text.size()) return 0;
    return count;
}

// An index outside the catalogue turns into the name "0", so it reads the entry stored under "0".
int HintManager::GetAvailableHint(int LevelIndex) {
    return GetAvailableHint(LevelControl::LevelNameByIndex(LevelIndex));
}

void HintManager::SetAvailableHint(std::string_view LvlName, int HintCount) {
    ValuesToSave* vs = STS::VS();
    if (!vs) return;
    // EditStringMJ hands back the whole table, which replaces the old one. No save is requested
    // here.
    vs->LevelsHints = MyJa::EditStringMJ(LvlName, std::to_string(HintCount), vs->LevelsHints);
}

void HintManager::SetAvailableHint(int LvlIndex, int HintCount) {
    SetAvailableHint(LevelControl::LevelNameByIndex(LvlIndex), HintCount);
}

void HintManager::AddOneAvailableHint(std::string_view LvlName) {
    // A level without an entry reads as 0, so its first reward stores 1. There is no upper limit
    // here; SetLabels applies it when the count is shown.
    SetAvailableHint(LvlName, GetAvailableHint(LvlName) + 1);
}

void HintManager::AddOneAvailableHint(int LvlIndex) {
    AddOneAvailableHint(LevelControl::LevelNameByIndex(LvlIndex));
}

// --- the panel -----------------------------------------------------------------------------------

void HintManager::Awake() {
    _CI = this;
    IsAding = false;
}

void HintManager::Start() {
    // The total comes from ClassHint_CP::_CI, so the hint player must be registered by now or the
    // panel shows "0/0".
    SetLabels();
}

void HintManager::OnDestroy() {
    // Another panel may have registered itself since, and its handle must survive this one's end.
    if (_CI.Get() == this) _CI = nullptr;
}

void HintManager::SetLabels() {
    const ClassHint_CP* player = ClassHint_CP::_CI.Get();
    TotalHint = player ? player->AvailabeHint : 0;
    // With 3 hints in the level, a stored 1 shows "1/3" and a stored 5 is cut to 3. The inner max
    // keeps the upper bound from falling below 0, since std::clamp is undefined when its bounds
    // are reversed.
    AvailabeHint = std::clamp(GetAvailableHint(LevelControl::CurrentLevelIndex()), 0, std::max(TotalHint, 0));
    if (TotalHintCount) TotalHintCount->Text = std::to_string(TotalHint);
    if (AvailabeHintCount)
        AvailabeHintCount->Text = std::to_string(AvailabeHint) + "/" + std::to_string(TotalHint);
    // Once all are unlocked the button stays off; the scene starts it on.
    if (AvailabeHint == TotalHint) DiEnBtnUnlockAnotherHint(false);
    // Unlike the unlock button, this one is switched both ways on each call, so it comes on as
    // soon as the first hint is unlocked.
    DiEnBtnShowHintSolution(AvailabeHint > 0);
}

void HintManager::ShowThis() {
    Owner().SetActive(true);
}

void HintManager::HideThis() {
    Owner().SetActive(false);
}

void HintManager::ShowHintSolution() {
    // Goes by the count from the last SetLabels, not by the save record. The limit of 1000 below
    // keeps the value within the 16 bits it is cast to.
    if (AvailabeHint <= 0) return;
    if (ClassHint_CP* player = ClassHint_CP::_CI.Get())
        player->ResetWithHint(static_cast<std::int16_t>(std::min(AvailabeHint, 1000)));
}

void HintManager::UnlockAnotherHint() {
    if (!IsAding) StartRoutine(SyncUnlockAnotherHint());
}

engine::Routine HintManager::SyncUnlockAnotherHint() {
    // Checked again because the flag is set only inside the routine, and the routine can also be
    // started directly without passing UnlockAnotherHint.
    if (IsAding) co_return;
    IsAding = true;
    // The reward (one hint more and a save) is granted by the ad controller's reward callback.
    if (AdManager* ads = AdManager::_CI.Get()) co_await ads->SyncShowRewardAd(20, true, true);
    co_await engine::WaitSeconds{0.14};
    // Runs whether or not a reward was granted, since the ad's result is not looked at: an
    // unchanged record simply shows the same numbers. The flag falls last, so clicks are ignored
    // until the panel is up to date.
    SetLabels();
    IsAding = false;
}

void HintManager::DiEnBtnUnlockAnotherHint(bool enable) {
    SwitchButton(BtnUnlockAnotherHint.Get(), enable);
}

void HintManager::DiEnBtnShowHintSolution(bool enable) {
    SwitchButton(BtnShowHintSolution.Get(), enable);
}

}  // namespace game
