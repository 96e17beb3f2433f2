#include "game/progress/sts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/platform/app_events.hpp"
#include "engine/platform/data_dir.hpp"
#include "engine/platform/files.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/ui/label.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/ads/my_network.hpp"
#include "game/progress/level_control.hpp"
#include "game/progress/my_ja.hpp"
#include "game/progress/register_types.hpp"
#include "game/progress/save_aside.hpp"
#include "game/progress/save_file.hpp"
#include "game/progress/values_to_save.hpp"
#include "game/shared/game_settings.hpp"
#include "game/shared/msg_box.hpp"
#include "game/shared/my_text.hpp"
#include "game/shared/sound_calls.hpp"

namespace game {

engine::Ref<STS> STS::CI;
bool STS::LoadOK = false;
bool STS::Saving = false;
intAC STS::TotalStar;
std::optional<std::map<std::string, intAC, std::less<>>> STS::LevelStarsCache;
std::optional<std::map<std::string, intAC, std::less<>>> STS::LevelCoinsCache;

namespace {

void DeclareSTS(engine::TypeBuilder<STS>& t) {
    t.Field("LoadAdsOnStart", &STS::LoadAdsOnStart);
    t.Operation("SaveGame", &STS::SaveGame);
    t.Operation("Sound", &STS::Sound);
    t.Operation(
        "OpenAppPage", +[](STS&) { STS::OpenAppPage(); });
}

}  // namespace

void RegisterStsTypes() {
    engine::Engine::AddStaticsReset(&STS::ResetStatics);
    engine::RegisterComponent<STS>("STS", &DeclareSTS);
    LODESTONE_REGISTER_ENUM(STS::SoundEffs, {"BuyBtnError", STS::SoundEffs::BuyBtnError},
                            {"LoadLevelError", STS::SoundEffs::LoadLevelError},
                            {"TurnThePage", STS::SoundEffs::TurnThePage});
}

namespace {

constexpr int kLogFileLines = 10000;

constexpr std::string_view kRateUsText =
    "ahem...\n\nHi\nSorry to interrupt you, but as an indie developer, we need your priceless opinion more "
    "than anything...\n\nCan you please take a moment and rate this game?";

// The live record: made at start-up, kept until the process ends, replaced only by a load.
std::unique_ptr<ValuesToSave> g_record;
// The anti-tamper protection's detection count, carried from the file it was read from into
// the files written after it.
std::int32_t g_detection_count = 0;
// A save file was there but could not be read: it is copied aside before a save replaces it.
bool g_keep_unreadable_file = false;

// A whole decimal integer, nothing before or after it.
bool ParseInt(std::string_view text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

// A per-level table read through its cache: what GetLevelStars and GetLevelCoins share.
int ReadLevelTable(std::string_view name, std::string ValuesToSave::*table,
                   std::optional<std::map<std::string, intAC, std::less<>>>& cache) {
    if (!cache) cache.emplace();
    if (auto it = cache->find(name); it != cache->end()) return it->second;
    const ValuesToSave* record = STS::Record();
    if (!record) return 0;  // no service has started: nothing to read and nothing to remember
    int value = 0;
    if (std::optional<FieldString> found = MyJa::GetDataFromField(name, record->*table); !found)
        engine::LogError("error no level name: {}", name);
    else if (!ParseInt(found->Data, value)) {
        engine::LogError("error in level data: level {} holds \"{}\", counted as 0", name, found->Data);
        value = 0;
    }
    cache->emplace(std::string(name), value);
    return value;
}

// Copies the file that failed to load aside under a name of its own (SaveAside), so that the
// save about to replace it never destroys the player's only copy. False when the copy could not
// be made: that save is then not written either.
bool KeepUnreadableFileAside(const std::string& path) {
    std::string aside, error;
    if (!SaveAside::Keep(path, &aside, &error)) {
        engine::LogError("error in saving: the save file that failed to load could not be set aside: {}",
                         error);
        return false;
    }
    g_keep_unreadable_file = false;
    if (!aside.empty()) engine::LogWarning("the save file that failed to load is kept as {}", aside);
    return true;
}

// Stamps the app version on the record and writes a copy of it with the file set of check values;
// the live record keeps the in-memory set throughout.
void WriteSaveFile(ValuesToSave& record) {
    const std::string path = STS::GimmePath(1);
    if (g_keep_unreadable_file && !KeepUnreadableFileAside(path)) return;
    // What an earlier save, cut short, left behind.
    SaveAside::RemoveStaleTemporaries(path);
    const std::int32_t version = MyText::GameVersionToInt(AppVersion);
    record.GameVersionInt = version;
    record.GameVersionS = std::string(AppVersion);
    std::string file;
    try {
        file = SaveFile::Encode(SaveFile::AsWritten(record), version, g_detection_count,
                                SaveKey::Of(GameSettings::Get()));
    } catch (const std::exception& e) {
        engine::LogError("error in saving: {}", e.what());
        return;
    }
    if (const engine::WriteResult w = engine::WriteAllText(path, file); !w)
        engine::LogError("error in saving: {}", w.error);
}

// The names of the log's message kinds, as the log file writes them.
const char* LogFileKindName(engine::LogKind kind) {
    switch (kind) {
        case engine::LogKind::Error:
            return "Error";
        case engine::LogKind::Assert:
            return "Assert";
        case engine::LogKind::Warning:
            return "Warning";
        case engine::LogKind::Log:
            return "Log";
        case engine::LogKind::Exception:
            return "Exception";
    }
    return "Log";
}

// The lines of a text, each ended by a carriage return, a line feed or the pair CR LF; the
// last line needs no end.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

// --- static state --------------------------------------------------------------------------------

ValuesToSave* STS::VS() {
    return LoadOK ? g_record.get() : nullptr;
}

ValuesToSave* STS::Record() {
    return g_record.get();
}

void STS::ResetStatics() {
    CI = nullptr;
    g_record.reset();
    g_detection_count = 0;
    g_keep_unreadable_file = false;
    LoadOK = false;
    Saving = false;
    TotalStar = 0;
    LevelStarsCache.reset();
    LevelCoinsCache.reset();
}

// --- lifecycle -----------------------------------------------------------------------------------

void STS::Awake() {
    if (STS* running = CI.Get(); running && running != this) {
        duplicate_ = true;
        engine::Destroy(&Owner());
        return;
    }
    CI = this;
    engine::DontDestroyOnLoad(Owner());
    MyContTime::InitializeMe();
    // The anti-tamper protection resets its state here once it lands.

    LoadOK = LoadGame();
    if (LoadOK) g_record->GameLaunchCount += 1;
    Saving = false;
    // The display settles here once the engine has a camera and a display service: the main
    // camera's aspect fixed at 0.5625 (9:16), 45 frames per second, the screen dimming 300 s
    // after the last touch.

    // The rating countdown moves once per start, and only for a player who has come some way.
    ValuesToSave& record = *g_record;
    if (record.GameLaunchCount > 1 &&
        (GetLevelHasSeen("9") || GetLevelHasSeen("10") || GetLevelHasSeen("11"))) {
        AskRateUs = false;
        if (record.RateUs >= 11) --record.RateUs;
        if (record.RateUs == 10) record.RateUs = 0;
        if (record.RateUs == 0) AskRateUs = true;
    }
}

void STS::Start() {
    if (duplicate_) return;
    if (AskRateUs) StartRoutine(AskToRateUs());
    RunningAdSdk().Initialize(GMMP(2));
}

void STS::OnEnable() {
    if (duplicate_) return;
    MyContTime::Subscribe(engine::Bind(this, &STS::Check5SS), MyContTime::UpdateTime::Scaled5, UT5s);
    MyContTime::Subscribe(engine::Bind(this, &STS::AntiTamperCheck), MyContTime::UpdateTime::Unscaled5,
                          UT5us);
    engine::Engine& running = engine::Engine::Current();
    running.AppPause().Add(engine::Bind(this, &STS::OnAppPause));
    running.AppQuit().Add(engine::Bind(this, &STS::OnAppQuit));
}

void STS::OnDisable() {
    MyContTime::UnSubscribe(engine::Bind(this, &STS::Check5SS), UT5s);
    MyContTime::UnSubscribe(engine::Bind(this, &STS::AntiTamperCheck), UT5us);
    engine::Engine& running = engine::Engine::Current();
    running.AppPause().Remove(engine::Bind(this, &STS::OnAppPause));
    running.AppQuit().Remove(engine::Bind(this, &STS::OnAppQuit));
}

void STS::OnAppPause(bool paused) {
    if (paused) SaveGame();
}

void STS::OnAppQuit() {
    SaveGame();
}

void STS::AntiTamperCheck(float /*DeltaTime*/) {
    // The anti-tamper protection's periodic check runs here once it lands.
}

// --- persistence ---------------------------------------------------------------------------------

bool STS::LoadGame() {
    InitializeValuesToSave();
    const std::string path = GimmePath(1);
    const engine::TextResult file = engine::ReadAllText(path);
    if (file.status == engine::FileStatus::NotFound) {
        InitializeLevelStrings();
        return true;
    }
    try {
        if (!file) throw std::runtime_error(file.error);
        const SaveFile::Decoded decoded =
            SaveFile::Decode(file.value, *g_record, SaveKey::Of(GameSettings::Get()));
        g_detection_count = decoded.Detections;
        // A file that decrypts but reads only in part is as damaged as one that does not: the
        // next save would otherwise write the loss over it.
        if (decoded.Partial) throw std::runtime_error("the save file is damaged: " + decoded.PartialWhat);
        if (g_record->HoldsFileCheckValues()) {
            ResetCheckVals();
            InitializeLevelStrings();
            return true;
        }
        engine::LogError("error in loading:\n{}\n{}\n{}", g_record->checkFlo, g_record->CheckStr,
                         g_record->CheckInt);
    } catch (const std::exception& e) {
        engine::LogError("error in loading\n{}", e.what());
    }
    g_keep_unreadable_file = true;
    InitializeLevelStrings();
    return false;
}

void STS::SaveGame() {
    if (Saving) return;
    Saving = true;
    // The anti-tamper check runs here once it lands; when it has flagged tampering it takes the
    // save over (it may write the file once and ends the app).
    if (g_record) {
        try {
            WriteSaveFile(*g_record);
        } catch (const std::exception& e) {
            engine::LogError("error in saving: {}", e.what());
        }
    }
    Saving = false;
}

void STS::InitializeValuesToSave() {
    g_record = std::make_unique<ValuesToSave>();
    g_record->PutInMemoryCheckValues();
    g_record->GameVersionS = std::string(AppVersion);
    g_record->GameVersionInt = MyText::GameVersionToInt(AppVersion);
    // The caches describe the record they were read from.
    LevelStarsCache.reset();
    LevelCoinsCache.reset();
}

void STS::InitializeLevelStrings() {
    if (!g_record) return;
    ValuesToSave& record = *g_record;
    int sum = 0;
    for (std::string_view name : LevelControl::Levels) {
        if (std::optional<FieldString> stars = MyJa::GetDataFromField(name, record.LevelsStars)) {
            int s = 0;
            if (ParseInt(stars->Data, s) && s >= 0) sum += s;
        } else {
            record.LevelsStars = MyJa::AddStringMJ(name, "-1", record.LevelsStars);
        }
        if (!MyJa::GetDataFromField(name, record.LevelsCoins))
            record.LevelsCoins = MyJa::AddStringMJ(name, "0", record.LevelsCoins);
        if (!MyJa::GetDataFromField(name, record.LevelsOtherDetails))
            record.LevelsOtherDetails = MyJa::AddStringMJ(name, "0", record.LevelsOtherDetails);
    }
    // The first four levels always offer three unlocked hints.
    for (std::string_view name : {"1", "2", "3", "4"})
        record.LevelsHints = MyJa::EditStringMJ(name, "3", record.LevelsHints);
    TotalStar = sum;
}

void STS::ResetCheckVals() {
    if (g_record) g_record->PutInMemoryCheckValues();
}

std::string STS::GimmePath(int index) {
    switch (index) {
        case 1:
            return engine::PersistentDataPath() + "/SF_1.df";
        case 2:
            return engine::PersistentDataPath() + "/Log.txt";
        default:
            return {};
    }
}

std::string STS::GMMP(int ind, int /*par*/) {
    const GameSettings& settings = GameSettings::Get();
    switch (ind) {
        case 1:
            return settings.SavePassphrase();
        case 2:
            return settings.AdAppId;
        case 3:
            return settings.InterstitialAdUnitId;
        case 4:
            return settings.RewardedAdUnitId;
        default:
            return {};
    }
}

// --- level tables --------------------------------------------------------------------------------

int STS::GetLevelStars(std::string_view LevelName) {
    return ReadLevelTable(LevelName, &ValuesToSave::LevelsStars, LevelStarsCache);
}

int STS::GetLevelStars(int LevelIndex) {
    return GetLevelStars(LevelControl::LevelNameByIndex(LevelIndex));
}

int STS::GetLevelCoins(std::string_view LevelName) {
    return ReadLevelTable(LevelName, &ValuesToSave::LevelsCoins, LevelCoinsCache);
}

int STS::GetLevelCoins(int LevelIndex) {
    return GetLevelCoins(LevelControl::LevelNameByIndex(LevelIndex));
}

void STS::SetLevelStar(std::string_view LvlName, int Star, int Coin) {
    ValuesToSave* record = Record();
    if (!record) return;
    try {
        std::optional<int> old;
        if (LevelStarsCache)
            if (auto it = LevelStarsCache->find(LvlName); it != LevelStarsCache->end()) old = it->second;
        if (!old) {
            if (std::optional<FieldString> found = MyJa::GetDataFromField(LvlName, record->LevelsStars)) {
                int stored = 0;
                if (!ParseInt(found->Data, stored))
                    throw std::runtime_error(
                        fmt::format("level {} holds stars \"{}\"", LvlName, found->Data));
                old = stored;
            }
        }
        const int best = old ? std::max(*old, Star) : Star;
        const int gain = old ? Star - std::max(*old, 0) : Star;
        if (gain >= 1) TotalStar += gain;
        if (!LevelStarsCache) LevelStarsCache.emplace();
        LevelStarsCache->insert_or_assign(std::string(LvlName), best);
        record->LevelsStars = MyJa::EditStringMJ(LvlName, std::to_string(best), record->LevelsStars);

        if (Coin >= 1) {
            const int coins = GetLevelCoins(LvlName);
            if (coins < Coin) {
                LevelCoinsCache->insert_or_assign(std::string(LvlName), Coin);
                record->LevelsCoins = MyJa::EditStringMJ(LvlName, std::to_string(Coin), record->LevelsCoins);
                CurrBuySellCalc(static_cast<float>(Coin - coins), false, CurrType::Coin);
            }
        }
    } catch (const std::exception& e) {
        engine::LogError("error in recording a level result: {}", e.what());
    }
}

void STS::SetLevelStar(int LvlIndex, int Star, int Coin) {
    SetLevelStar(LevelControl::LevelNameByIndex(LvlIndex), Star, Coin);
}

bool STS::GetLevelHasSeen(std::string_view LevelName) {
    const ValuesToSave* record = Record();
    if (!record) return false;
    const std::optional<FieldString> found = MyJa::GetDataFromField(LevelName, record->LevelsHasSeen);
    int seen = 0;
    return found && ParseInt(found->Data, seen) && seen == 1;
}

bool STS::GetLevelHasSeen(int LevelIndex) {
    return GetLevelHasSeen(LevelControl::LevelNameByIndex(LevelIndex));
}

void STS::SetLevelHasSeen(std::string_view LevelName, bool HasSeen) {
    ValuesToSave* record = VS();
    if (!record) return;
    record->LevelsHasSeen = MyJa::EditStringMJ(LevelName, HasSeen ? "1" : "0", record->LevelsHasSeen);
}

void STS::SetLevelHasSeen(int LevelIndex, bool /*HasSeen*/) {
    // Its one caller, the level's start, passes false and relies on the level being marked seen.
    SetLevelHasSeen(LevelControl::LevelNameByIndex(LevelIndex), true);
}

// --- currency and other values -------------------------------------------------------------------

void STS::CurrBuySellCalc(float amount, bool Decrease, CurrType CT) {
    // Nothing either once the anti-tamper protection has flagged tampering (when it lands).
    if (CT != CurrType::Coin || !LoadOK || !g_record) return;
    ValuesToSave& record = *g_record;
    const std::int32_t n = detail::TruncateToInteger<std::int32_t>(amount);
    if (Decrease) {
        record.CurrentCoin -= n;
        record.SpendedCoin += n;
    } else {
        record.TotalCoin += n;
        record.CurrentCoin += n;
    }
}

bool STS::CurrCheckAmount(float /*amount*/, CurrType /*CT*/) {
    return false;
}

std::any STS::GetVals(GetValsE gv) {
    if (gv == GetValsE::ShowAboutUsBool) return false;
    return {};
}

void STS::SetVals(SetValsE /*sv*/, std::any /*Val*/) {}

void STS::Sound(SoundEffs sef) {
    const char* clip = nullptr;
    switch (sef) {
        case SoundEffs::TurnThePage:
            clip = "Swipe";
            break;
        case SoundEffs::LoadLevelError:
            clip = "Error";
            break;
        case SoundEffs::BuyBtnError:
            break;
    }
    if (!clip) return;
    SoundCalls::PlayDelayed(clip, 0);
}

void STS::Check5SS(float /*DeltaTime*/) {
    if (g_record) g_record->PlayedTime += 5;
}

engine::Routine STS::AskToRateUs() {
    AskRateUs = false;
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    MyNetwork* network = MyNetwork::_CI.Get();
    if (!network || !network->CheckNet2(true)) co_return;
    MsgBox* box = MsgBox::Current();
    if (!box) co_return;
    co_await box->SyncShowMsgToUser(std::string(kRateUsText), engine::ui::TextAlignment::Justified, false,
                                    "[c][FF1900]NEVER![-][/c]", "Later", "Sure", "", "", "008005");
    if (!g_record) co_return;
    // The new state reaches the file with the next save.
    switch (MsgBox::Result) {
        case 1:
            g_record->RateUs = 2;
            break;
        case 2:
            g_record->RateUs = 12;
            break;
        case 3:
            g_record->RateUs = 1;
            OpenAppPage();
            break;
        default:
            break;
    }
}

void STS::OpenAppPage() {
    engine::OpenUrl(GameSettings::Get().StorePage);
}

void STS::SaveLogs(std::string_view condition, std::string_view stackTrace, engine::LogKind type) {
    try {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        const std::string entry =
            fmt::format("{}:{}:{}:{}:{}:{} - {}-> _Cond: {} _ST: {}\n\r---------------\n\r",
                        local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec, LogFileKindName(type), condition, stackTrace);
        const std::string path = GimmePath(2);
        // File errors are passed over: this is the log's own file, with nowhere left to report to.
        if (const engine::TextResult old = engine::ReadAllText(path); old) {
            const std::vector<std::string_view> lines = SplitLines(old.value);
            if (lines.size() >= static_cast<std::size_t>(kLogFileLines)) {
                std::string kept;
                for (std::size_t i = lines.size() - kLogFileLines; i < lines.size(); ++i) {
                    kept += lines[i];
                    kept += '\n';
                }
                (void)engine::WriteAllText(path, kept);
            }
        }
        (void)engine::AppendAllText(path, entry);
    } catch (const std::exception&) {
        // Out of memory while formatting or trimming: the entry is lost, nothing else.
    }
}

}  // namespace game
