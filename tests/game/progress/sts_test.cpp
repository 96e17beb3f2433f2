// The game-state service: first start, the star and coin bookkeeping, the seen levels, the
// rating countdown and question, saving on pause and quit, and what happens to a save file
// that cannot be read or written.
#include "game/progress/sts.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/platform/data_dir.hpp"
#include "engine/platform/files.hpp"
#include "engine/sceneio/scene_file.hpp"
#include "engine/ui/button.hpp"
#include "game/ads/my_network.hpp"
#include "game/progress/level_control.hpp"
#include "game/progress/my_ja.hpp"
#include "game/progress/save_aside.hpp"
#include "game/progress/save_file.hpp"
#include "game/progress/values_to_save.hpp"
#include "game/shared/game_settings.hpp"
#include "game/shared/msg_box.hpp"
#include "game/shared/my_text.hpp"
#include "game/shared/my_utilities.hpp"
#include "game/ui/ui_manager.hpp"
#include "tests/engine/net/loopback.hpp"
#include "tests/support/log_capture.hpp"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using game::MyJa;
using game::STS;
using game::ValuesToSave;

std::string Data(std::string_view name, std::string_view table) {
    const std::optional<game::FieldString> found = MyJa::GetDataFromField(name, table);
    return found ? found->Data : "<none>";
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A data folder of its own per test, a run (engine) of its own with the shipped settings; each
// new engine starts with the service's static state as a new process would.
class Sts : public ::testing::Test {
  protected:
    Sts()
        : dir_(fs::temp_directory_path() / ("lodestone-sts-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          data_path_((fs::remove_all(dir_), fs::create_directories(dir_), dir_.string())) {
        NewEngine();
    }
    ~Sts() override {
        engine_.reset();
        fs::remove_all(dir_);
    }

    // Ends the running engine (without saving) and starts the next, with the test's settings.
    void NewEngine() {
        engine_.reset();
        engine_ = std::make_unique<engine::Engine>();
        game::GameSettings::Set(settings_);
    }
    // Settings for this engine and the ones after it.
    void UseSettings(const game::GameSettings& s) {
        settings_ = s;
        game::GameSettings::Set(s);
    }

    // The service on a root object of its own, as the first scene brings it.
    STS& Start(const char* name = "GameState") { return GameObject::Create(name).AddComponent<STS>(); }

    // Ends this run without saving and clears the data folder: the next Start is a first start.
    void Fresh() {
        engine_.reset();
        fs::remove_all(SaveFile());
        NewEngine();
    }

    // Quits this run (the game saves) and starts the next one on the same data folder, as a
    // new process would: the service's static state is gone.
    STS& Restart() {
        engine_->NotifyAppQuit();
        NewEngine();
        return Start();
    }

    ValuesToSave& Rec() const { return *STS::Record(); }
    fs::path SaveFile() const { return dir_ / "SF_1.df"; }
    // The contents of the copies set aside, oldest first.
    std::vector<std::string> Kept() const {
        std::vector<std::string> kept;
        const auto listed = game::SaveAside::List(SaveFile(), nullptr);
        for (const fs::path& k : listed.value()) kept.push_back(ReadFile(k));
        return kept;
    }

    fs::path dir_;
    engine::ScopedPersistentDataPath data_path_;
    testsupport::LogCapture log_;
    game::GameSettings settings_ = game::GameSettings::Defaults();
    std::unique_ptr<engine::Engine> engine_;
};

TEST_F(Sts, FirstStartFillsEveryTableAndCountsTheLaunch) {
    STS& sts = Start();
    EXPECT_EQ(STS::CI.Get(), &sts);
    EXPECT_TRUE(STS::LoadOK);
    ASSERT_EQ(STS::VS(), STS::Record());
    EXPECT_FALSE(Rec().HoldsFileCheckValues());  // the in-memory set is in the record
    EXPECT_EQ(Rec().GameLaunchCount, 1);
    EXPECT_EQ(STS::TotalStar, 0);
    EXPECT_FALSE(sts.AskRateUs);
    EXPECT_EQ(Rec().GameVersionS, game::AppVersion);
    for (std::string_view name : game::LevelControl::Levels) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Data(name, Rec().LevelsStars), "-1");
        EXPECT_EQ(Data(name, Rec().LevelsCoins), "0");
        EXPECT_EQ(Data(name, Rec().LevelsOtherDetails), "0");
        const bool first_four = name == "1" || name == "2" || name == "3" || name == "4";
        EXPECT_EQ(Data(name, Rec().LevelsHints), first_four ? "3" : "<none>");
        EXPECT_EQ(STS::GetLevelStars(name), -1);
    }
    EXPECT_EQ(MyJa::GetAllFromMJ(Rec().LevelsStars)->size(), 47u);
    EXPECT_TRUE(log_.Messages(engine::LogKind::Error).empty());
    EXPECT_FALSE(fs::exists(SaveFile()));  // nothing is written before a pause or quit
}

TEST_F(Sts, SetLevelStarNeverLowersAndAddsOnlyWhatWasGained) {
    struct Case {
        const char* stored;  // nullptr: the table has no record of the level
        int star;
        int kept;
        int gained;
    };
    const Case cases[] = {
        {"3", 2, 3, 0}, {"1", 3, 3, 2}, {"-1", 0, 0, 0}, {"-1", 2, 2, 2}, {"0", 1, 1, 1}, {nullptr, 2, 2, 2},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        // Level 1 holds 2 stars; level 7 what the case says; "99" is in no table.
        Rec().LevelsStars = MyJa::AddStringMJ("1", "2", "");
        if (c.stored) Rec().LevelsStars = MyJa::AddStringMJ("7", c.stored, Rec().LevelsStars);
        STS::LevelStarsCache.reset();
        STS::InitializeLevelStrings();  // sums the stars
        const char* name = c.stored ? "7" : "99";
        const int before = STS::TotalStar;

        STS::SetLevelStar(name, c.star, 0);

        EXPECT_EQ(STS::GetLevelStars(name), c.kept);
        EXPECT_EQ(Data(name, Rec().LevelsStars), std::to_string(c.kept));
        EXPECT_EQ(STS::TotalStar - before, c.gained);
    }
    EXPECT_TRUE(log_.Messages(engine::LogKind::Error).empty());
}

TEST_F(Sts, ABetterCoinCountIsStoredAndCreditedOnlyByTheDifference) {
    Start();
    STS::SetLevelStar(6, 1, 4);  // index 6 is the level named 5
    EXPECT_EQ(Data("5", Rec().LevelsCoins), "4");
    EXPECT_EQ(Rec().CurrentCoin, 4);
    STS::SetLevelStar("5", 2, 2);  // fewer coins: nothing changes
    EXPECT_EQ(STS::GetLevelCoins("5"), 4);
    STS::SetLevelStar("5", 2, 6);
    EXPECT_EQ(STS::GetLevelCoins(6), 6);
    EXPECT_EQ(Data("5", Rec().LevelsCoins), "6");
    EXPECT_EQ(Rec().CurrentCoin, 6);
    EXPECT_EQ(Rec().TotalCoin, 6);
    EXPECT_EQ(Rec().SpendedCoin, 0);
    EXPECT_EQ(STS::TotalStar, 2);

    STS::CurrBuySellCalc(2.9f, true, STS::CurrType::Coin);  // spends 2: the amount is truncated
    EXPECT_EQ(Rec().CurrentCoin, 4);
    EXPECT_EQ(Rec().SpendedCoin, 2);
    EXPECT_FALSE(STS::CurrCheckAmount(1, STS::CurrType::Coin));
}

TEST_F(Sts, ALevelNoTableHoldsIsLoggedOnceAndCountsZero) {
    Start();
    EXPECT_EQ(STS::GetLevelStars("46"), 0);
    EXPECT_EQ(STS::GetLevelStars("46"), 0);
    EXPECT_EQ(STS::GetLevelStars(48), 0);  // outside the catalogue: the name "0"
    EXPECT_EQ(log_.Messages(engine::LogKind::Error),
              (std::vector<std::string>{"error no level name: 46", "error no level name: 0"}));
}

TEST_F(Sts, SeenLevels) {
    Start();
    EXPECT_FALSE(STS::GetLevelHasSeen("3"));  // no record
    STS::SetLevelHasSeen(3, false);           // the level's start marks it seen whatever it passes
    EXPECT_TRUE(STS::GetLevelHasSeen("3"));
    EXPECT_TRUE(STS::GetLevelHasSeen(3));
    STS::SetLevelHasSeen("3", false);
    EXPECT_FALSE(STS::GetLevelHasSeen("3"));
    EXPECT_EQ(Data("3", Rec().LevelsHasSeen), "0");
    for (const char* data : {"", "yes", "2", "1x"}) {
        Rec().LevelsHasSeen = MyJa::AddStringMJ("8", data, "");
        EXPECT_FALSE(STS::GetLevelHasSeen("8")) << data;
    }
}

TEST_F(Sts, ProgressSurvivesAQuitAndTheNextStart) {
    Start();
    STS::SetLevelStar("1", 3, 2);
    STS::SetLevelStar("4.5", 2, 0);
    STS::SetLevelStar("20.5", 0, 0);
    STS::SetLevelHasSeen("1", true);
    Rec().PlayedTime = 125;
    Rec().RateUs = 2;
    Rec().LevelsHints = MyJa::EditStringMJ("9", "1", Rec().LevelsHints);

    Restart();  // quit saves

    const std::string file = ReadFile(SaveFile());
    ASSERT_TRUE(file.starts_with("\xEF\xBB\xBF"));
    EXPECT_EQ(file.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=", 3),
              std::string::npos);
    EXPECT_TRUE(STS::LoadOK);
    EXPECT_EQ(Rec().GameLaunchCount, 2);
    EXPECT_EQ(STS::GetLevelStars("1"), 3);
    EXPECT_EQ(STS::GetLevelStars(5), 2);
    EXPECT_EQ(STS::GetLevelStars("20.5"), 0);
    EXPECT_EQ(STS::GetLevelStars("2"), -1);
    EXPECT_EQ(STS::TotalStar, 5);
    EXPECT_EQ(STS::GetLevelCoins("1"), 2);
    EXPECT_EQ(Rec().CurrentCoin, 2);
    EXPECT_TRUE(STS::GetLevelHasSeen("1"));
    EXPECT_EQ(Rec().PlayedTime, 125);
    EXPECT_EQ(Rec().RateUs, 2);
    EXPECT_EQ(Data("9", Rec().LevelsHints), "1");
    EXPECT_FALSE(Rec().HoldsFileCheckValues());  // back to the in-memory set after the load
    EXPECT_TRUE(Kept().empty());
    EXPECT_TRUE(log_.Messages(engine::LogKind::Error).empty());
}

TEST_F(Sts, EachPauseWritesOnceAndAPauseDuringASaveWritesNothing) {
    Start();
    engine_->NotifyAppPause(true);
    ASSERT_TRUE(fs::exists(SaveFile()));
    fs::remove(SaveFile());
    engine_->NotifyAppPause(true);  // a second pause right after the first
    ASSERT_TRUE(fs::exists(SaveFile()));
    fs::remove(SaveFile());

    engine_->NotifyAppPause(false);  // resuming saves nothing
    STS::Saving = true;              // as while a save is under way
    engine_->NotifyAppPause(true);
    EXPECT_FALSE(fs::exists(SaveFile()));
    STS::Saving = false;

    engine_->NotifyAppQuit();
    EXPECT_TRUE(fs::exists(SaveFile()));
    EXPECT_FALSE(STS::Saving);
}

TEST_F(Sts, ASecondServiceDestroysItselfWithoutLoadingOrSaving) {
    STS& first = Start();
    STS::SetLevelStar("2", 1, 0);  // not saved yet: a second load would lose it
    Start("LaterScene");
    EXPECT_EQ(STS::CI.Get(), &first);
    EXPECT_EQ(STS::GetLevelStars("2"), 1);
    EXPECT_EQ(engine_->AppPause().Count(), 1u);
    engine_->Frame();
    EXPECT_EQ(engine_->Find("LaterScene"), nullptr);
    EXPECT_EQ(STS::CI.Get(), &first);
    EXPECT_TRUE(first.Owner().SurvivesSceneLoad());
}

// A second run in the same process finds nothing of the first: no service, record, caches,
// level index or message box, and the shipped settings rather than the first run's.
TEST_F(Sts, ASecondEngineStartsClean) {
    Start();
    STS::SetLevelStar("1", 3, 0);
    STS::Saving = true;
    game::LevelControl::LevelNum = 5;
    game::UiMsgResult::Result = 2;
    game::GameSettings other = game::GameSettings::Defaults();
    other.StorePage = "http://127.0.0.1/elsewhere";
    game::GameSettings::Set(other);

    engine_.reset();
    engine::Engine second;
    EXPECT_FALSE(STS::CI);
    EXPECT_EQ(STS::Record(), nullptr);
    EXPECT_FALSE(STS::LoadOK);
    EXPECT_FALSE(STS::Saving);
    EXPECT_EQ(STS::TotalStar, 0);
    EXPECT_FALSE(STS::LevelStarsCache);
    EXPECT_EQ(game::LevelControl::LevelNum, 0);
    EXPECT_EQ(game::UiMsgResult::Result, -1);
    EXPECT_EQ(game::MsgBox::Current(), nullptr);
    EXPECT_EQ(game::GameSettings::Get().StorePage, game::GameSettings::Defaults().StorePage);
    EXPECT_FALSE(fs::exists(SaveFile()));  // and the first run, never quit, saved nothing
}

TEST_F(Sts, FixedPathsAndTexts) {
    EXPECT_EQ(STS::GimmePath(1), (dir_ / "SF_1.df").string());
    EXPECT_EQ(STS::GimmePath(2), (dir_ / "Log.txt").string());
    EXPECT_EQ(STS::GimmePath(0), "");
    EXPECT_EQ(STS::GimmePath(3), "");
    const game::GameSettings& s = game::GameSettings::Get();
    EXPECT_EQ(STS::GMMP(1).size(), 42u);
    EXPECT_EQ(STS::GMMP(1, 7), game::MyText::Base64Decode(s.SavePassphraseBase64));
    EXPECT_EQ(STS::GMMP(2), s.AdAppId);
    EXPECT_EQ(STS::GMMP(3), s.InterstitialAdUnitId);
    EXPECT_EQ(STS::GMMP(4), s.RewardedAdUnitId);
    EXPECT_EQ(STS::GMMP(5, 1), "");
    EXPECT_EQ(STS::GMMP(0), "");
    EXPECT_FALSE(std::any_cast<bool>(STS::GetVals(STS::GetValsE::ShowAboutUsBool)));
    EXPECT_FALSE(STS::GetVals(static_cast<STS::GetValsE>(1)).has_value());
}

// The rating countdown over one start: the file's launch count, RateUs and seen levels before,
// RateUs and the question after.
TEST_F(Sts, TheRatingCountdownMovesOnlyForAPlayerWhoHasComeSomeWay) {
    struct Case {
        double launches;  // in the file; the start adds one
        const char* seen;
        int rate_before;
        int rate_after;
        bool asked;
    };
    const Case cases[] = {
        {0, "9", 0, 0, false}, {0, "9", 12, 12, false},  // the first start never asks
        {1, "", 0, 0, false},  {1, "8", 12, 12, false},  // none of 9, 10, 11 seen
        {1, "10", 0, 0, true}, {1, "11", 12, 11, false}, {1, "9", 11, 0, true},
        {5, "9", 1, 1, false}, {5, "11", 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.launches << " " << c.seen << " " << c.rate_before);
        Fresh();
        Start();
        Rec().GameLaunchCount = c.launches;
        Rec().RateUs = static_cast<std::uint8_t>(c.rate_before);
        if (*c.seen) STS::SetLevelHasSeen(c.seen, true);
        STS& sts = Restart();
        EXPECT_EQ(Rec().RateUs, c.rate_after);
        EXPECT_EQ(sts.AskRateUs, c.asked);
    }
}

TEST_F(Sts, PlayTimeGrowsByFiveEveryFiveScaledSecondsWhileTheServiceIsActive) {
    STS& sts = Start();
    const int frames_per_second = 45;
    engine_->RunFrames(11 * frames_per_second);
    EXPECT_EQ(Rec().PlayedTime, 10);
    sts.Owner().SetActive(false);
    engine_->RunFrames(10 * frames_per_second);
    EXPECT_EQ(Rec().PlayedTime, 10);
}

// --- damaged and unwritable save files ------------------------------------------------------------

// A save file of another kind of damage each: all load as failed, go on with fresh tables, and
// are kept aside (beside the copies of earlier failures) before the next save replaces them.
TEST_F(Sts, AnUnreadableSaveFileFailsTheLoadAndIsKeptAsideOnceBeforeTheNextSave) {
    Start();
    STS::SetLevelStar("1", 3, 0);
    engine_->NotifyAppQuit();
    const std::string good = ReadFile(SaveFile());

    ValuesToSave unchecked;  // a sound record, but written without the file's check values
    const std::string unchecked_file =
        "\xEF\xBB\xBF" + unchecked.SaveToString(true, game::MyText::GameVersionToInt(game::AppVersion), 0);

    game::GameSettings other = game::GameSettings::Defaults();
    other.SavePassphraseBase64 = game::MyText::Base64Encode("another pass phrase of forty-two characters");
    game::GameSettings::Set(other);
    STS::SetLevelStar("2", 1, 0);
    engine_->NotifyAppQuit();
    const std::string foreign = ReadFile(SaveFile());
    game::GameSettings::Set(settings_);

    struct Case {
        const char* what;
        std::string contents;
        const char* logged;
    };
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2), "error in loading\n"},
        {"another pass phrase", foreign, "error in loading\n"},
        {"garbage", "\xEF\xBB\xBFthis is not a save file at all", "error in loading\n"},
        {"empty", "", "error in loading\n"},
        {"no check values", unchecked_file, "error in loading:\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(SaveFile(), c.contents);
        const std::size_t kept_before = Kept().size();
        NewEngine();
        log_.Clear();
        Start();

        EXPECT_FALSE(STS::LoadOK);
        EXPECT_EQ(STS::VS(), nullptr);
        ASSERT_NE(STS::Record(), nullptr);
        const std::vector<std::string> errors = log_.Messages(engine::LogKind::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].starts_with(c.logged)) << errors[0];
        EXPECT_EQ(Data("45", Rec().LevelsStars), "-1");  // the tables are complete all the same
        EXPECT_EQ(Data("1", Rec().LevelsHints), "3");
        STS::SetLevelHasSeen("1", true);  // works through VS: nothing
        EXPECT_FALSE(STS::GetLevelHasSeen("1"));
        const int coins = Rec().CurrentCoin;
        STS::CurrBuySellCalc(5, false, STS::CurrType::Coin);  // no currency without a good load
        EXPECT_EQ(Rec().CurrentCoin, coins);

        STS::CI->SaveGame();
        ASSERT_EQ(Kept().size(), kept_before + 1);
        EXPECT_EQ(Kept().back(), c.contents);
        STS::SetLevelStar("3", 2, 0);
        STS::CI->SaveGame();  // kept once: no copy of the save that replaced it
        EXPECT_EQ(Kept().size(), kept_before + 1);

        Restart();
        EXPECT_TRUE(STS::LoadOK);
        EXPECT_EQ(STS::GetLevelStars("3"), 2);
    }
}

// The plain save string of a save file, and a save file of a save string, under the shipped key.
std::string Plain(const std::string& file) {
    const game::GameSettings d = game::GameSettings::Defaults();
    return game::MyText::AES_Decrypt(std::string_view(file).substr(3), d.SavePassphrase(), 1000, d.SaveSalt);
}
std::string Sealed(const std::string& plain) {
    const game::GameSettings d = game::GameSettings::Defaults();
    return "\xEF\xBB\xBF" + game::MyText::AES_Encrypt(plain, d.SavePassphrase(), 1000, d.SaveSalt);
}
// The save string with the data of one member replaced (or the whole record cut out, for none).
std::string WithMember(std::string plain, const std::string& name, std::optional<std::string> data) {
    const std::string start = std::string(MyJa::MjSta) + name + std::string(MyJa::MjMid);
    const std::size_t at = plain.find(start);
    const std::size_t end = plain.find(MyJa::MjEnd, at) + MyJa::MjEnd.size();
    plain.replace(at, end - at, data ? MyJa::AddStringMJ(name, *data, "") : "");
    return plain;
}

// A file that decrypts, holds the check values and still lost part of what it held reads as
// damaged: the load fails, the log says so, and the file is kept aside before the next save.
TEST_F(Sts, AFileThatReadsOnlyInPartIsTreatedAsDamaged) {
    Start();
    STS::SetLevelStar("1", 3, 0);
    engine_->NotifyAppQuit();
    const std::string plain = Plain(ReadFile(SaveFile()));
    const std::string stars = game::MyUtilities::ObjectToString(std::string(Rec().LevelsStars));
    const auto table = [](std::string text) { return game::MyUtilities::ObjectToString(std::move(text)); };

    const struct {
        const char* what;
        std::string plain;
    } cases[] = {
        {"a member missing", WithMember(plain, "LevelsStars", std::nullopt)},
        {"text between records", WithMember(plain, "Music", std::nullopt) + "Music"},
        {"a table cut short", WithMember(plain, "LevelsStars", table(Rec().LevelsStars.substr(0, 200)))},
        {"a table entry that is no number",
         WithMember(plain, "LevelsStars", table(MyJa::EditStringMJ("7", "-x", Rec().LevelsStars)))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string damaged = Sealed(c.plain);
        WriteFile(SaveFile(), damaged);
        const std::size_t kept_before = Kept().size();
        NewEngine();
        log_.Clear();
        Start();
        EXPECT_FALSE(STS::LoadOK);
        EXPECT_TRUE(log_.Contains("damaged")) << log_.All();
        STS::CI->SaveGame();
        ASSERT_EQ(Kept().size(), kept_before + 1);
        EXPECT_EQ(Kept().back(), damaged);
    }
}

// Single-bit flips all over a save file: whatever a flipped file is still taken for a sound one
// holds every level of every table it held.
TEST(SaveFileFlips, NoAcceptedFlipLosesATable) {
    engine::Engine run;
    game::ValuesToSave v;
    for (std::string_view name : game::LevelControl::Levels) {
        v.LevelsStars = MyJa::AddStringMJ(name, "2", v.LevelsStars);
        v.LevelsCoins = MyJa::AddStringMJ(name, "0", v.LevelsCoins);
        v.LevelsHints = MyJa::AddStringMJ(name, "3", v.LevelsHints);
        v.LevelsHasSeen = MyJa::AddStringMJ(name, "1", v.LevelsHasSeen);
        v.LevelsOtherDetails = MyJa::AddStringMJ(name, "0", v.LevelsOtherDetails);
    }
    const game::SaveKey key = game::SaveKey::Of(game::GameSettings::Defaults());
    const std::string file = game::SaveFile::Encode(game::SaveFile::AsWritten(v), 1, 0, key);
    int accepted = 0;
    const std::size_t flips = 600;
    for (std::size_t i = 0; i < flips; ++i) {
        std::string flipped = file;
        const std::size_t bit = i * (file.size() * 8 / flips);
        flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
        game::ValuesToSave read;
        try {
            const game::SaveFile::Decoded d = game::SaveFile::Decode(flipped, read, key);
            if (d.Partial || !read.HoldsFileCheckValues()) continue;
        } catch (const std::exception&) {
            continue;
        }
        ++accepted;
        for (const std::string* table : {&read.LevelsStars, &read.LevelsCoins, &read.LevelsHints,
                                         &read.LevelsHasSeen, &read.LevelsOtherDetails})
            EXPECT_EQ(MyJa::GetAllInDicFromMJ(*table).value_or(std::map<std::string, std::string>{}).size(),
                      game::LevelControl::Levels.size())
                << "bit " << bit;
    }
    EXPECT_LT(accepted, static_cast<int>(flips));
}

// A run under another pass phrase, then one under the right one: both failed loads set the file
// aside, and the good save is among the copies, ready to be put back.
TEST_F(Sts, TwoFailedLoadsInARowStillKeepTheGoodSave) {
    Start();
    STS::SetLevelStar("1", 3, 0);
    engine_->NotifyAppQuit();
    const std::string good = ReadFile(SaveFile());

    game::GameSettings other = game::GameSettings::Defaults();
    other.SavePassphraseBase64 = game::MyText::Base64Encode("another pass phrase of forty-two characters");
    UseSettings(other);
    NewEngine();
    Start();
    EXPECT_FALSE(STS::LoadOK);
    engine_->NotifyAppQuit();  // the good file aside, then one under the other pass phrase

    UseSettings(game::GameSettings::Defaults());
    NewEngine();
    Start();
    EXPECT_FALSE(STS::LoadOK);
    engine_->NotifyAppQuit();

    const auto kept = game::SaveAside::List(SaveFile(), nullptr).value();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(ReadFile(kept[0]), good);
    std::string aside, error;
    ASSERT_TRUE(game::SaveAside::Restore(SaveFile(), kept[0].filename().string(), &aside, &error)) << error;
    EXPECT_FALSE(aside.empty());
    NewEngine();  // the next start, without a quit of the run before it
    Start();
    EXPECT_TRUE(STS::LoadOK);
    EXPECT_EQ(STS::GetLevelStars("1"), 3);
    EXPECT_FALSE(game::SaveAside::Restore(SaveFile(), "../SF_1.df", &aside, &error));  // only a listed copy
}

// The temporaries a killed save leaves are removed by the next save when their writer is gone or
// they are old; a live writer's, and every file of another name, stay.
TEST_F(Sts, TheNextSaveRemovesStaleTemporariesOfItsOwnOnly) {
    Start();
    const auto make = [&](const std::string& name) {
        WriteFile(dir_ / name, "x");
        return dir_ / name;
    };
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);  // a pid whose writer is gone
    const std::string live = std::to_string(::getppid());
    const fs::path gone = make(".SF_1.df.tmp-" + std::to_string(child) + "-3-0");
    const fs::path running = make(".SF_1.df.tmp-" + live + "-0-0");
    const fs::path old = make(".SF_1.df.tmp-" + live + "-1-0");
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(2));
    const fs::path others[] = {make(".SF_1.df.tmp-" + std::to_string(child) + "-x-0"),
                               make(".Log.txt.tmp-" + std::to_string(child) + "-0-0"),
                               make("SF_1.df.tmp-" + std::to_string(child) + "-0-0"), make("notes.txt")};
    STS::CI->SaveGame();
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(running));
    for (const fs::path& p : others) EXPECT_TRUE(fs::exists(p)) << p;
    EXPECT_TRUE(fs::exists(SaveFile()));
}

TEST_F(Sts, AFailedWriteIsLoggedAndTheNextSaveTriesAgain) {
    Start();
    fs::create_directory(SaveFile());  // the target is a folder: the write cannot replace it
    STS::CI->SaveGame();
    EXPECT_FALSE(STS::Saving);
    const std::vector<std::string> errors = log_.Messages(engine::LogKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("error in saving")) << errors[0];
    EXPECT_TRUE(fs::is_directory(SaveFile()));

    fs::remove(SaveFile());
    STS::SetLevelStar("1", 1, 0);
    STS::CI->SaveGame();
    EXPECT_TRUE(fs::is_regular_file(SaveFile()));
    Restart();
    EXPECT_TRUE(STS::LoadOK);
    EXPECT_EQ(STS::GetLevelStars("1"), 1);
}

TEST_F(Sts, ASaveFileThatCannotBeReadAtAllIsNeitherKeptNorReplaced) {
    fs::create_directory(SaveFile());
    Start();
    EXPECT_FALSE(STS::LoadOK);
    EXPECT_TRUE(log_.Contains("error in loading"));
    STS::CI->SaveGame();  // it cannot be copied aside, so it is not replaced either
    EXPECT_TRUE(fs::is_directory(SaveFile()));
    EXPECT_TRUE(Kept().empty());
    EXPECT_FALSE(STS::Saving);
}

// --- the rating question ------------------------------------------------------------------------

// The service with a message box and a connectivity check on a loopback listener, and a
// start that makes the question due.
class StsRating : public Sts {
  protected:
    void SetUp() override {
        game::GameSettings s = game::GameSettings::Defaults();
        s.ProbeHost = "127.0.0.1";
        s.ProbePort = listener_.Ok() ? listener_.Port() : testnet::ClosedPort();
        UseSettings(s);
    }

    // A start in which the question is due (RateUs as given), with the box and the check.
    void StartWithQuestionDue(int rate_us) {
        Fresh();
        Start();
        Rec().GameLaunchCount = 3;
        Rec().RateUs = static_cast<std::uint8_t>(rate_us);
        STS::SetLevelHasSeen("9", true);
        engine_->NotifyAppQuit();
        NewEngine();
        engine::SceneContents contents;
        std::string error;
        ASSERT_TRUE(engine::ReadSceneFile(fs::path(LODESTONE_TEST_CONTENT_DIR) / "scenes/parts/MsgBox.json",
                                          contents, &error))
            << error;
        ui_ = &engine_->AdoptRoot(std::move(contents.roots.at(0)));
        GameObject::Create("Net").AddComponent<game::MyNetwork>().CheckNet2Wait =
            std::chrono::milliseconds(500);
        EXPECT_TRUE(Start().AskRateUs);
    }
    GameObject& Box() const { return *ui_->FindChild("MsgShow"); }
    void Click(int button) const {
        Box().FindChild("Btns/Btn" + std::to_string(button))->GetComponent<engine::ui::Button>()->Click();
    }

    testnet::Listener listener_;
    GameObject* ui_ = nullptr;
};

TEST_F(StsRating, TheAnswerDecidesWhetherAndWhenToAskAgain) {
    ASSERT_TRUE(listener_.Ok());
    struct Case {
        int button;
        int rate_us;
        bool store_opened;
    };
    for (const Case c : {Case{1, 2, false}, Case{2, 12, false}, Case{3, 1, true}}) {
        SCOPED_TRACE(c.button);
        StartWithQuestionDue(0);
        engine_->Frame();  // Start, then two frames before the question
        EXPECT_FALSE(Box().ActiveSelf());
        engine_->RunFrames(2);
        ASSERT_TRUE(Box().ActiveSelf());
        EXPECT_NE(game::UiManager::_CI->MsgShowLabel->Text.find("rate this game?"), std::string::npos);
        EXPECT_EQ(game::UiManager::_CI->MsgBtn2->Text, "Later");
        log_.Clear();
        Click(c.button);
        engine_->RunFrames(2);
        EXPECT_EQ(Rec().RateUs, c.rate_us);
        EXPECT_EQ(log_.Contains("open url: http://127.0.0.1/lodestone"), c.store_opened);
    }
}

TEST_F(StsRating, LaterAsksAgainAtTheSecondQualifyingStart) {
    ASSERT_TRUE(listener_.Ok());
    StartWithQuestionDue(0);
    engine_->RunFrames(3);
    Click(2);
    engine_->RunFrames(2);
    ASSERT_EQ(Rec().RateUs, 12);
    EXPECT_FALSE(Restart().AskRateUs);
    EXPECT_EQ(Rec().RateUs, 11);
    EXPECT_TRUE(Restart().AskRateUs);
    EXPECT_EQ(Rec().RateUs, 0);
}

TEST_F(StsRating, WithoutAConnectionThePlayerIsNotAsked) {
    game::GameSettings s = game::GameSettings::Get();
    s.ProbePort = testnet::ClosedPort();
    UseSettings(s);
    StartWithQuestionDue(0);
    engine_->RunFrames(5);
    EXPECT_FALSE(Box().ActiveSelf());
    EXPECT_EQ(Rec().RateUs, 0);
}

// --- the log file ---------------------------------------------------------------------------------

TEST_F(Sts, SaveLogsAppendsOneEntryAndKeepsTheLastTenThousandLines) {
    const fs::path path = dir_ / "Log.txt";
    STS::SaveLogs("first", "trace", engine::LogKind::Warning);
    const std::string one = ReadFile(path);
    EXPECT_TRUE(one.ends_with(" - Warning-> _Cond: first _ST: trace\n\r---------------\n\r")) << one;
    int fields = 0;  // year:month:day:hour:minute:second, no zero fill
    for (char ch : one.substr(0, one.find(" - "))) fields += ch == ':';
    EXPECT_EQ(fields, 5);

    std::string lines;
    for (int i = 0; i < 10005; ++i) lines += "line " + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
    WriteFile(path, lines);
    STS::SaveLogs("second", "", engine::LogKind::Error);
    const std::string trimmed = ReadFile(path);
    EXPECT_TRUE(trimmed.starts_with("line 5\nline 6\n")) << trimmed.substr(0, 40);
    EXPECT_NE(trimmed.find("line 10004\n"), std::string::npos);
    EXPECT_TRUE(trimmed.ends_with(" - Error-> _Cond: second _ST: \n\r---------------\n\r"));
}

}  // namespace
