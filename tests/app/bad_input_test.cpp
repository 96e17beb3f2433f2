// The game given bad files and odd arguments, as a player or a level designer might: it says
// what is wrong in one line on standard error and exits with 1 (2 or more for a command line
// it refuses), never an abort, a stack overflow or a flood of text.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Starts the game binary as a child process, so that a crash or a hang in it becomes a result to
// test and not the end of the test program. A test writes its files under the fixture's folder,
// Headless puts the fixed arguments before the test's own, and Game spawns the binary, waits for
// it and reads both output streams back from files. SetUp must have made the folder first, as the
// streams are opened inside it. POSIX leaves the declaration of environ to the program; Game
// filters it into the child's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

struct GameRun {
    std::optional<int> code;  // nothing when it did not exit normally (a crash, or too slow)
    std::string out, err;
};

// Reads in binary so that newlines and sizes are those the game wrote; a file that cannot be
// opened gives an empty string.
std::string Contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A content folder with a tiny level of its own, a data folder, and the game run on them.
class BadInput : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir_ / "content" / "scenes");
        fs::create_directories(dir_ / "data");
        Write("content/scenes/Tiny.json", R"({"format": 1, "objects": [{"name": "Thing"}]})");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The folder part of the name must exist already. An existing file is replaced, which is how a
    // case swaps its own text for the sound Tiny.json, and the temporary stream is closed at the
    // end of the statement, before the game can start.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }

    GameRun Game(std::vector<std::string> args) {
        args.insert(args.begin(), {LODESTONE_GAME_BINARY, "--content", (dir_ / "content").string()});
        std::vector<char*> argv;
        // argv points into the strings of args, so args must not grow or change from here until
        // the spawn.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string data_env = "LODESTONE_DATA_DIR=" + (dir_ / "data").string();
        // The test's data folder goes in first and an inherited LODESTONE_DATA_DIR is dropped
        // below, so the child sees one value and leaves the caller's data folder alone.
        std::vector<char*> env{data_env.data()};
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("LODESTONE_DATA_DIR=", 0) != 0) env.push_back(*e);
        env.push_back(nullptr);
        const std::string out = (dir_ / "out.txt").string(), err = (dir_ / "err.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Files rather than pipes: the child can write a flood of text without blocking on a
        // reader that is only waiting for it to end.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        GameRun run;
        // A failed spawn returns with no exit code, so a test that expects a particular code
        // fails.
        if (rc != 0) return run;
        int status = 0;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(300);
        // With WNOHANG, waitpid returns 0 while the child still runs, which lets the loop look at
        // the clock between polls.
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > give_up) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                ADD_FAILURE() << "the game did not finish within 300 s";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (WIFEXITED(status)) run.code = WEXITSTATUS(status);
        run.out = Contents(out);
        run.err = Contents(err);
        return run;
    }
    GameRun Headless(std::vector<std::string> more = {}) {
        std::vector<std::string> args{"--headless", "--scene", "Tiny", "--frames", "2"};
        args.insert(args.end(), more.begin(), more.end());
        return Game(args);
    }

    // The process id keeps test programs that run at the same time apart. Tests within one process
    // share the name, so each must remove the folder when it ends.
    fs::path dir_ = fs::temp_directory_path() / ("lodestone-bad-input-" + std::to_string(::getpid()));
};

TEST_F(BadInput, AClockThatIsNotANumberIsRefused) {
    // The same run without --dt has to succeed first; otherwise the refusals below could have
    // another cause.
    ASSERT_EQ(Headless().code, 0);
    for (const char* dt : {"nan", "-nan", "NaN", "inf", "0", "2"}) {
        const GameRun r = Headless({"--dt", dt});
        // An empty code means a crash or a timeout, which is not a refusal, so a code has to be
        // present as well as nonzero.
        EXPECT_TRUE(r.code && *r.code != 0) << dt;
        EXPECT_NE(r.err.find("--dt"), std::string::npos) << dt << ": " << r.err;
        EXPECT_EQ(r.out, "") << dt;
    }
}

TEST_F(BadInput, EachBadFileGivesOneShortLineAndExitOne) {
    const std::string nested_children = R"({"format": 1, "objects": [)" + [] {
        std::string s;
        for (int i = 0; i < 20000; ++i) s += R"({"name": "N", "children": [)";
        for (int i = 0; i < 20000; ++i) s += "]}";
        return s;
    }() + "]}";
    const struct {
        const char* what;
        const char* file;
        std::string text;
        std::vector<std::string> args;
        // A part of the message that must appear. The column in a parse error is that of the
        // number's last character: in {"format": 1e400} the number fills columns 12 to 16, so the
        // message says 16.
        std::string says;
    } cases[] = {
        {"a number beyond a double in a scene",
         "content/scenes/Tiny.json",
         R"({"format": 1, "objects": [{"name": "A", "transform": {"position": [1e400, 0]}}]})",
         {},
         "Tiny.json: parse error at line 1, column 72: number overflow parsing '1e400'"},
        {"20,000 nested children", "content/scenes/Tiny.json", nested_children, {}, "nested deeper than"},
        {"an unterminated string of 50 MB",
         "content/scenes/Tiny.json",
         R"({"format": 1, "objects": [{"name": ")" + std::string(50 << 20, 'x'),
         {},
         "invalid string: missing closing quote"},
        {"a number beyond a double in the project file",
         "content/project.json",
         R"({"format": 1e400})",
         {},
         "project.json: parse error at line 1, column 16: number overflow parsing '1e400'"},
        {"a number beyond a double in a touch script",
         "taps.json",
         R"({"touches": [{"t": 0, "down": [1e999, 0]}]})",
         {"--touches", "taps.json"},
         "taps.json: parse error at line 1, column 36: number overflow parsing '1e999'"},
    };
    for (const auto& c : cases) {
        // The fixture has already run SetUp once, but the TearDown at the end of each pass deletes
        // the folder. Making it anew also keeps one case's broken project.json or Tiny.json out of
        // the next.
        SetUp();
        Write(c.file, c.text);
        std::vector<std::string> args = c.args;
        // The second argument is a bare file name in the table; the child does not run inside the
        // test folder, so it needs the full path.
        if (!args.empty()) args[1] = (dir_ / args[1]).string();
        const GameRun r = Headless(args);
        // The messages quote at most 300 characters, so a game that echoes its 50 MB input does
        // not flood the test log too.
        EXPECT_EQ(r.code, std::optional<int>(1)) << c.what << ": " << r.err.substr(0, 300);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err.substr(0, 300);
        EXPECT_LT(r.err.size(), 400u) << c.what;
        EXPECT_EQ(r.err.rfind("lodestone: ", 0), 0u) << c.what << ": " << r.err.substr(0, 300);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err.substr(0, 300);
        TearDown();
    }
}

}  // namespace
