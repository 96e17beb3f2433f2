#pragma once
// LevelControl: the game's levels, their order and scene names, which one is running, and
// every scene change of the game.
//
// A level has an index (its place in the catalogue, from 1; the menus and the star gates count
// with it) and a name ("1" ... "45", "4.5", "20.5"; the key of every per-level table of the save
// record). The main menu is the scene "Lvl0", the level named N the scene "Lvl" + N.
//
// The catalogue and LevelNum are the program's, not an instance's: they outlive scene loads and
// can be asked without any instance. The first live instance registers in CI and follows the
// scene loads (a level loaded by any means sets LevelNum); later instances stay inert while it
// lives.
//
// Loading: every operation returns at once and the scene changes at the end of the frame, or
// later when an interstitial ad is shown first (RealLoad). A stage's star requirement
// (LvlsNeededStars) can refuse a load by index; the refusal is told in the message box with the
// error sound, and nothing changes. So is a load of a scene the content does not hold (the
// catalogue names more levels than a build may carry): the message box says so and the running
// scene stays.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace game {

class LevelControl : public engine::Component {
  public:
    // --- the catalogue ---------------------------------------------------------------------------

    // The level names in play order: index i + 1 holds Levels[i].
    static const std::array<std::string_view, 47> Levels;
    // Level index -> level name, 1..47.
    static const std::map<int, std::string> LevelsList;
    // The index of the running level; 0 for the main menu.
    static int LevelNum;
    // The registered instance; none while there is none.
    static engine::Ref<LevelControl> CI;

    // The name at an index, or "0" for an index the catalogue does not hold.
    static std::string LevelNameByIndex(int index);
    // The index of a name, or 0 for a name the catalogue does not hold (exact match).
    static int LevelIndexByName(std::string_view Name);
    static int CurrentLevelIndex() { return LevelNum; }
    static std::string CurrentLevel() { return LevelNameByIndex(LevelNum); }
    // The running scene's name ("Lvl12"); empty before the first scene.
    static std::string CurrentLevelName();
    static bool IsThereNextLevel();
    static int LastLevelIndex();

    // --- star gates --------------------------------------------------------------------------------

    // Level index -> the total stars needed to enter it, filled by the main menu's stage entries
    // (the first stage to claim an index wins). None until the main menu has been shown once; a
    // level the map does not hold, or no map, has no gate.
    static std::optional<std::map<int, int>> LvlsNeededStars;
    // The message of a refused gate with N stars missing.
    static std::string StarGateMessage(int N);

    // --- scenes the content lacks ---------------------------------------------------------------

    // What the player reads when a level's scene (or the main menu) is not in the content.
    static std::string MissingSceneMessage(std::string_view scene);

    // --- loading -----------------------------------------------------------------------------------

    // The furthest level passed (the save record's MaxLevelPassed) as an index; 0 without a
    // save record. Looked up again only when that name changes.
    int MaxLevelIndexPassed();
    std::string LastLevelPassed;
    int LastLevelPassedInd = 0;

    // The main menu, at once and without an ad.
    void LoadMainMenu();
    // A level by index, behind its star gate; an index the catalogue does not hold loads the
    // main menu.
    void LoadLevel(int LevelIndex);
    // A level by name, without a gate; a name the catalogue does not hold still tries the scene
    // "Lvl" + name.
    void LoadLevel(std::string_view Levelname);
    // A level by a button named after its level.
    void LoadLevel(const engine::GameObject& LevelButton);
    // The level after the running one, behind its gate unless Force; past the last level, or
    // when the build lacks the scene, the main menu.
    void LoadNextLevel(bool Force);
    // The first level not yet finished (stars exactly 0), or the first level when all are.
    void LoadFirstUnPassedLevel();
    // The level after the furthest one passed.
    void LoadLastUnlockedLevel();
    // Restarts the running level (possibly after an ad).
    void ResetCurrentLevel();
    // Restarts the running level at once, never with an ad (for a hint replay).
    void ResetCurrentLevelForHint();
    // Loads a scene after the ad step: an interstitial first when one is due and loaded.
    engine::Routine RealLoad(std::string LevelName);

    void Awake() override;
    void OnDestroy() override;

    // Back to the start of the program (LevelNum 0, no instance, no gates); run by every new
    // Engine and after every Engine (registered with the type).
    static void ResetStatics();

  private:
    void OnSceneLoaded(const std::string& scene);
    // True when the content holds the scene; otherwise tells the player and false (every load
    // asks, so none loads nothing).
    bool CanLoad(std::string_view scene);
    // True when the gate of level k lets the player in; otherwise tells the player and false.
    bool StarGatePasses(int k);
    // RealLoad on this component.
    void StartLoad(std::string LevelName);

    bool listening_ = false;  // subscribed to the scene loads (the registered instance only)
};

}  // namespace game
