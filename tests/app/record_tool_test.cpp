// `lodestone record`: a touch script becomes the level's hints, written as the last root object
// of its scene file and nothing else changed; a second recording replaces the first; the hints
// replay the game frame for frame. And the scene-file surgery on its own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/headless.hpp"
#include "app/record_tool.hpp"
#include "engine/platform/data_dir.hpp"
#include "engine/platform/files.hpp"

namespace {

namespace fs = std::filesystem;

// Runs the hint recorder in process on a scratch copy of the content, so scene files can be
// rewritten freely. The fixture copies the content and points the data folder inside the same
// scratch folder; one test then records a touch script twice and replays the outcome through the
// headless runner, and another provokes faults and checks that the scene text stays put. The last
// test needs no fixture: it hands scene text straight to the function that inserts the hints.
class RecordTool : public ::testing::Test {
  protected:
    RecordTool() {
        fs::create_directories(dir_);
        fs::copy(LODESTONE_TEST_CONTENT_DIR, content_, fs::copy_options::recursive);
    }
    ~RecordTool() override { fs::remove_all(dir_); }
    static std::string Text(const fs::path& file) { return engine::ReadAllText(file).value; }

    // Members initialise in declaration order and before the constructor body, so content_ and
    // data_ can build on dir_. The process id in the name keeps test processes running side by
    // side apart.
    fs::path dir_ = fs::temp_directory_path() / ("lodestone-record-test-" + std::to_string(::getpid()));
    fs::path content_ = dir_ / "content";
    engine::ScopedPersistentDataPath data_{(dir_ / "data").string()};
};

TEST_F(RecordTool, ATouchScriptBecomesTheLevelsHintsAndReplaysFrameForFrame) {
    const fs::path scene = content_ / "scenes" / "Lvl2.json";
    // Without the shipped hints, to see them added.
    std::string original = Text(scene);
    // Searching from the end finds the last object so named. The literal must match the file's
    // spacing exactly, and the assertion stops the test before npos reaches the cut below.
    const std::size_t hints = original.rfind(R"({"name": "Hints")");
    ASSERT_NE(hints, std::string::npos);
    // Cuts at the comma that separates the hints from the object before them, then closes the
    // array and the root again. The hints must therefore be the last object, or whatever follows
    // them would be lost as well.
    std::string bare = original.substr(0, original.rfind(',', hints)) + "\n ]\n}\n";
    ASSERT_TRUE(engine::WriteAllText(scene, bare));

    app::RecordOptions o;
    o.content_dir = content_;
    o.scene = "Lvl2";
    o.touches = content_ / "solutions" / "Lvl2.json";
    o.groups = 3;
    // Round 0 starts from the bare scene and adds the object; round 1 finds the object of round 0
    // and must replace it. A second copy appended instead would break the equality with the
    // original.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "added" : "replaced");
        std::ostringstream out, err;
        ASSERT_EQ(app::RecordHints(o, out, err), 0) << out.str() << err.str();
        EXPECT_NE(out.str().find("differs by at most 0.000000"), std::string::npos) << out.str();
        // The prefix compared below stops just before the closing brace of the bare scene's last
        // object, because from there on a comma and the new object follow.
        const std::string written = Text(scene);
        // Everything before the new last object is as it was.
        EXPECT_TRUE(written.starts_with(bare.substr(0, bare.rfind('}', bare.rfind(']'))))) << written;
        EXPECT_EQ(written, original) << "the same script gives the shipped hints";
    }

    // The runner replays them and wins as the touches do.
    app::HeadlessOptions h;
    // Uses the scene as round 1 left it, so the replay covers the replaced hints and not the
    // shipped file directly.
    h.content_dir = content_;
    h.scene = "Lvl2";
    h.frames = 120;
    h.hint = 1000;
    std::ostringstream out, err;
    ASSERT_EQ(app::RunHeadless(h, out, err), 0) << err.str();
    EXPECT_NE(out.str().find(R"("state":"won","stars":3)"), std::string::npos) << out.str();
}

TEST_F(RecordTool, FaultsAreToldAndNothingIsWritten) {
    const fs::path scene = content_ / "scenes" / "Lvl1.json";
    const std::string before = Text(scene);
    // Each row breaks one input and keeps the others usable, so the expected words in the message
    // can be traced to that one fault.
    const struct {
        const char* what;
        std::string scene, touches;
        const char* said;
    } cases[] = {
        {"no script", "Lvl1", (dir_ / "missing.json").string(), "missing.json"},
        {"not a level", "Demo", (content_ / "solutions" / "Lvl1.json").string(), "not a level"},
        {"no scene", "Lvl99", (content_ / "solutions" / "Lvl1.json").string(), "Lvl99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app::RecordOptions o;
        o.content_dir = content_;
        o.scene = c.scene;
        o.touches = c.touches;
        std::ostringstream out, err;
        EXPECT_EQ(app::RecordHints(o, out, err), 1);
        EXPECT_NE(err.str().find(c.said), std::string::npos) << err.str();
    }
    // Only the first case names this scene; its failure must come before any write to the scene
    // file.
    EXPECT_EQ(Text(scene), before);
}

TEST(RecordToolText, TheHintsGoLastAndTheRestStays) {
    // The first step keeps its default values and is written as {}, while the second lists just
    // the three members that differ from the defaults.
    std::vector<game::ClHint> steps(2);
    steps[1].HintGroup = 2;
    steps[1].Move = false;
    steps[1].PressBtnIndex = 3;
    // In the second row the old hints come first in the array and are replaced where they stand,
    // with the comment and the later object kept. A plain count of brackets would be misled by the
    // ones inside the comment and the name.
    const struct {
        const char* what;
        std::string text;
        const char* expected;
    } cases[] = {
        {"added after the last object",
         "// a level\n{\"format\": 1, /* note */ \"objects\": [\n    {\"name\": \"A\"}\n  ]}\n",
         "// a level\n{\"format\": 1, /* note */ \"objects\": [\n    {\"name\": \"A\"},\n    {\"name\": "
         "\"Hints\",\n"
         "     \"components\": [{\"type\": \"ClassHint_CP\", \"Hints\": [\n       {},\n"
         "       {\"HintGroup\": 2, \"Move\": false, \"PressBtnIndex\": 3}\n     ]}]}\n  ]}\n"},
        {"an old one replaced, with a bracket in a string and a comment",
         "{\"objects\": [{\"name\": \"Hints\", \"components\": []}, // ] {\n{\"name\": \"]\"}], \"format\": "
         "1}",
         "{\"objects\": [{\"name\": \"Hints\",\n \"components\": [{\"type\": \"ClassHint_CP\", \"Hints\": "
         "[\n   {},\n"
         "   {\"HintGroup\": 2, \"Move\": false, \"PressBtnIndex\": 3}\n ]}]}, // ] {\n{\"name\": \"]\"}], "
         "\"format\": 1}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.text;
        std::string error;
        ASSERT_TRUE(app::PutHintsIntoSceneText(text, steps, &error)) << error;
        EXPECT_EQ(text, c.expected);
    }
    // Empty text, a root that is no object, a root without "objects" and an array left open. A
    // failure must give a message and leave the caller's text as it was.
    for (const char* bad : {"", "[1]", "{\"format\": 1}", "{\"objects\": [{\"name\": \"A\"}"}) {
        std::string text = bad;
        std::string error;
        EXPECT_FALSE(app::PutHintsIntoSceneText(text, steps, &error)) << bad;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(text, bad);
    }
}

}  // namespace
