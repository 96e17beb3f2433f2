#include "game/progress/level_control.hpp"

#include <cassert>

#include "engine/core/engine.hpp"
#include "engine/event/event.hpp"
#include "engine/platform/log.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "engine/ui/label.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/progress/register_types.hpp"
#include "game/progress/sts.hpp"
#include "game/progress/values_to_save.hpp"
#include "game/shared/msg_box.hpp"

namespace game {

namespace {

// Buttons and level events bind these; the by-index and by-name forms are for code.
void DeclareLevelControl(engine::TypeBuilder<LevelControl>& t) {
    t.Operation("LoadMainMenu", &LevelControl::LoadMainMenu);
    t.Operation(
        "LoadLevel", +[](LevelControl& self, engine::GameObject* LevelButton) {
            if (!LevelButton) {
                engine::LogError("LevelControl.LoadLevel: no level button given");
                return;
            }
            self.LoadLevel(*LevelButton);
        });
    t.Operation("LoadNextLevel", &LevelControl::LoadNextLevel);
    t.Operation("LoadFirstUnPassedLevel", &LevelControl::LoadFirstUnPassedLevel);
    t.Operation("LoadLastUnlockedLevel", &LevelControl::LoadLastUnlockedLevel);
    t.Operation("ResetCurrentLevel", &LevelControl::ResetCurrentLevel);
    t.Operation("ResetCurrentLevelForHint", &LevelControl::ResetCurrentLevelForHint);
}

}  // namespace

void RegisterLevelControlTypes() {
    engine::Engine::AddStaticsReset(&LevelControl::ResetStatics);
    engine::RegisterComponent<LevelControl>("LevelControl", &DeclareLevelControl);
}

const std::array<std::string_view, 47> LevelControl::Levels = {
    "1",  "2",  "3",  "4",  "4.5", "5",    "6",  "7",  "8",  "9",  "10", "11", "12", "13", "14", "15",
    "16", "17", "18", "19", "20",  "20.5", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30",
    "31", "32", "33", "34", "35",  "36",   "37", "38", "39", "40", "41", "42", "43", "44", "45"};

const std::map<int, std::string> LevelControl::LevelsList = [] {
    std::map<int, std::string> list;
    for (std::size_t i = 0; i < Levels.size(); ++i)
        list.emplace(static_cast<int>(i) + 1, std::string(Levels[i]));
    return list;
}();

int LevelControl::LevelNum = 0;
engine::Ref<LevelControl> LevelControl::CI;
std::optional<std::map<int, int>> LevelControl::LvlsNeededStars;

namespace {

constexpr std::string_view kMainMenu = "Lvl0";
constexpr std::string_view kScenePrefix = "Lvl";

bool HoldsIndex(int index) {
    return index >= 1 && index <= static_cast<int>(LevelControl::Levels.size());
}

engine::SceneManager& Scenes() {
    return engine::SceneManager::Current();
}

}  // namespace

// --- the catalogue -------------------------------------------------------------------------------
// The queries read Levels itself, which is fixed at compile time, so they answer correctly even
// before any instance exists (the game-state service builds its tables from them at start).

std::string LevelControl::LevelNameByIndex(int index) {
    return HoldsIndex(index) ? std::string(Levels[static_cast<std::size_t>(index - 1)]) : std::string("0");
}

int LevelControl::LevelIndexByName(std::string_view Name) {
    for (std::size_t i = 0; i < Levels.size(); ++i)
        if (Levels[i] == Name) return static_cast<int>(i) + 1;
    return 0;
}

std::string LevelControl::CurrentLevelName() {
    return engine::Engine::HasCurrent() ? Scenes().ActiveSceneName() : std::string();
}

bool LevelControl::IsThereNextLevel() {
    return HoldsIndex(LevelNum + 1);
}

int LevelControl::LastLevelIndex() {
    return LevelsList.rbegin()->first;
}

void LevelControl::Awake() {
    listening_ = false;  // a copy of the registered instance starts out inert too
    if (CI) return;      // a live instance is registered: this one stays inert
    CI = this;
    Scenes().SceneLoaded.Add(engine::Bind(this, &LevelControl::OnSceneLoaded));
    listening_ = true;
}

void LevelControl::OnDestroy() {
    if (listening_) Scenes().SceneLoaded.Remove(engine::Bind(this, &LevelControl::OnSceneLoaded));
    listening_ = false;
    if (CI.Get() == this) CI = nullptr;
}

void LevelControl::OnSceneLoaded(const std::string& /*scene*/) {
    // A level loaded by any means, the engine's own first load included, sets the index; the
    // main menu ("Lvl0" -> "0") is not in the catalogue and leaves it.
    const std::string running = CurrentLevelName();
    if (running.size() < kScenePrefix.size()) return;
    if (const int index = LevelIndexByName(std::string_view(running).substr(kScenePrefix.size())); index != 0)
        LevelNum = index;
}

void LevelControl::ResetStatics() {
    LevelNum = 0;
    CI = nullptr;
    LvlsNeededStars.reset();
}

// --- star gates ----------------------------------------------------------------------------------

std::string LevelControl::StarGateMessage(int N) {
    return "Collect " + std::to_string(N) + (N > 1 ? " Stars" : " Star") + " to unlock next stage.";
}

bool LevelControl::StarGatePasses(int k) {
    if (!LvlsNeededStars) return true;
    const auto gate = LvlsNeededStars->find(k);
    if (gate == LvlsNeededStars->end()) return true;
    const int total = STS::TotalStar;
    if (total >= gate->second) return true;

    const int N = gate->second - total;
    if (MsgBox* box = MsgBox::Current())
        box->ShowMsgToUser(StarGateMessage(N), engine::ui::TextAlignment::Justified, true, "", "", "",
                           "000000", "000000", "000000");
    if (STS* sts = STS::CI.Get()) sts->Sound(STS::SoundEffs::LoadLevelError);
    return false;
}

// --- loading -------------------------------------------------------------------------------------

int LevelControl::MaxLevelIndexPassed() {
    const ValuesToSave* vs = STS::VS();
    if (!vs) return 0;
    if (vs->MaxLevelPassed != LastLevelPassed) {
        LastLevelPassed = vs->MaxLevelPassed;
        LastLevelPassedInd = LevelIndexByName(LastLevelPassed);
    }
    return LastLevelPassedInd;
}

// --- scenes the content lacks ----------------------------------------------------------------------
// The catalogue names every level of the game, the content may hold fewer. Every load passes
// here first, so a button for a level that is not there tells the player instead of loading
// nothing, and the index keeps naming the scene that runs.

std::string LevelControl::MissingSceneMessage(std::string_view scene) {
    if (scene == kMainMenu) return "The main menu is missing from this copy of the game.";
    if (scene.substr(0, kScenePrefix.size()) == kScenePrefix && scene.size() > kScenePrefix.size())
        return "Level " + std::string(scene.substr(kScenePrefix.size())) +
               " is not in this version of the game yet.";
    return "There is no level \"" + std::string(scene) + "\" in this version of the game.";
}

bool LevelControl::CanLoad(std::string_view scene) {
    if (Scenes().HasScene(scene)) return true;
    engine::LogWarning("LevelControl: no scene \"{}\" in the content; the load is refused", scene);
    if (MsgBox* box = MsgBox::Current())
        box->ShowMsgToUser(MissingSceneMessage(scene), engine::ui::TextAlignment::Justified, true, "", "", "",
                           "000000", "000000", "000000");
    if (STS* sts = STS::CI.Get()) sts->Sound(STS::SoundEffs::LoadLevelError);
    return false;
}

void LevelControl::LoadMainMenu() {
    if (!CanLoad(kMainMenu)) return;
    LevelNum = 0;
    Scenes().LoadScene(kMainMenu);
}

void LevelControl::LoadLevel(int LevelIndex) {
    if (!StarGatePasses(LevelIndex)) return;
    if (!HoldsIndex(LevelIndex)) {
        LevelNum = LevelIndex;
        LoadMainMenu();
        return;
    }
    std::string target = std::string(kScenePrefix) + LevelNameByIndex(LevelIndex);
    if (!CanLoad(target)) return;
    LevelNum = LevelIndex;
    StartLoad(std::move(target));
}

void LevelControl::LoadLevel(std::string_view Levelname) {
    std::string target = std::string(kScenePrefix) + std::string(Levelname);
    if (!CanLoad(target)) return;
    if (const int index = LevelIndexByName(Levelname); index != 0) LevelNum = index;
    StartLoad(std::move(target));
}

void LevelControl::LoadLevel(const engine::GameObject& LevelButton) {
    LoadLevel(std::string_view(LevelButton.Name()));
}

void LevelControl::LoadNextLevel(bool Force) {
    if (!Force && !StarGatePasses(LevelNum + 1)) return;
    const int before = LevelNum;
    LevelNum += 1;
    std::string target;
    if (HoldsIndex(LevelNum)) {
        target = std::string(kScenePrefix) + LevelNameByIndex(LevelNum);
    } else {
        LevelNum = 0;
        target = std::string(kMainMenu);
    }
    if (Scenes().HasScene(target)) {
        StartLoad(std::move(target));
    } else if (Scenes().HasScene(kMainMenu)) {
        LoadMainMenu();
    } else {
        // Nowhere to go: the player is told, and the index keeps naming the running level.
        LevelNum = before;
        CanLoad(target);
    }
}

void LevelControl::LoadFirstUnPassedLevel() {
    for (int k = 1; k <= LastLevelIndex(); ++k)
        if (STS::GetLevelStars(k) == 0) {
            LoadLevel(k);
            return;
        }
    LoadLevel(1);
}

void LevelControl::LoadLastUnlockedLevel() {
    LoadLevel(MaxLevelIndexPassed() + 1);
}

void LevelControl::ResetCurrentLevel() {
    if (CanLoad(CurrentLevelName())) StartLoad(CurrentLevelName());
}

void LevelControl::ResetCurrentLevelForHint() {
    if (CanLoad(CurrentLevelName())) Scenes().LoadScene(CurrentLevelName());
}

void LevelControl::StartLoad(std::string LevelName) {
    // A routine needs an active object; on an inactive one the scene still loads, without ads.
    if (!Owner().ActiveInHierarchy()) {
        Scenes().LoadScene(LevelName);
        return;
    }
    StartRoutine(RealLoad(std::move(LevelName)));
}

engine::Routine LevelControl::RealLoad(std::string LevelName) {
    ValuesToSave* vs = STS::VS();
    AdManager* ads = AdManager::_CI.Get();
    if (vs && ads && ads->CanShowAdNow()) {
        if (ads->IsInterstitialAdLoaded()) {
            vs->LastAdShown = vs->PlayedTime;
            vs->PassedLevelFromLastAd = vs->PassedLevelFromLastAd >= 13 ? 1 : 0;
            co_await ads->SyncShowInterstitialAd(3.5f, true, false);
            // The time spent in the ad does not count towards the next one.
            if (ValuesToSave* after = STS::VS()) after->LastAdShown = after->PlayedTime;
        } else {
            ads->LoadInterstitialAdIfNeeded();
        }
    }
    Scenes().LoadScene(LevelName);
}

}  // namespace game
