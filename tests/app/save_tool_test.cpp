// The save tools: a file written from JSON shows as the same JSON, defaults fill what the JSON
// leaves out, and broken files and broken JSON end with one message and exit code 1.
#include "app/save_tool.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/platform/data_dir.hpp"
#include "game/progress/my_ja.hpp"
#include "game/progress/save_aside.hpp"
#include "game/progress/save_file.hpp"
#include "game/progress/sts.hpp"
#include "game/progress/values_to_save.hpp"
#include "game/shared/game_settings.hpp"
#include "game/shared/my_text.hpp"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Drives the save tool's show, write, list and restore functions in process, with string streams
// in place of the console, and checks exit code, output and messages. The fixture gives each test
// a scratch folder and small helpers that create input files and collect a call's result in one
// value. Most checks are round trips: JSON goes in through the write helper, the resulting file is
// shown, and text or bytes are compared. The rest feed in damaged files or unsuitable JSON and
// expect one message and exit code 1.
struct Outcome {
    int code;
    std::string out, err;
};

class SaveToolTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(dir_); }
    void TearDown() override { fs::remove_all(dir_); }

    // Binary mode keeps the bytes as given. The temporary stream is closed at the end of its
    // statement, so the file is complete before its path is returned.
    fs::path File(const std::string& name, std::string_view contents) const {
        std::ofstream(dir_ / name, std::ios::binary) << contents;
        return dir_ / name;
    }
    // Without a path, the tool looks for the player's own save in the current data folder.
    static Outcome Show(const std::optional<fs::path>& file) {
        std::ostringstream out, err;
        const int code = app::SaveShow(file, game::GameSettings::Defaults(), out, err);
        return {code, out.str(), err.str()};
    }
    // With "-" as the JSON path the tool reads stdin_text; with a real path that text is left
    // unused.
    static Outcome Write(const fs::path& json, const fs::path& file, std::string_view stdin_text = {}) {
        std::istringstream in{std::string(stdin_text)};
        std::ostringstream out, err;
        const int code = app::SaveWrite(json, file, game::GameSettings::Defaults(), in, out, err);
        return {code, out.str(), err.str()};
    }
    // A save file written from `json` through the tool.
    fs::path Written(std::string_view json, const std::string& name = "SF_1.df") {
        // The JSON lies beside the save under the same name plus ".json". The default name is the
        // one the game itself uses, so a lookup in the data folder finds the file.
        const Outcome w = Write(File(name + ".json", json), dir_ / name);
        EXPECT_EQ(w.code, 0) << w.err;
        return dir_ / name;
    }

    // Process id and test name together keep tests apart even when they run in parallel. The test
    // name is available here because the fixture is constructed while its test is current.
    fs::path dir_ =
        fs::temp_directory_path() / ("lodestone-savetool-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

// One line on the error stream, nothing else.
void ExpectOneMessage(const Outcome& r, std::string_view what) {
    // Counting line ends also proves that the message is terminated: exactly one newline, so
    // neither a bare fragment nor a second line passes.
    EXPECT_EQ(r.code, 1) << what;
    EXPECT_FALSE(r.err.empty()) << what;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err;
    EXPECT_TRUE(r.err.starts_with("lodestone save ")) << r.err;
}

// A record with awkward values in it: a negative coin count, the largest 32-bit integer, a
// fraction with no exact binary form and tables of 47 levels. Stars cycle through i % 4, so level
// 3 gets 3 and level 4 gets 0.
game::ValuesToSave Played() {
    game::ValuesToSave v;
    // Without the file check values, show would report the file as faulty and return 1.
    v.PutFileCheckValues();
    v.GameVersionS = "1.2.3";
    v.RateUs = 11;
    v.GameLaunchCount = 9;
    v.Music = false;
    v.PlayedTime = 1234.5;
    v.LastAdShown = 0.1;
    v.CurrentCoin = -3;
    v.TotalCoin = 2147483647;
    v.MaxLevelPassed = "20.5";
    for (int i = 1; i <= 47; ++i) {
        const std::string name = std::to_string(i);
        v.LevelsStars = game::MyJa::AddStringMJ(name, std::to_string(i % 4), v.LevelsStars);
        v.LevelsCoins = game::MyJa::AddStringMJ(name, "100", v.LevelsCoins);
        v.LevelsHints = game::MyJa::AddStringMJ(name, "3", v.LevelsHints);
        v.LevelsHasSeen = game::MyJa::AddStringMJ(name, "1", v.LevelsHasSeen);
        v.LevelsOtherDetails = game::MyJa::AddStringMJ(name, "0", v.LevelsOtherDetails);
    }
    return v;
}

TEST_F(SaveToolTest, WriteThenShowGivesTheSameJson) {
    const std::string json = app::SaveRecordToJson(Played(), 100020030, 4);
    const fs::path file = Written(json);

    // The file: a byte-order mark, then the Base64 cipher text of the save string.
    const std::string bytes = [&] {
        std::ifstream f(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }();
    ASSERT_TRUE(bytes.starts_with("\xEF\xBB\xBF"));
    // Skips the three bytes of the mark. Comparing with a second encryption works only because the
    // same record, version and count give the same cipher text each time.
    EXPECT_EQ(bytes.substr(3), Played().SaveToString(true, 100020030, 4));

    const Outcome shown = Show(file);
    EXPECT_EQ(shown.code, 0) << shown.err;
    EXPECT_EQ(shown.err, "");
    // The tool ends its output with one newline that the JSON text itself lacks.
    EXPECT_EQ(shown.out, json + "\n");
    const Json doc = Json::parse(shown.out);
    EXPECT_EQ(doc["version"], 100020030);
    EXPECT_EQ(doc["detections"], 4);
    // Has to be raised when the record gains a member; the ordered JSON type keeps the members as
    // written, so begin() is the first one in the file.
    EXPECT_EQ(doc["record"].size(), 22u);
    EXPECT_EQ(doc["record"].begin().key(), "checkFlo");
    EXPECT_EQ(doc["record"]["LastAdShown"], 0.1);
    EXPECT_EQ(doc["record"]["Music"], false);

    // And once more through stdin: the same file again.
    const Outcome again = Write("-", dir_ / "again.df", shown.out);
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(Show(dir_ / "again.df").out, shown.out);
}

// The game's own save, shown and written back by the tool: the same bytes, through the one module
// that makes save files.
TEST_F(SaveToolTest, TheToolWritesTheSameFileAsTheGame) {
    // Sends the game's save into the scratch folder, where the tool's output is written too.
    const engine::ScopedPersistentDataPath data(dir_.string());
    {
        // The quit notice is what saves the record, and the scope ends the engine before the file
        // is read.
        engine::Engine run;
        engine::GameObject::Create("GameState").AddComponent<game::STS>();
        game::STS::SetLevelStar("1", 3, 2);
        // 0.1 has no exact binary form, so the bytes can match only if the JSON text carries
        // enough digits to give back the same number.
        game::STS::Record()->PlayedTime = 0.1;
        run.NotifyAppQuit();
    }
    const auto bytes = [](const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    const Outcome shown = Show(dir_ / "SF_1.df");
    ASSERT_EQ(shown.code, 0) << shown.err;
    ASSERT_EQ(Write("-", dir_ / "again.df", shown.out).code, 0);
    EXPECT_EQ(bytes(dir_ / "again.df"), bytes(dir_ / "SF_1.df"));
}

// Every float member in every form it can take, NaNs with their payloads and signed zeros
// included: show then write gives back the very same file.
TEST_F(SaveToolTest, ShowThenWriteKeepsEveryFloatBitForBit) {
    game::ValuesToSave v = Played();
    // All exponent bits and the quiet bit are set, and the lowest bit is the payload. A NaN
    // rebuilt from its name alone would lose that bit.
    v.checkFlo = std::bit_cast<float>(0x7fc00001u);  // a NaN with a payload of its own
    v.GameLaunchCount = std::numeric_limits<double>::quiet_NaN();
    v.PlayedTime = std::numeric_limits<double>::infinity();
    v.LastAdShown = -std::numeric_limits<double>::infinity();
    const game::SaveKey key = game::SaveKey::Of(game::GameSettings::Defaults());
    const std::string file = game::SaveFile::Encode(v, 7, 0, key);
    const Outcome shown = Show(File("odd.df", file));
    // JSON has no number for infinity, so it is shown as a string, which write must accept in a
    // numeric member.
    EXPECT_NE(shown.out.find("\"Infinity\""), std::string::npos) << shown.out;
    ASSERT_EQ(Write("-", dir_ / "back.df", shown.out).code, 0);
    std::ifstream back(dir_ / "back.df", std::ios::binary);
    // Compares whole files, since a NaN is unequal even to itself and -0 equals 0 when compared as
    // numbers.
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(back), {}) == file);

    // The record keeps the NaN and infinities set above, so each round tests them again beside the
    // new float. The last value is a negative quiet NaN without a payload.
    for (float f : {-0.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(),
                    -std::numeric_limits<float>::infinity(), std::bit_cast<float>(0xffc00000u)}) {
        v.checkFlo = f;
        const std::string one = game::SaveFile::Encode(v, 7, 0, key);
        const Outcome r = Show(File("one.df", one));
        ASSERT_EQ(Write("-", dir_ / "one-back.df", r.out).code, 0) << r.out;
        std::ifstream in(dir_ / "one-back.df", std::ios::binary);
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == one)
            << std::bit_cast<std::uint32_t>(f);
    }
}

// A decimal goes straight to the nearest single float: this one lies just above the midpoint
// between 1 and the next float, where going through a double first lands on the midpoint and
// rounds down.
TEST_F(SaveToolTest, WriteReadsADecimalToTheNearestFloat) {
    // The midpoint is 1 + 2^-24 = 1.000000059604644775390625, and the literal exceeds it by about
    // 1.1e-19. Doubles near 1 are about 2.2e-16 apart, so a double would hold the midpoint itself,
    // and the tie would then go to the even neighbour, 1.
    const fs::path file = Written(R"({"record": {"checkFlo": 1.00000005960464477550}})");
    game::ValuesToSave read;
    std::ifstream in(file, std::ios::binary);
    game::SaveFile::Decode(std::string(std::istreambuf_iterator<char>(in), {}), read,
                           game::SaveKey::Of(game::GameSettings::Defaults()));
    // The expected value is the float directly above 1, about 1.00000012.
    EXPECT_EQ(read.checkFlo.Value(), std::nextafter(1.0f, 2.0f));
}

// Looking at the player's save leaves no trace: no data folder is made for it.
TEST_F(SaveToolTest, ShowCreatesNothing) {
    const fs::path folder = dir_ / "no-data-yet";
    const engine::ScopedPersistentDataPath data(folder.string());
    // Exit code 1 because there is no save to show, and the failed lookup must not create the
    // folder either.
    EXPECT_EQ(Show(std::nullopt).code, 1);
    EXPECT_FALSE(fs::exists(folder));
}

// The copies set aside are listed by name and one of them, and only one of them, comes back.
TEST_F(SaveToolTest, KeptCopiesAreListedAndOneIsRestored) {
    const fs::path save = Written(R"({"record": {"MaxLevelPassed": "7"}})");
    std::string aside, error;
    // The copy holding "7" gets its name from Keep. The write after it puts "8" at the save's
    // path, and the listing below still has one entry.
    ASSERT_TRUE(game::SaveAside::Keep(save, &aside, &error)) << error;
    Written(R"({"record": {"MaxLevelPassed": "8"}})");

    std::ostringstream out, err;
    ASSERT_EQ(app::SaveKept(save, out, err), 0) << err.str();
    EXPECT_EQ(out.str(), fs::path(aside).filename().string() + "\n");
    std::ostringstream out2, err2;
    // Restore takes a bare name from the listing; one that leads out of the folder is refused, and
    // the save stays as it is for the call that follows.
    EXPECT_EQ(app::SaveRestore("../elsewhere", save, out2, err2), 1);
    ASSERT_EQ(app::SaveRestore(fs::path(aside).filename().string(), save, out2, err2), 0) << err2.str();
    // The "7" set aside earlier is the current save again, in place of the "8".
    EXPECT_EQ(Json::parse(Show(save).out)["record"]["MaxLevelPassed"], "7");
    std::ostringstream out3, err3;
    ASSERT_EQ(app::SaveKept(save, out3, err3), 0);
    const std::string listed = out3.str();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 2);  // the "8" file set aside too
}

TEST_F(SaveToolTest, WriteFillsWhatTheJsonLeavesOut) {
    const Outcome shown = Show(Written(R"({"record": {"CurrentCoin": 12, "MaxLevelPassed": "x"}})"));
    EXPECT_EQ(shown.code, 0) << shown.err;
    game::ValuesToSave expected;
    // A file written by the tool carries the file check values even when the JSON does not mention
    // them, so the expected record needs them too.
    expected.PutFileCheckValues();
    expected.CurrentCoin = 12;
    expected.MaxLevelPassed = "x";
    // A version left out becomes the game's own version as an integer, and the detections become
    // 0.
    EXPECT_EQ(shown.out,
              app::SaveRecordToJson(expected, game::MyText::GameVersionToInt(game::AppVersion), 0) + "\n");

    // Even "record" may be missing: the whole record then takes its defaults.
    const Json empty = Json::parse(Show(Written("{}", "empty.df")).out);
    EXPECT_EQ(empty["record"]["HintsCount"], 5);
    EXPECT_EQ(empty["record"]["CheckStr"], game::ValuesToSave::FileCheckStr);
}

TEST_F(SaveToolTest, ShowReadsThePlayersOwnFileByDefault) {
    const engine::ScopedPersistentDataPath data(dir_.string());
    // Written's default file name and the data folder set above make this the file that a show
    // without a path opens.
    Written(R"({"record": {"MaxLevelPassed": "7"}})");
    const Outcome shown = Show(std::nullopt);
    EXPECT_EQ(shown.code, 0) << shown.err;
    EXPECT_EQ(Json::parse(shown.out)["record"]["MaxLevelPassed"], "7");
}

TEST_F(SaveToolTest, BrokenFilesEndWithOneMessage) {
    // An intact file to cut pieces from for the truncated cases.
    const std::string good = [&] {
        std::ifstream f(Written("{}", "good.df"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }();
    // Encrypted under another pass phrase, and a valid cipher text of something that is no save.
    const game::CipherSalt salt = game::GameSettings::Defaults().SaveSalt;
    // The salt is the real one, so the pass phrase alone makes this file unreadable.
    const std::string foreign =
        game::SaveFile::Encode(game::SaveFile::AsWritten(game::ValuesToSave{}), 0, 0,
                               game::SaveKey{"a different pass phrase of forty-two chars", salt});
    const std::string pass = game::GameSettings::Defaults().SavePassphrase();

    fs::create_directories(dir_ / "folder");
    // The cases fail at different depths: opening, the Base64 text, decryption, then the decrypted
    // content. For "whole blocks", 64 Base64 characters after the mark are 48 bytes, three full
    // AES blocks, so neither the encoding nor the length gives the cut away. The garbage string
    // states its length of 11 because it starts with a zero byte.
    const struct {
        const char* what;
        fs::path file;
    } cases[] = {
        {"missing", dir_ / "nothing-here.df"},
        {"a folder", dir_ / "folder"},
        {"empty", File("empty", "")},
        {"only a byte-order mark", File("bom", "\xEF\xBB\xBF")},
        {"not Base64", File("text", "\xEF\xBB\xBFthis is not a save file")},
        {"garbage bytes", File("garbage", std::string("\x00\xFF\x13\x80garbage", 11))},
        {"truncated", File("truncated", good.substr(0, good.size() / 2))},
        {"truncated to whole blocks", File("blocks", good.substr(0, 3 + 64))},
        {"another pass phrase", File("foreign", foreign)},
        {"not encrypted", File("plain", game::ValuesToSave{}.SaveToString(false, 0, 0))},
        {"a cipher text of no save", File("nosave", game::MyText::AES_Encrypt("hello", pass, 1000, salt))},
    };
    for (const auto& c : cases) {
        const Outcome r = Show(c.file);
        ExpectOneMessage(r, c.what);
        // Nothing may reach the output stream, so a script reading it never gets half a record.
        EXPECT_EQ(r.out, "") << c.what;
    }
}

TEST_F(SaveToolTest, FileWithoutTheFileCheckValuesIsShownAndRefused) {
    // Doubled braces are literal ones to fmt; only the inner pair takes the value.
    const std::string json =
        fmt::format(R"({{"record": {{"CheckStr": "{}"}}}})", game::ValuesToSave::InMemoryCheckStr);
    const Outcome r = Show(Written(json));
    ExpectOneMessage(r, "in-memory check values");
    EXPECT_NE(r.err.find("check values"), std::string::npos);
    // Unlike an unreadable file, this one decodes, so the record is still printed although the
    // exit code is 1.
    EXPECT_EQ(Json::parse(r.out)["record"]["CheckStr"], game::ValuesToSave::InMemoryCheckStr);
}

TEST_F(SaveToolTest, BrokenJsonIsRefusedAndNoFileIsWritten) {
    // The range cases sit just past the limit: 256 for a byte and 2147483648 for a 32-bit integer,
    // while 1e39 exceeds the largest float, about 3.4e38. Types are not converted, so 1 is no bool
    // and 4 is no text.
    const struct {
        const char* what;
        const char* json;
    } cases[] = {
        {"not JSON", "{\"record\": "},
        {"an array", "[1, 2]"},
        {"an unknown key", R"({"versoin": 1})"},
        {"an unknown member", R"({"record": {"Coins": 1}})"},
        {"a bool as a number", R"({"record": {"Music": 1}})"},
        {"a number as text", R"({"record": {"MaxLevelPassed": 4}})"},
        {"a byte out of range", R"({"record": {"RateUs": 256}})"},
        {"a negative byte", R"({"record": {"RateUs": -1}})"},
        {"an integer out of range", R"({"record": {"CurrentCoin": 2147483648}})"},
        {"a fraction for an integer", R"({"record": {"HintsCount": 1.5}})"},
        {"a float out of range", R"({"record": {"checkFlo": 1e39}})"},
        {"a version as text", R"({"version": "1.2.3"})"},
        {"a record that is a list", R"({"record": []})"},
    };
    for (const auto& c : cases) {
        const Outcome r = Write(File("in.json", c.json), dir_ / "out.df");
        ExpectOneMessage(r, c.what);
        // All cases share this target, so a file left by one of them would show up here at once.
        EXPECT_FALSE(fs::exists(dir_ / "out.df")) << c.what;
    }
    // From here on the paths are at fault: first the JSON file is missing, then valid JSON meets a
    // target that cannot be written.
    ExpectOneMessage(Write(dir_ / "no.json", dir_ / "out.df"), "a missing JSON file");
    ExpectOneMessage(Write(File("ok.json", "{}"), dir_ / "no-such-folder" / "out.df"), "a missing folder");
    fs::create_directories(dir_ / "target");
    ExpectOneMessage(Write(File("ok.json", "{}"), dir_ / "target"), "a folder as the target");
}

}  // namespace
