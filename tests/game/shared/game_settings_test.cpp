// The game's configuration values: the shipped file, the environment over it, bad values.
#include "game/shared/game_settings.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/engine.hpp"
#include "tests/support/log_capture.hpp"

namespace {

namespace fs = std::filesystem;

// Gives each test a scratch content directory and puts the process environment back afterwards.
// Variables belong to the whole process, so one left set would change what later tests read.
class GameSettingsTest : public ::testing::Test {
  protected:
    // Runs after a failed test too, so a failure can't spill its settings into the next one.
    void TearDown() override {
        // Clears only these three; a test that sets another variable has to clear it itself.
        for (const char* v : {"LODESTONE_SAVE_SALT_HEX", "LODESTONE_PROBE_PORT", "LODESTONE_STORE_PAGE"})
            ::unsetenv(v);
        // Removing a directory that was never made is not an error, so tests that don't call
        // Content pass through here as well.
        fs::remove_all(dir_);
    }
    // Writes the text as settings.json and returns its directory, ready to hand to Read. A second
    // call in the same test replaces the file.
    fs::path Content(const std::string& settings) {
        fs::create_directories(dir_);
        // The stream is a temporary that is closed at the end of this statement, so the text is on
        // disk before the caller reads it.
        std::ofstream(dir_ / "settings.json") << settings;
        return dir_;
    }
    // The process id keeps test processes running side by side out of each other's directory.
    fs::path dir_ = fs::temp_directory_path() / ("lodestone-settings-" + std::to_string(::getpid()));
};

TEST_F(GameSettingsTest, ShippedFileHoldsTheDefaults) {
    // The environment is laid over the file here too, so this comparison relies on no LODESTONE_
    // variable being set for these keys.
    const game::GameSettings s = game::GameSettings::Read(LODESTONE_TEST_CONTENT_DIR);
    const game::GameSettings d = game::GameSettings::Defaults();
    EXPECT_EQ(s.SavePassphraseBase64, d.SavePassphraseBase64);
    EXPECT_EQ(s.SavePassphraseBase64.size(), 56u);
    EXPECT_EQ(s.SaveSalt, d.SaveSalt);
    EXPECT_EQ(s.AdAppId, d.AdAppId);
    EXPECT_EQ(s.StorePage, d.StorePage);
    EXPECT_EQ(s.ProbeHost, "127.0.0.1");
    EXPECT_EQ(s.ProbePort, 80);
}

TEST_F(GameSettingsTest, EnvironmentOverridesTheFileAndBadValuesKeepTheDefault) {
    const fs::path dir =
        Content(R"({"save": {"salt_hex": "0001020304050607"}, "store": {"page": "from-file"}})");
    // Lives to the end of the test, so it spans both the Reload and the Get that follow.
    const engine::Engine running;
    // Two hex digits make one byte, so the sixteen digits give the eight bytes 0 to 7 in the order
    // written.
    EXPECT_EQ(game::GameSettings::Reload(dir).SaveSalt,
              (std::array<std::uint8_t, 8>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Get is given no directory: it has to return what the Reload before it stored.
    EXPECT_EQ(game::GameSettings::Get().StorePage, "from-file");

    ::setenv("LODESTONE_STORE_PAGE", "from-env", 1);
    ::setenv("LODESTONE_SAVE_SALT_HEX", "not hex at all!!", 1);
    ::setenv("LODESTONE_PROBE_PORT", "70000", 1);
    // Must exist before Read is called, as the faults are reported during the read.
    testsupport::LogCapture log;
    const game::GameSettings s = game::GameSettings::Read(dir);
    EXPECT_EQ(s.StorePage, "from-env");
    // The bad value has the right length, sixteen characters, so it is refused for its contents.
    // What serves then is the default, not the valid salt in the file.
    EXPECT_EQ(s.SaveSalt, game::GameSettings::Defaults().SaveSalt);
    // 70000 is above 65535, the highest port; cut down to 16 bits it would have become 4464.
    EXPECT_EQ(s.ProbePort, 80);
    EXPECT_TRUE(log.Contains("salt_hex"));
    EXPECT_TRUE(log.Contains("probe_port"));
}

TEST_F(GameSettingsTest, MalformedFileIsReportedAndDefaultsServe) {
    testsupport::LogCapture log;
    // This is well-formed JSON whose save section is a list, not an object, so the fault lies in
    // the shape and not in the parsing.
    const game::GameSettings s = game::GameSettings::Read(Content("{\"save\": [1, 2]}"));
    EXPECT_EQ(s.SavePassphraseBase64, game::GameSettings::Defaults().SavePassphraseBase64);
    EXPECT_TRUE(log.Contains("settings.json"));
}

}  // namespace

namespace {

// A faulty pass phrase would fail every save of the run: it is refused when the settings load,
// by its key, and the shipped one stays.
TEST_F(GameSettingsTest, APassPhraseThatIsNotBase64IsRefused) {
    ::setenv("LODESTONE_SAVE_PASSPHRASE_BASE64", "not*base64", 1);
    // Captures what Read logs, both to find the key and to prove the refused text is absent.
    testsupport::LogCapture log;
    const game::GameSettings s = game::GameSettings::Read(LODESTONE_TEST_CONTENT_DIR);
    ::unsetenv("LODESTONE_SAVE_PASSPHRASE_BASE64");
    EXPECT_EQ(s.SavePassphraseBase64, game::GameSettings::Defaults().SavePassphraseBase64);
    EXPECT_TRUE(log.Contains("save.passphrase_base64")) << log.All();
    // The refused value may be a real pass phrase with a typing error, so the log must not repeat
    // it.
    EXPECT_FALSE(log.Contains("not*base64"));
}

// A number no type holds is a faulty value of its key like any other: reported, the shipped value
// kept, and the rest of the file still read.
TEST_F(GameSettingsTest, ANumberTooLargeKeepsTheShippedValueAndTheRestOfTheFile) {
    testsupport::LogCapture log;
    // 1e999 is valid JSON but beyond the largest double, about 1.8e308. It stands between good
    // values, one in an earlier section and one after it in its own section, so a read that
    // stopped at the fault would lose probe_page.
    const game::GameSettings s = game::GameSettings::Read(Content(
        R"({"store": {"page": "from-file"}, "connectivity": {"probe_port": 1e999, "probe_page": "p"}})"));
    EXPECT_EQ(s.ProbePort, 80);
    EXPECT_EQ(s.StorePage, "from-file");
    EXPECT_EQ(s.ProbePage, "p");
    EXPECT_TRUE(log.Contains("connectivity.probe_port")) << log.All();
}

// Faults next to the secrets name the key and the kind of fault, and never show the secret.
TEST_F(GameSettingsTest, AFaultNearASecretNeverShowsIt) {
    const std::string secret = "c2VxrhX1FLQnc4FcyAxeBOToJO3yBHMylbK8GGS9fv1xqIXgWEC1NAWbPH==";
    // Each case breaks the file in a different place around the secret; key is what the log must
    // name. Where the text ends after the complete value, it is the enclosing save object that was
    // left open, so only that is named.
    const struct {
        const char* what;
        std::string text;
        const char* key;
    } cases[] = {
        {"a tab inside the value",
         R"({"save": {"passphrase_base64": ")" + secret.substr(0, 20) + "\t" + secret.substr(20) + R"("}})",
         "save.passphrase_base64"},
        {"the value in a list", R"({"save": {"passphrase_base64": [")" + secret + R"("]}})",
         "save.passphrase_base64"},
        {"cut off after the value", R"({"save": {"passphrase_base64": ")" + secret + R"(")", "save"},
        {"cut off inside the value", R"({"save": {"salt_hex": ")" + secret.substr(0, 12), "save.salt_hex"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so a key logged by an earlier one can't satisfy the check.
        testsupport::LogCapture log;
        const game::GameSettings s = game::GameSettings::Read(Content(c.text));
        EXPECT_EQ(s.SavePassphraseBase64, game::GameSettings::Defaults().SavePassphraseBase64);
        EXPECT_TRUE(log.Contains(c.key)) << log.All();
        // Looks for the secret in pieces of six characters, so a partly quoted value is found as
        // well: any leaked run of eleven or more contains one whole piece. The last case holds
        // only the first two pieces.
        for (std::size_t at = 0; at + 6 <= secret.size(); at += 6)
            EXPECT_FALSE(log.Contains(secret.substr(at, 6))) << log.All();
    }
}

}  // namespace

namespace {

// The simulated ad network's behaviour: the shipped file's values, the file and the environment
// over them, and faulty values refused by key.
TEST_F(GameSettingsTest, TheSimulatedAdNetworkIsSetFromTheFileAndTheEnvironment) {
    const engine::ads::SimulatedAdConfig shipped =
        game::GameSettings::Read(LODESTONE_TEST_CONTENT_DIR).SimulatedAds;
    const engine::ads::SimulatedAdConfig d = game::GameSettings::Defaults().SimulatedAds;
    EXPECT_EQ(shipped.Fill, d.Fill);
    EXPECT_EQ(shipped.LoadLatency, d.LoadLatency);
    EXPECT_EQ(shipped.VideoSeconds, d.VideoSeconds);
    EXPECT_EQ(shipped.AutoClose, d.AutoClose);

    // Covers the sources in one read: fill is in both the file and the environment, fail_show and
    // seed only in the file. A word stands where a number belongs, and a negative latency has the
    // right type but is out of range.
    const fs::path dir = Content(
        R"({"ads": {"simulated": {"fill": 0.25, "fail_show": true, "seed": 42, "video_seconds": "long",
                                  "load_latency": -1}}})");
    ::setenv("LODESTONE_ADS_LEAVE_GAME", "true", 1);
    ::setenv("LODESTONE_ADS_FILL", "0.75", 1);
    ::setenv("LODESTONE_ADS_FAIL_LOAD", "maybe", 1);
    testsupport::LogCapture log;
    const engine::ads::SimulatedAdConfig s = game::GameSettings::Read(dir).SimulatedAds;
    // TearDown doesn't know these names, so they are cleared as soon as the read is done, before
    // any check can fail.
    for (const char* v : {"LODESTONE_ADS_LEAVE_GAME", "LODESTONE_ADS_FILL", "LODESTONE_ADS_FAIL_LOAD"})
        ::unsetenv(v);
    // The environment's 0.75 wins over the file's 0.25.
    EXPECT_EQ(s.Fill, 0.75);
    EXPECT_TRUE(s.FailShow);
    EXPECT_TRUE(s.LeaveGame);
    EXPECT_EQ(s.Seed, 42u);
    EXPECT_FALSE(s.FailLoad);
    EXPECT_EQ(s.VideoSeconds, d.VideoSeconds);
    EXPECT_EQ(s.LoadLatency, d.LoadLatency);
    // A value from the environment, such as the "maybe", is reported under its settings key just
    // like one from the file.
    for (const char* key :
         {"ads.simulated.fail_load", "ads.simulated.video_seconds", "ads.simulated.load_latency"})
        EXPECT_TRUE(log.Contains(key)) << key << log.All();
}

}  // namespace
