// The data folder: chosen from the environment, overridable, created when missing, and a
// failure to create it logged once without losing the path.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/platform/data_dir.hpp"
#include "engine/platform/files.hpp"
#include "tests/engine/platform/temp_folder.hpp"
#include "tests/support/log_capture.hpp"

namespace {

namespace fs = std::filesystem;
using platform_test::ScopedEnv;
using platform_test::TempFolder;
using std::nullopt;
using std::optional;
using std::string;

// Each test sees the environment it sets and gets the real one back afterwards.
class DataDir : public ::testing::Test {
  protected:
    string In(const string& sub) const { return (tmp / sub).string(); }
    TempFolder tmp;
    // Optional because a ScopedEnv can be neither copied nor assigned. Declared after tmp, so the
    // variables are put back before the folder they may point into is removed.
    optional<ScopedEnv> own, xdg, home;
    // May be called repeatedly in one test. Each emplace first destroys the old ScopedEnv, which
    // puts the real value back, and only then does the new one save what it finds. The saved value
    // is therefore the real one each time, not that of the previous case.
    void SetEnv(optional<string> own_value, optional<string> xdg_value, optional<string> home_value) {
        own.emplace("LODESTONE_DATA_DIR", own_value);
        xdg.emplace("XDG_DATA_HOME", xdg_value);
        home.emplace("HOME", home_value);
    }
};

TEST_F(DataDir, ChosenFromTheEnvironmentAndCreated) {
    struct Case {
        const char* what;
        optional<string> own, xdg;
        string expected;
    };
    // The expected paths show the difference between the variables: the own variable names the
    // folder itself, while the xdg and home values are only bases that get a sub-path added.
    const Case cases[] = {
        {"own variable wins", In("own/deep"), In("xdg"), In("own/deep")},
        {"own variable loses its trailing separator", In("own2") + "/", nullopt, In("own2")},
        {"empty own variable counts as unset", "", In("xdg"), In("xdg/lodestone")},
        {"xdg when own is unset", nullopt, In("xdg2"), In("xdg2/lodestone")},
        {"home when neither is set", nullopt, nullopt, In("home/.local/share/lodestone")},
        {"empty xdg counts as unset", nullopt, "", In("home/.local/share/lodestone")},
        {"relative xdg is ignored", nullopt, "relative/xdg", In("home/.local/share/lodestone")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetEnv(c.own, c.xdg, In("home"));
        // A new capture per case, so the check for no entries covers this case alone.
        testsupport::LogCapture log;
        EXPECT_EQ(engine::ResolvePersistentDataPath(), c.expected);
        EXPECT_EQ(engine::PersistentDataPath(), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));
        EXPECT_EQ(engine::PersistentDataPath(), c.expected);  // already there: fine too
        EXPECT_TRUE(log.Entries().empty());
    }
    // The ignored relative value would have been created under the working folder, outside tmp,
    // where no clean-up reaches it.
    EXPECT_FALSE(fs::exists("relative"));
}

TEST_F(DataDir, OverrideWinsOverTheEnvironmentAndRestores) {
    SetEnv(In("env"), nullopt, In("home"));
    {
        engine::ScopedPersistentDataPath outer(In("outer"));
        EXPECT_EQ(engine::PersistentDataPath(), In("outer"));
        // The setter hands back the override it replaces: outer here, and inner when outer is put
        // back two steps later.
        EXPECT_EQ(engine::SetPersistentDataPath(In("inner")), In("outer"));
        EXPECT_EQ(engine::PersistentDataPath(), In("inner"));
        EXPECT_EQ(engine::SetPersistentDataPath(In("outer")), In("inner"));
        // The override does not change what the environment says.
        EXPECT_EQ(engine::ResolvePersistentDataPath(), In("env"));
    }
    // The scope has ended, so the override is gone and the environment decides again.
    EXPECT_EQ(engine::PersistentDataPath(), In("env"));
    EXPECT_EQ(engine::SetPersistentDataPath(""), "");
    // Both folders exist because PersistentDataPath was asked while each override was in force.
    EXPECT_TRUE(fs::is_directory(In("outer")));
    EXPECT_TRUE(fs::is_directory(In("inner")));
}

TEST_F(DataDir, ACreationFailureIsLoggedOnceAndThePathStillReturned) {
    ASSERT_TRUE(engine::WriteAllText(tmp / "occupied", "a file, not a folder"));
    // Two ways to fail: blocked needs a folder below an ordinary file, taken is that file itself.
    const string blocked = In("occupied/data");
    const string taken = In("occupied");
    testsupport::LogCapture log;
    for (const string& path : {blocked, taken}) {
        SCOPED_TRACE(path);
        SetEnv(path, nullopt, In("home"));
        // Drops entries of the previous path, so the counts below belong to this one.
        log.Clear();
        EXPECT_EQ(engine::PersistentDataPath(), path);
        EXPECT_EQ(engine::PersistentDataPath(), path);
        // One error for the two calls above. The second path gets its own error, so the failure is
        // remembered per path and not once for the whole run.
        ASSERT_EQ(log.Messages(engine::LogKind::Error).size(), 1u);
        EXPECT_TRUE(log.Contains(path));
        EXPECT_EQ(log.Entries().size(), 1u);
    }
    EXPECT_EQ(engine::ReadAllText(tmp / "occupied").value, "a file, not a folder");
}

}  // namespace
