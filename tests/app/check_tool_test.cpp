// `lodestone check` on fixture levels that each break one rule, built on the first shipped level
// (tests/data/check), and on the shipped content, which must pass.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/check_tool.hpp"

namespace {

namespace fs = std::filesystem;

// Runs the level check in-process on a content folder put together for each test, and reads its
// verdicts from the text it prints. SetUp copies the shipped settings and parts, derives a board
// and a shell without its close-hint button from the shipped files, and adds the fixture scenes
// that refer to such parts. Check then runs the tool with the fixtures' plan, and LineOf picks out
// one level's line. Because the boards are derived at run time, the fixtures follow changes to the
// first shipped level.
const fs::path kCheckShipped = LODESTONE_TEST_CONTENT_DIR;
const fs::path kCheckFixtures = fs::path(LODESTONE_TEST_DATA_DIR) / "check";

std::string ReadCheckFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteCheckFile(const fs::path& p, const std::string& text) {
    std::ofstream(p) << text;
}

// The search goes on after the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: it would match at every position and
// the loop would not end.
std::string ReplacedAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A content folder of the shipped settings, shell and sounds with the fixture levels as its
// scenes; parts/CheckBoard is the first shipped level, which the fixtures change.
class CheckTool : public ::testing::Test {
  protected:
    void SetUp() override {
        // Clears what an interrupted run with the same process id may have left; fs::copy throws
        // when a target file already exists.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "scenes");
        for (const char* item : {"project.json", "settings.json", "audio"})
            fs::copy(kCheckShipped / item, dir_ / item, fs::copy_options::recursive);
        fs::copy(kCheckShipped / "scenes" / "parts", dir_ / "scenes" / "parts", fs::copy_options::recursive);
        const std::string level = ReadCheckFile(kCheckShipped / "scenes" / "Lvl1.json");
        const std::string shell = ReadCheckFile(kCheckShipped / "scenes" / "parts" / "LevelShell.json");
        // If the shipped shell spelled this differently, the replacement below would change
        // nothing and the fixture would have no fault to find. A fatal failure here also keeps the
        // test body from running.
        ASSERT_NE(shell.find(R"("name": "BtnCloseHint")"), std::string::npos);
        const fs::path parts = dir_ / "scenes" / "parts";
        WriteCheckFile(parts / "CheckBoard.json", level);
        WriteCheckFile(parts / "ShellWithoutCloseHint.json",
                       ReplacedAll(shell, R"("name": "BtnCloseHint")", R"("name": "BtnCloseHintGone")"));
        // Two steps make the faulty level: the shell loses its button under a new file name, and
        // this copy of the board refers to that shell instead of the shipped one. The shipped
        // shell stays whole for the other fixtures.
        WriteCheckFile(parts / "CheckBoardWithoutCloseHint.json",
                       ReplacedAll(level, "parts/LevelShell", "parts/ShellWithoutCloseHint"));
        for (const auto& entry : fs::directory_iterator(kCheckFixtures / "scenes"))
            fs::copy(entry.path(), dir_ / "scenes" / entry.path().filename());
    }
    void TearDown() override { fs::remove_all(dir_); }

    // An empty list checks the levels the content holds. The result is the tool's exit code: 0
    // when all pass, 1 when a level fails, 2 when a name is refused. Both strings are overwritten,
    // so they hold the last run only.
    int Check(std::vector<std::string> levels, std::string& out, std::string& err) {
        app::CheckOptions options;
        options.content_dir = dir_;
        options.plan = kCheckFixtures / "levels.md";
        options.levels = std::move(levels);
        std::ostringstream o, e;
        const int code = app::RunCheck(options, o, e);
        out = o.str();
        err = e.str();
        return code;
    }

    fs::path dir_ = fs::temp_directory_path() / ("lodestone-check-test-" + std::to_string(::getpid()));
};

// The line of `scene` in the check's output.
std::string LineOf(const std::string& out, const std::string& scene) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(scene + " ")) return line;
    // No line for the scene gives an empty string, which the caller has to test where it matters:
    // a search for unwanted text in it would pass.
    return {};
}

TEST_F(CheckTool, EachFixtureFailsItsOwnCheckAndTheRunGoesOn) {
    std::string out, err;
    EXPECT_EQ(Check({}, out, err), 1) << out << err;
    struct Case {
        const char* scene;
        const char* verdict;
        const char* says;
    };
    // Lvl1 and Lvl7 pass and the other seven fail, which gives the totals checked at the end. Lvl6
    // does not even parse, yet Lvl7 and Lvl8 after it still need their lines.
    const Case cases[] = {
        {"Lvl1", " ok ", "3 stars"},
        {"Lvl2", "FAIL", "the shell lacks BtnCloseHint"},
        {"Lvl3", "FAIL", "step 3 is in group 2 after a step of group 3"},
        {"Lvl4", "FAIL", "the solution ends running"},
        {"Lvl4.5", "FAIL", "won untouched"},
        {"Lvl5", "FAIL", "the solution wins 3 stars where the plan says 2"},
        {"Lvl6", "FAIL", "Lvl6.json: parse error at line 3"},
        {"Lvl7", " ok ", "no par in the plan: it wins 3"},
        {"Lvl8", "FAIL", "Abilities/BtnX2 shows nothing where LevelProperties.X2 is 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        const std::string line = LineOf(out, c.scene);
        // Stops at a missing line and shows the whole output, since the searches below could say
        // nothing useful about an empty one.
        ASSERT_FALSE(line.empty()) << out;
        EXPECT_NE(line.find(c.verdict), std::string::npos) << line;
        EXPECT_NE(line.find(c.says), std::string::npos) << line;
    }
    // A level fails for its own fault only.
    EXPECT_EQ(LineOf(out, "Lvl2").find("Hints"), std::string::npos);
    EXPECT_EQ(LineOf(out, "Lvl3").find("shell"), std::string::npos);
    EXPECT_NE(out.find("9 levels checked, 2 passed, 7 failed; 9 of 47 levels in the content"),
              std::string::npos)
        << out;
}

TEST_F(CheckTool, TakesCatalogueAndSceneNamesAndRefusesOthers) {
    std::string out, err;
    // The two forms are mixed on purpose: "1" is a catalogue name and "Lvl7" a scene name, and
    // both lead to one level each.
    EXPECT_EQ(Check({"1", "Lvl7"}, out, err), 0) << out << err;
    EXPECT_NE(out.find("2 levels checked, 2 passed, 0 failed"), std::string::npos) << out;
    // A catalogue level the content lacks, asked for by name, fails; a name outside the
    // catalogue is refused before anything is checked.
    EXPECT_EQ(Check({"12"}, out, err), 1);
    EXPECT_NE(LineOf(out, "Lvl12").find("no Lvl12.json"), std::string::npos) << out;
    EXPECT_EQ(Check({"99"}, out, err), 2);
    EXPECT_NE(err.find("\"99\""), std::string::npos) << err;
    // A name that is a path is refused in the same way as an unknown one, with 2 and not with the
    // 1 of a failed level.
    EXPECT_EQ(Check({"../x"}, out, err), 2);
}

TEST(CheckToolPlan, ReadsTheParsOfThePlansTable) {
    const auto pars = app::ReadPars(
        "intro | not a row\n| # | level | stage | idea | elements | abilities | par "
        "|\n|---|---|---|---|---|---|---|\n"
        "| 1 | 1 | 1 | a drag | — | — | 3 |\n| 5 | 4.5 | 1 | springs | springs | bang | 2 |\n"
        "| 10 | 9 | 1 | gates | paths | — | — |\n| 11 | 10 | 2 | short row |\n");
    // Rows are keyed by the level column, not by the row number: row 5 is found under "4.5". The
    // introduction, the heading, the dashes and the row with only four cells give no entry, which
    // leaves three.
    ASSERT_EQ(pars.size(), 3u);
    EXPECT_EQ(pars.at("1"), 3);
    EXPECT_EQ(pars.at("4.5"), 2);
    // A dash for the par keeps the level in the map with an empty value, so a level without a par
    // can be told from one the plan lacks.
    EXPECT_FALSE(pars.at("9").has_value());
}

TEST(CheckToolShipped, EveryShippedLevelPasses) {
    app::CheckOptions options;
    options.content_dir = kCheckShipped;
    std::ostringstream out, err;
    EXPECT_EQ(app::RunCheck(options, out, err), 0) << out.str() << err.str();
    // The space before the 0 matters: without it "10 failed; " would match too.
    EXPECT_NE(out.str().find(" 0 failed; "), std::string::npos) << out.str();
}

}  // namespace
