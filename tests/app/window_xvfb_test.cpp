// The game as a person plays it: `lodestone` opens its window on a virtual X display (Xvfb),
// the mouse drags the magnet (xdotool), and the game's outcome line and its picture at quit
// show that the ball moved. Skipped, saying why, where Xvfb or xdotool is not installed or the
// content has no first level yet. Every wait is bounded, so a window that never opens fails
// the test instead of hanging it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "app/outcome.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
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
    // `out_file` (empty: /dev/null), stderr to /dev/null. Descriptors not marked close-on-exec
    // (a pipe's write end) stay open in the child.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env_extra,
               const fs::path& out_file = {}) {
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
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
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

// Runs a short command to its end (bounded), giving what it printed.
std::optional<std::string> RunShort(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                    const fs::path& scratch, std::chrono::milliseconds limit = 5000ms) {
    Child c;
    const fs::path out = scratch / "short-output.txt";
    if (!c.Start(argv, env, out)) return std::nullopt;
    const std::optional<int> status = c.Wait(limit);
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return std::nullopt;
    std::ifstream in(out);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
    if (!engine::sdl::DrawScene(engine, nullptr, 450, 800, s.picture, nullptr)) return std::nullopt;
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
        start_ = ReadLevelStart(content_, "Lvl1");
        if (!start_)
            GTEST_SKIP() << "the content has no first level with a ball yet (content/scenes/Lvl1.json)";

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

        ASSERT_TRUE(game_.Start({LODESTONE_GAME_BINARY, "--content", content_.string(), "--scene", "Lvl1",
                                 "--window", "450x800", "--screenshot", (dir_ / "after.png").string()},
                                // In the sanitizer build: the display libraries keep a little
                                // memory to the end, which is theirs to free, not the game's.
                                {display_, "ASAN_OPTIONS=detect_leaks=0"}, dir_ / "out.txt"));
        const auto give_up = std::chrono::steady_clock::now() + 10s;
        while (window_.empty() && std::chrono::steady_clock::now() < give_up) {
            if (auto found = RunShort({xdotool_.string(), "search", "--name", "^Lodestone$"}, {display_},
                                      dir_, 2000ms))
                window_ = found->substr(0, found->find('\n'));
            if (window_.empty()) std::this_thread::sleep_for(100ms);
        }
        ASSERT_FALSE(window_.empty()) << "no Lodestone window appeared within 10 s";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs xdotool with these commands on the game's display.
    bool Xdotool(const std::vector<std::string>& commands) {
        std::vector<std::string> argv{xdotool_.string()};
        argv.insert(argv.end(), commands.begin(), commands.end());
        return RunShort(argv, {display_}, dir_, 10000ms).has_value();
    }

    // Presses on the magnet and draws it towards the ball, the way a player starts the level;
    // `shift` moves the points for a window whose picture does not start at its corner.
    bool DragTheMagnet(engine::Vec2 shift = {0, 0}) {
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
        std::ifstream in(dir_ / "out.txt");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    fs::path dir_ = fs::temp_directory_path() / ("lodestone-xvfb-" + std::to_string(::getpid()));
    const fs::path content_ = LODESTONE_TEST_CONTENT_DIR;
    fs::path xdotool_;
    std::optional<LevelStart> start_;
    Child server_;
    Child game_;
    std::string display_;
    std::string window_;
};

TEST_F(WindowUnderXvfb, DraggingTheMagnetMovesTheBall) {
    ASSERT_TRUE(DragTheMagnet()) << "xdotool failed";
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
    ASSERT_TRUE(Xdotool({"windowsize", window_, "450", "1000", "sleep", "0.5"}));
    ASSERT_TRUE(DragTheMagnet({0, 100})) << "xdotool failed";
    const std::optional<engine::Vec2> ball = BallInOutcome(Quit());
    ASSERT_TRUE(ball.has_value());
    EXPECT_GT(glm::length(*ball - start_->ball), 0.5f) << "the ball stayed at " << ball->x << "," << ball->y;
}

TEST_F(WindowUnderXvfb, RStartsTheLevelAgain) {
    ASSERT_TRUE(DragTheMagnet()) << "xdotool failed";
    ASSERT_TRUE(Xdotool({"key", "--window", window_, "r", "sleep", "0.5"}));
    const std::optional<engine::Vec2> ball = BallInOutcome(Quit());
    ASSERT_TRUE(ball.has_value());
    EXPECT_LT(glm::length(*ball - start_->ball), 0.05f) << "the ball is at " << ball->x << "," << ball->y;
}

TEST_F(WindowUnderXvfb, EscapeHoldsTheGameUntilPressedAgain) {
    // Two seconds paused and a half running: a game that kept running would count about 110
    // frames at 45 a second.
    ASSERT_TRUE(Xdotool({"key", "--window", window_, "Escape", "sleep", "2", "key", "--window", window_,
                         "Escape", "sleep", "0.5"}));
    const std::string printed = Quit();
    static const std::regex frames_field(R"re("frames":([0-9]+))re");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(printed, m, frames_field)) << printed;
    EXPECT_LT(std::stoi(m[1]), 70) << printed;
    EXPECT_GT(std::stoi(m[1]), 5) << "running again after the second Esc: " << printed;
}

}  // namespace window_xvfb_test
