#pragma once
// STS: the game-state service, the one component that lives for the whole run. It loads the
// player's progress at start, writes it back when the app is paused or quits, keeps the
// per-level tables (stars, coins, seen levels, hint allowances) inside the live save record,
// sums the stars, counts play time, asks now and then for a store rating, and hands out the
// game's few fixed configuration texts.
//
// One instance per run: a second copy that arrives with a later scene destroys its own object
// while it is being created and never loads or saves. The static members below belong to the
// running game, not to the instance, so other components can ask them before, during and after
// scene loads; they are cleared when an Engine is made and when it is gone (ResetStatics), so a
// second run in the same process starts as a new process would.
//
// The save file itself is made and read by SaveFile (save_file.hpp); files that failed to load
// are set aside by SaveAside (save_aside.hpp).
//
// The per-level operations are keyed by level name ("1", "4.5", "20.5"); each by-index form
// looks the name up in the level catalogue first. They work on the record itself (also after
// a failed load); only VS() hides the record from the rest of the game after a failed load.

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/platform/log.hpp"
#include "game/shared/value_types.hpp"
#include "game/timing/my_cont_time.hpp"

namespace game {

struct ValuesToSave;

class STS : public engine::Component {
  public:
    enum class SoundEffs : std::int32_t { BuyBtnError = 0, LoadLevelError = 1, TurnThePage = 2 };
    enum class CurrType : std::int32_t { Coin = 1 };
    enum class GetValsE : std::int32_t { ShowAboutUsBool = 0 };
    enum class SetValsE : std::int32_t {};

    // --- static state ---------------------------------------------------------------------------

    // The running service; none before the first one is created and once it is destroyed.
    static engine::Ref<STS> CI;
    // The live save record, but only while the last load succeeded; nullptr otherwise, so that
    // nothing else builds on progress that could not be read.
    static ValuesToSave* VS();
    // The record itself, whatever the load gave (nullptr before the first start-up): for the
    // service's own work, the save tool and tests.
    static ValuesToSave* Record();
    // The last load succeeded, or there was no file to load.
    static bool LoadOK;
    // A save is under way: a save asked for meanwhile is ignored.
    static bool Saving;
    // The best stars of every level, summed (locked levels count 0).
    static intAC TotalStar;
    // Stars and coins already read from the tables, by level name (none until first used).
    static std::optional<std::map<std::string, intAC, std::less<>>> LevelStarsCache;
    static std::optional<std::map<std::string, intAC, std::less<>>> LevelCoinsCache;

    // --- instance state (fields of scene files) -------------------------------------------------

    // Whether the ad controller loads its ads as soon as it starts.
    bool LoadAdsOnStart = true;
    // The rating question is due in this run.
    bool AskRateUs = false;
    // The two 5-second tick subscriptions.
    MyContTime::UpdateType UT5s = MyContTime::UpdateType::None;
    MyContTime::UpdateType UT5us = MyContTime::UpdateType::None;

    // --- lifecycle ------------------------------------------------------------------------------

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // --- persistence ----------------------------------------------------------------------------

    // Reads the save file into a fresh record: true on success or when there is no file.
    bool LoadGame();
    // Writes the record to the save file (atomically); a failure is logged and the next save
    // tries again.
    void SaveGame();
    // A fresh record with the defaults of a first start.
    static void InitializeValuesToSave();
    // Adds the missing levels to the tables, sets the first four levels' hints and sums the stars.
    static void InitializeLevelStrings();
    // Puts the in-memory check values into the record.
    static void ResetCheckVals();
    // 1: the save file, 2: the log file, both in the persistent data folder; else empty.
    static std::string GimmePath(int index);
    // A fixed configuration text: 1 the save pass phrase, 2 the ad app id, 3 the interstitial and
    // 4 the rewarded ad-unit id; anything else empty. `par` is not used.
    static std::string GMMP(int ind, int par = 0);

    // --- level tables ---------------------------------------------------------------------------

    // The best stars of a level, -1 when it is locked. A level the table lacks is logged once
    // and counts 0.
    static int GetLevelStars(std::string_view LevelName);
    static int GetLevelStars(int LevelIndex);
    // Records a result: stars never go down, TotalStar rises by what was gained, a better coin
    // count is credited. (0, 0) on a locked level makes it reachable.
    static void SetLevelStar(std::string_view LvlName, int Star, int Coin);
    static void SetLevelStar(int LvlIndex, int Star, int Coin);
    static int GetLevelCoins(std::string_view LevelName);
    static int GetLevelCoins(int LevelIndex);
    static bool GetLevelHasSeen(std::string_view LevelName);
    static bool GetLevelHasSeen(int LevelIndex);
    // Sets the level's seen flag; nothing while VS() is none.
    static void SetLevelHasSeen(std::string_view LevelName, bool HasSeen);
    // Marks the level seen, whatever HasSeen says: its one caller passes false and relies on it.
    static void SetLevelHasSeen(int LevelIndex, bool HasSeen);

    // --- currency and other values --------------------------------------------------------------

    static void CurrBuySellCalc(float amount, bool Decrease, CurrType CT);
    static bool CurrCheckAmount(float amount, CurrType CT);
    // ShowAboutUsBool gives the bool false; anything else gives an empty value.
    static std::any GetVals(GetValsE gv);
    static void SetVals(SetValsE sv, std::any Val);

    // Plays one of the two interface sounds (BuyBtnError plays nothing).
    void Sound(SoundEffs sef);
    // The scaled 5-second tick: play time goes up by 5.
    void Check5SS(float DeltaTime);
    // The stepped rating request: two frames, a connectivity check, the question, the answer.
    engine::Routine AskToRateUs();
    // Opens the game's page in the store.
    static void OpenAppPage();
    // Appends one entry to the log file, keeping it at its last 10000 lines.
    static void SaveLogs(std::string_view condition, std::string_view stackTrace, engine::LogKind type);

    // Drops the process-wide state (instance, record, caches, flags) as at program start; run by
    // every new Engine and after every Engine (registered with the type), so each run of the
    // game in a process starts as a new process would.
    static void ResetStatics();

  private:
    void OnAppPause(bool paused);
    void OnAppQuit();
    // The unscaled 5-second tick of the anti-tamper checks.
    void AntiTamperCheck(float DeltaTime);

    bool duplicate_ = false;  // a second copy, on its way out
};

}  // namespace game
