// The game as a person plays it: `lodestone` opens its window on a virtual X display (Xvfb),
// the mouse drags the magnet (xdotool), and the game's outcome line and its picture at quit
// show that the ball moved. Skipped, saying why, where Xvfb or xdotool is not installed or the
// content has no first level yet. Every wait is bounded and waits for the state it needs (the
// game tells it through its status file: drawn, paused, the finger up, the level loaded), so a
// busy machine only makes the test slower, and a window that never opens fails it instead of
// hanging it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/content.hpp"
#include "app/headless.hpp"
#include "app/outcome.hpp"
#include "engine/camera/camera.hpp"
#include "engine/core/engine.hpp"
#include "engine/platform/data_dir.hpp"
#include "engine/render/sdl/picture.hpp"
#include "engine/sceneio/scene_manager.hpp"

extern char** environ;

namespace window_xvfb_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::optional<fs::path> FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((fs::path(dir) / name).c_str(), X_OK) == 0) return fs::path(dir) / name;
    return std::nullopt;
}

// A child process, killed and reaped when it goes out of scope if it is still running.
class Child {
  public:
    // Starts `argv` with `env_extra` added to (or replacing in) the environment; stdout goes to
    // `out_file` and stderr to `err_file` (empty: /dev/null). Descriptors not marked
    // close-on-exec (a pipe's write end) stay open in the child.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env_extra,
               const fs::path& out_file = {}, const fs::path& err_file = {}) {
        std::vector<std::string> env_strings = env_extra;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            bool replaced = false;
            for (const std::string& extra : env_extra) replaced = replaced || extra.rfind(name + "=", 0) == 0;
            if (!replaced) env_strings.push_back(entry);
        }
        std::vector<char*> args, env;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : env_strings) env.push_back(const_cast<char*>(e.c_str()));
        env.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = out_file.empty() ? "/dev/null" : out_file.string();
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string err = err_file.empty() ? "/dev/null" : err_file.string();
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) pid_ = -1;
        return rc == 0;
    }
    // Waits up to `limit` for the child to end; its exit status, or nothing when it is still
    // running.
    std::optional<int> Wait(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (pid_ > 0) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return status;
            }
            if (std::chrono::steady_clock::now() > end) return std::nullopt;
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }
    void Signal(int s) const {
        if (pid_ > 0) ::kill(pid_, s);
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

  private:
    pid_t pid_ = -1;
};

std::string Contents(const fs::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs a short command to its end (bounded), giving what it printed; on a failure, `why` gets
// what it said on stderr.
std::optional<std::string> RunShort(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                    const fs::path& scratch, std::chrono::milliseconds limit = 5000ms,
                                    std::string* why = nullptr) {
    Child c;
    const fs::path out = scratch / "short-output.txt", err = scratch / "short-error.txt";
    if (!c.Start(argv, env, out, err)) return std::nullopt;
    const std::optional<int> status = c.Wait(limit);
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        if (why)
            *why = status ? "exit status " + std::to_string(*status) + ": " + Contents(err) : "still running";
        return std::nullopt;
    }
    return Contents(out);
}

struct LevelStart {
    engine::Vec2 ball, magnet;
    engine::Vec2 ball_window, magnet_window, target_window;  // pixels of a 450x800 window
    engine::sdl::Image picture;
};

// The level as it stands after its first frame: where things are and what it looks like.
std::optional<LevelStart> ReadLevelStart(const fs::path& content, const std::string& scene) {
    engine::Engine engine;
    if (!app::PrepareContent(engine, content, nullptr) ||
        !engine::SceneManager::Of(engine).LoadSceneNow(scene))
        return std::nullopt;
    engine.Frame();
    const app::LevelOutcome o = app::CurrentOutcome();
    const engine::Camera* camera = engine::Camera::Main();
    if (!o.has_level || !camera) return std::nullopt;
    LevelStart s;
    s.ball = o.ball;
    s.magnet = o.magnet;
    auto to_window = [camera](engine::Vec2 world) {
        const engine::Vec2 v = camera->WorldToViewport(world);
        return engine::Vec2(v.x * 450.0f, (1.0f - v.y) * 800.0f);
    };
    s.ball_window = glm::clamp(to_window(s.ball), engine::Vec2(0), engine::Vec2(449, 799));
    s.magnet_window = to_window(s.magnet);
    // Towards the ball: the way that brings it home in the first level.
    s.target_window = to_window(s.magnet + glm::normalize(s.ball - s.magnet) * 1.2f);
    if (!engine::sdl::DrawScene(engine, 450, 800, s.picture, nullptr)) return std::nullopt;
    return s;
}

std::optional<engine::Vec2> BallInOutcome(const std::string& text) {
    static const std::regex ball(R"re("ball":\[(-?[0-9.]+),(-?[0-9.]+)\])re");
    std::smatch m;
    if (!std::regex_search(text, m, ball)) return std::nullopt;
    return engine::Vec2(std::stof(m[1]), std::stof(m[2]));
}

// One virtual display per test, and the game started on it with the first level.
class WindowUnderXvfb : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir_);
        const auto xvfb = FindProgram("Xvfb");
        xdotool_ = FindProgram("xdotool").value_or(fs::path());
        if (!xvfb || xdotool_.empty())
            GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/install-deps.sh installs both)";
        if (scene_ == "Lvl1") {
            start_ = ReadLevelStart(content_, "Lvl1");
            if (!start_)
                GTEST_SKIP() << "the content has no first level with a ball yet (content/scenes/Lvl1.json)";
        }

        // Xvfb picks a free display itself and writes its number to the pipe.
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        ASSERT_TRUE(server_.Start({xvfb->string(), "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp",
                                   "-screen", "0", "1024x1024x24"},
                                  {}));
        ::close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (::poll(&p, 1, 10000) > 0) {
            char c = 0;
            if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        ::close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start within 10 s";
        display_ = "DISPLAY=:" + number;

        std::vector<std::string> argv{LODESTONE_GAME_BINARY,
                                      "--content",
                                      content_.string(),
                                      "--scene",
                                      scene_,
                                      "--window",
                                      window_size_,
                                      "--screenshot",
                                      (dir_ / "after.png").string(),
                                      "--status",
                                      status_file_.string()};
        argv.insert(argv.end(), extra_args_.begin(), extra_args_.end());
        // In the sanitizer build: the display libraries keep a little memory to the end, which is
        // theirs to free, not the game's.
        std::vector<std::string> env{display_, "ASAN_OPTIONS=detect_leaks=0"};
        env.insert(env.end(), extra_env_.begin(), extra_env_.end());
        ASSERT_TRUE(game_.Start(argv, env, dir_ / "out.txt", dir_ / "err.txt"));
        // The first picture on the screen: the window is the one the game keeps (a renderer
        // may have made it anew) and it is mapped.
        ASSERT_TRUE(WaitForStatus("drawn ", 30s)) << "the game drew no frame within 30 s";
        const auto give_up = std::chrono::steady_clock::now() + 10s;
        while (window_.empty() && std::chrono::steady_clock::now() < give_up) {
            if (auto found = RunShort({xdotool_.string(), "search", "--onlyvisible", "--name", "^Lodestone$"},
                                      {display_}, dir_, 5000ms))
                window_ = found->substr(0, found->find('\n'));
            if (window_.empty()) std::this_thread::sleep_for(50ms);
        }
        ASSERT_FALSE(window_.empty()) << "no Lodestone window to be seen within 10 s of its first frame";
        // Keys go where the focus is; without a window manager nobody else gives it.
        ASSERT_TRUE(Xdotool({"windowfocus", "--sync", window_})) << "xdotool failed: " << xdotool_error_;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs xdotool with these commands on the game's display (what it said on a failure goes
    // to xdotool_error_).
    bool Xdotool(const std::vector<std::string>& commands) {
        std::vector<std::string> argv{xdotool_.string()};
        argv.insert(argv.end(), commands.begin(), commands.end());
        return RunShort(argv, {display_}, dir_, 20000ms, &xdotool_error_).has_value();
    }

    // Waits (bounded) for the game's next status line that starts with `prefix`, after those
    // already taken, and gives it.
    std::optional<std::string> WaitForStatus(const std::string& prefix,
                                             std::chrono::milliseconds limit = 20s) {
        const auto give_up = std::chrono::steady_clock::now() + limit;
        do {
            std::istringstream lines(Contents(status_file_));
            std::string line;
            for (std::size_t i = 0; std::getline(lines, line); ++i) {
                if (i < status_taken_ || lines.eof()) continue;  // taken, or not yet written whole
                status_taken_ = i + 1;
                if (line.rfind(prefix, 0) == 0) return line;
            }
            std::this_thread::sleep_for(20ms);
        } while (std::chrono::steady_clock::now() < give_up);
        ADD_FAILURE() << "no \"" << prefix << "\" from the game within " << limit.count() << " ms; it said:\n"
                      << Contents(status_file_);
        return std::nullopt;
    }
    // The frame count at the end of a status line.
    static int FramesOf(const std::string& line) {
        std::istringstream words(line);
        std::string word, frames;
        while (words >> word)
            if (std::isdigit(static_cast<unsigned char>(word[0]))) frames = word;
        return frames.empty() ? -1 : std::stoi(frames);
    }

    // Presses on the magnet and draws it towards the ball, the way a player starts the level,
    // and waits until the game has had the finger come up; `shift` moves the points for a
    // window whose picture does not start at its corner. (The pauses belong to the gesture:
    // a hold of the magnet is what moves the ball.)
    bool DragTheMagnet(engine::Vec2 shift = {0, 0}) {
        return Drag(shift) && WaitForStatus("down ") && WaitForStatus("up ");
    }
    bool Drag(engine::Vec2 shift) {
        const auto px = [](float v) { return std::to_string(static_cast<int>(v)); };
        const engine::Vec2 from = start_->magnet_window + shift, to = start_->target_window + shift;
        const engine::Vec2 mid = (from + to) * 0.5f;
        return Xdotool({"mousemove", "--window",  window_,   px(from.x), px(from.y), "sleep",
                        "0.3",       "mousedown", "1",       "sleep",    "0.2",      "mousemove",
                        "--window",  window_,     px(mid.x), px(mid.y),  "sleep",    "0.3",
                        "mousemove", "--window",  window_,   px(to.x),   px(to.y),   "sleep",
                        "1.5",       "mouseup",   "1",       "sleep",    "0.3"});
    }

    // Quits as the desktop would on a signal, and gives what the game printed.
    std::string Quit() {
        game_.Signal(SIGTERM);
        const std::optional<int> status = game_.Wait(10000ms);
        EXPECT_TRUE(status.has_value()) << "the game did not quit within 10 s of SIGTERM";
        if (status) {
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        }
        return Contents(dir_ / "out.txt");
    }

    fs::path dir_ = fs::temp_directory_path() / ("lodestone-xvfb-" + std::to_string(::getpid()));
    fs::path status_file_ = dir_ / "status.txt";
    std::size_t status_taken_ = 0;
    std::string xdotool_error_;
    // What the game plays, and in what window: the first level upright unless a fixture says.
    fs::path content_ = LODESTONE_TEST_CONTENT_DIR;
    std::string scene_ = "Lvl1";
    std::string window_size_ = "450x800";
    std::vector<std::string> extra_args_;  // more of the game's command line
    std::vector<std::string> extra_env_;   // more of its environment
    fs::path xdotool_;
    std::optional<LevelStart> start_;
    Child server_;
    Child game_;
    std::string display_;
    std::string window_;
};

TEST_F(WindowUnderXvfb, DraggingTheMagnetMovesTheBall) {
    ASSERT_TRUE(DragTheMagnet()) << xdotool_error_;
    const std::string printed = Quit();
    const std::optional<engine::Vec2> ball = BallInOutcome(printed);
    ASSERT_TRUE(ball.has_value()) << "no outcome line in: " << printed;
    EXPECT_GT(glm::length(*ball - start_->ball), 0.5f) << "the ball stayed at " << ball->x << "," << ball->y;

    // In the picture at quit, the ball is no longer where it started.
    engine::sdl::Image picture;
    std::string error;
    ASSERT_TRUE(engine::sdl::ReadPng(dir_ / "after.png", picture, &error)) << error;
    ASSERT_EQ(picture.width, 450);
    const auto difference_at = [&](std::size_t i) {
        int d = 0;
        for (int c = 0; c < 3; ++c)
            d += std::abs(int(picture.rgba[i + c]) - int(start_->picture.rgba[i + c]));
        return d;
    };
    const std::size_t ball_pixel = (static_cast<std::size_t>(start_->ball_window.y) * 450 +
                                    static_cast<std::size_t>(start_->ball_window.x)) *
                                   4;
    EXPECT_GT(difference_at(ball_pixel), 60) << "the ball's starting place looks the same at quit";
    int differing = 0;
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4)
        if (difference_at(i) > 60) ++differing;
    EXPECT_GT(differing, 500) << "the picture at quit looks like the level's start";
}

TEST_F(WindowUnderXvfb, ATallerWindowKeepsThePictureAndTheFingerOnIt) {
    // 450x1000: the 450x800 picture sits between bars 100 pixels high. A press that ignored
    // the bars would land 100 pixels (1.25 world units) off the magnet and move nothing.
    ASSERT_TRUE(Xdotool({"windowsize", "--sync", window_, "450", "1000"})) << xdotool_error_;
    ASSERT_TRUE(WaitForStatus("drawn ")) << "no picture of the new size";
    ASSERT_TRUE(DragTheMagnet({0, 100})) << xdotool_error_;
    const std::optional<engine::Vec2> ball = BallInOutcome(Quit());
    ASSERT_TRUE(ball.has_value());
    EXPECT_GT(glm::length(*ball - start_->ball), 0.5f) << "the ball stayed at " << ball->x << "," << ball->y;
}

TEST_F(WindowUnderXvfb, RStartsTheLevelAgain) {
    ASSERT_TRUE(DragTheMagnet()) << xdotool_error_;
    ASSERT_TRUE(Xdotool({"key", "--window", window_, "r"})) << xdotool_error_;
    ASSERT_TRUE(WaitForStatus("loaded Lvl1 "));
    const std::optional<engine::Vec2> ball = BallInOutcome(Quit());
    ASSERT_TRUE(ball.has_value());
    EXPECT_LT(glm::length(*ball - start_->ball), 0.05f) << "the ball is at " << ball->x << "," << ball->y;
}

TEST_F(WindowUnderXvfb, EscapeHoldsTheGameUntilPressedAgain) {
    ASSERT_TRUE(Xdotool({"key", "--window", window_, "Escape"})) << xdotool_error_;
    const std::optional<std::string> paused = WaitForStatus("paused ");
    ASSERT_TRUE(paused);
    // Held for a second with the banner up, then Esc again: the first frame after it is the
    // next one, so not one ran while the game was held.
    ASSERT_TRUE(Xdotool({"sleep", "1", "key", "--window", window_, "Escape"})) << xdotool_error_;
    const std::optional<std::string> playing = WaitForStatus("playing ");
    ASSERT_TRUE(playing);
    EXPECT_EQ(FramesOf(*playing), FramesOf(*paused) + 1) << *paused << " / " << *playing;
    static const std::regex frames_field(R"re("frames":([0-9]+))re");
    const std::string printed = Quit();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(printed, m, frames_field)) << printed;
    EXPECT_GE(std::stoi(m[1]), FramesOf(*playing)) << printed;
}

// With --record-hints the level played last is written as its hints when the game quits, and a
// replay of those hints through the hint player moves the ball as the player did.
class WindowRecordingHints : public WindowUnderXvfb {
  protected:
    WindowRecordingHints() {
        fs::create_directories(dir_);
        fs::copy(LODESTONE_TEST_CONTENT_DIR, dir_ / "content", fs::copy_options::recursive);
        content_ = dir_ / "content";
        extra_args_ = {"--record-hints", "--record-groups", "2"};
    }
};

TEST_F(WindowRecordingHints, APlayedLevelBecomesItsHints) {
    const std::string before = Contents(content_ / "scenes" / "Lvl1.json");
    ASSERT_TRUE(DragTheMagnet()) << xdotool_error_;
    const std::string printed = Quit();
    ASSERT_NE(printed.find("wrote the hints into"), std::string::npos) << printed;
    const std::string after = Contents(content_ / "scenes" / "Lvl1.json");
    EXPECT_NE(after, before);
    const std::optional<engine::Vec2> played = BallInOutcome(printed);
    ASSERT_TRUE(played.has_value()) << printed;

    app::HeadlessOptions o;
    o.content_dir = content_;
    o.scene = "Lvl1";
    o.frames = 45 * 10;
    o.hint = 1000;
    std::ostringstream out, err;
    const engine::ScopedPersistentDataPath data((dir_ / "replay-data").string());
    ASSERT_EQ(app::RunHeadless(o, out, err), 0) << err.str();
    const std::optional<engine::Vec2> replayed = BallInOutcome(out.str());
    ASSERT_TRUE(replayed.has_value()) << out.str();
    EXPECT_GT(glm::length(*played - start_->ball), 0.5f) << "the drag moved the ball";
    EXPECT_LT(glm::length(*replayed - *played), 0.05f) << out.str() << "\nplayed:\n" << printed;
}

// With --watch an edit of the running level's file shows in the window: a half-written save is
// told once and the level plays on, and the next good save loads with the edit.
class WindowWatchingItsScene : public WindowUnderXvfb {
  protected:
    WindowWatchingItsScene() {
        const fs::path copy = dir_ / "content";
        fs::create_directories(copy);
        for (const auto& entry : fs::directory_iterator(LODESTONE_TEST_CONTENT_DIR)) {
            if (entry.path().filename() == "scenes")
                fs::copy(entry.path(), copy / "scenes", fs::copy_options::recursive);
            else
                fs::create_symlink(entry.path(), copy / entry.path().filename());
        }
        content_ = copy;
        extra_args_ = {"--watch"};
    }
    void Save(const std::string& text) {
        const fs::path file = content_ / "scenes" / "Lvl1.json";
        std::ofstream(file, std::ios::trunc) << text;
        // Two saves within the file system's clock tick would carry the same time.
        fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::seconds(++saves_));
    }
    int saves_ = 0;
};

TEST_F(WindowWatchingItsScene, AnEditShowsAtOnceAndABrokenSaveLeavesTheLevelPlaying) {
    const std::string level = Contents(content_ / "scenes" / "Lvl1.json");
    const std::string ball =
        R"("name": "Ball", "tag": "BallGoal", "layer": "BallGoal", "transform": {"position": [0, -1.6]})";
    const auto at = level.find(ball);
    ASSERT_NE(at, std::string::npos);

    Save(level.substr(0, level.size() / 2));
    ASSERT_TRUE(WaitForStatus("refused Lvl1 "));
    std::string moved = level;
    moved.replace(
        at, ball.size(),
        R"("name": "Ball", "tag": "BallGoal", "layer": "BallGoal", "transform": {"position": [1, -1.6]})");
    Save(moved);
    ASSERT_TRUE(WaitForStatus("loaded Lvl1 "));

    const std::string printed = Quit();
    const std::optional<engine::Vec2> now = BallInOutcome(printed);
    ASSERT_TRUE(now.has_value()) << printed;
    EXPECT_LT(glm::length(*now - engine::Vec2(1, -1.6f)), 0.05f) << printed;
    // One message for the broken save, with where the file broke off.
    const std::string errors = Contents(dir_ / "err.txt");
    const auto told = errors.find("Lvl1.json");
    ASSERT_NE(told, std::string::npos) << errors;
    EXPECT_EQ(errors.find("Lvl1.json", told + 1), std::string::npos) << errors;
    EXPECT_NE(errors.find("line "), std::string::npos) << errors;
}

// The screen fitting fixture (tests/data/screen) in a landscape window: its camera takes the
// window's shape, so the top-right button sits in the window's own top-right corner, not in a
// 9:16 column between bars, and a click where it is drawn reaches it (it hides the ball).
class FittedWindowUnderXvfb : public WindowUnderXvfb {
  protected:
    FittedWindowUnderXvfb() {
        content_ = fs::path(LODESTONE_TEST_DATA_DIR) / "screen";
        scene_ = "ScreenFit";
        window_size_ = "800x450";
    }
};

TEST_F(FittedWindowUnderXvfb, ALandscapeWindowKeepsTheCornerButtonInItsCornerUnderTheFinger) {
    // Ten units high: 45 pixels a unit from the centre (400, 225). The button is 0.6 units in
    // from the right edge (8.89 units out) and the top.
    const engine::Vec2 button{400 + (5.0f * 800 / 450 - 0.6f) * 45, 225 - 4.4f * 45};
    const auto px = [](float v) { return std::to_string(static_cast<int>(v)); };
    ASSERT_TRUE(
        Xdotool({"mousemove", "--window", window_, px(button.x), px(button.y), "sleep", "0.2", "click", "1"}))
        << xdotool_error_;
    ASSERT_TRUE(WaitForStatus("down "));
    ASSERT_TRUE(WaitForStatus("up "));
    Quit();
    engine::sdl::Image picture;
    std::string error;
    ASSERT_TRUE(engine::sdl::ReadPng(dir_ / "after.png", picture, &error)) << error;
    ASSERT_EQ(picture.width, 800);
    const std::uint8_t* corner = picture.At(static_cast<int>(button.x), static_cast<int>(button.y));
    EXPECT_NEAR(corner[0], 0xF7, 12);
    EXPECT_NEAR(corner[1], 0x8C, 12);
    EXPECT_NEAR(corner[2], 0x6B, 12);
    // Where the ball was (one unit above the centre) the board shows through.
    const std::uint8_t* ball = picture.At(400, 225 - 45);
    EXPECT_NEAR(ball[0], 0x2E, 12) << "the click did not reach the button: the ball is still there";
    EXPECT_NEAR(ball[2], 0x4F, 12);
}

// The game from its start as a new player meets it: the main menu, stage 1, its first level, the
// hint panel's solution played to a win, the end screen and on to the next level, every step a
// click where the button is drawn.
class WindowFromTheMenu : public WindowUnderXvfb {
  protected:
    WindowFromTheMenu() {
        scene_ = "Lvl0";
        // The fixed clock of 1/45 s frames, as headless: on a loaded machine the solution plays
        // slower, frame for frame the same, and wins as it does headless.
        extra_args_ = {"--dt", "0.022222222222222223"};
        extra_env_ = {"LODESTONE_DATA_DIR=" + (dir_ / "data").string()};  // a new player's save
    }
    // Clicks the point of the world (the upright 450x800 window shows x -2.8125..2.8125 and
    // y -5..5, 80 pixels a unit) and waits until the game has had the finger up; `then`, when
    // given, is a status the click brings about, waited for as well (the game may write it
    // before the finger's lines of the same frame).
    bool ClickAt(float x, float y, const std::string& then = {}, std::chrono::milliseconds limit = 30s) {
        const std::size_t before = status_taken_;
        const int px = static_cast<int>((x + 2.8125f) * 80), py = static_cast<int>((5 - y) * 80);
        if (!Xdotool({"mousemove", "--window", window_, std::to_string(px), std::to_string(py), "sleep",
                      "0.1", "click", "1"}) ||
            !WaitForStatus("up "))
            return false;
        if (then.empty()) return true;
        const std::size_t after_up = status_taken_;
        status_taken_ = before;
        const bool seen = WaitForStatus(then, limit).has_value();
        status_taken_ = std::max(status_taken_, after_up);
        return seen;
    }
};

TEST_F(WindowFromTheMenu, ClicksLeadFromTheMenuThroughAHintedWinToTheNextLevel) {
    ASSERT_TRUE(ClickAt(0, 2.35f)) << "stage 1: " << xdotool_error_;
    // The grid's top left button.
    ASSERT_TRUE(ClickAt(-1.75f, 2.75f, "loaded Lvl1 ")) << "its first level: " << xdotool_error_;
    ASSERT_TRUE(ClickAt(1.95f, 4.35f)) << "Hint: " << xdotool_error_;
    // The level starts again and the solution plays in it, to a win with every star.
    ASSERT_TRUE(ClickAt(0, -1.1f, "loaded Lvl1 "))
        << "Show solution did not restart the level " << xdotool_error_;
    const std::optional<std::string> ended = WaitForStatus("ended ", 60s);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->substr(0, 12), "ended won 3 ") << *ended;
    ASSERT_TRUE(WaitForStatus("endscreen ", 30s));
    ASSERT_TRUE(ClickAt(0, -0.35f, "loaded Lvl2 ")) << "Next level: " << xdotool_error_;
    Quit();
}

}  // namespace window_xvfb_test
