// The window's --watch, without the window: a scene in a folder of its own is loaded, its file
// and the part it includes are rewritten, and the watch loads it again on the first look after
// the change, tells a file that does not load once (keeping the running scene) and loads the
// next good save.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/scene_watch.hpp"
#include "engine/core/engine.hpp"
#include "engine/sceneio/scene_manager.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class SceneWatchTest : public ::testing::Test {
  protected:
    SceneWatchTest() {
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "scenes" / "parts");
        WriteWatched("scenes/parts/Walls.json", R"({"format": 1, "objects": [{"name": "WallA"}]})");
        WriteWatched("scenes/Room.json", Room("Ball"));
        engine::SceneManager::Of(engine_).SetContentDir(dir_);
        std::string error;
        EXPECT_TRUE(engine::SceneManager::Of(engine_).LoadSceneNow("Room", &error)) << error;
    }
    ~SceneWatchTest() override { fs::remove_all(dir_); }

    static std::string Room(const std::string& object) {
        return R"({"format": 1, "objects": [{"include": "parts/Walls"}, {"name": ")" + object + R"("}]})";
    }
    // Written whole, as an editor saves; the watch sees its new modification time or size.
    void WriteWatched(const std::string& file, const std::string& text) {
        std::ofstream(dir_ / file, std::ios::trunc) << text;
        // Two saves within the file system's clock tick would carry the same time.
        fs::last_write_time(dir_ / file, fs::file_time_type::clock::now() + std::chrono::seconds(++saves_));
    }
    // A look one interval after the last.
    app::SceneWatch::Seen Look(std::string* error = nullptr) {
        now_ += app::SceneWatch::kDefaultInterval;
        return watch_.Poll(engine_, now_, error);
    }

    fs::path dir_ = fs::temp_directory_path() / ("lodestone-watch-" + std::to_string(::getpid()));
    engine::Engine engine_;
    app::SceneWatch watch_;
    app::SceneWatch::Clock::time_point now_ = app::SceneWatch::Clock::now();
    int saves_ = 0;
};

TEST_F(SceneWatchTest, AnEditedSceneLoadsAgainOnTheNextLook) {
    using Seen = app::SceneWatch::Seen;
    ASSERT_EQ(Look(), Seen::Nothing);  // the first look takes the files as they stand
    EXPECT_EQ(watch_.Files(),
              (std::vector<fs::path>{dir_ / "scenes/Room.json", dir_ / "scenes/parts/Walls.json"}));
    EXPECT_EQ(Look(), Seen::Nothing);

    WriteWatched("scenes/Room.json", Room("Goal"));
    // Not before the interval is up.
    EXPECT_EQ(watch_.Poll(engine_, now_ + 10ms, nullptr), Seen::Nothing);
    EXPECT_EQ(Look(), Seen::Reloaded);
    EXPECT_NE(engine_.Find("Goal"), nullptr);
    EXPECT_EQ(engine_.Find("Ball"), nullptr);
    EXPECT_EQ(Look(), Seen::Nothing);

    // A part it includes.
    WriteWatched("scenes/parts/Walls.json", R"({"format": 1, "objects": [{"name": "WallB"}]})");
    EXPECT_EQ(Look(), Seen::Reloaded);
    EXPECT_NE(engine_.Find("WallB"), nullptr);
}

TEST_F(SceneWatchTest, ABrokenSaveIsToldOnceAndTheSceneStays) {
    using Seen = app::SceneWatch::Seen;
    ASSERT_EQ(Look(), Seen::Nothing);
    // Saved half-written.
    WriteWatched("scenes/Room.json", Room("Goal").substr(0, 40));
    std::string error;
    EXPECT_EQ(Look(&error), Seen::Refused);
    EXPECT_NE(error.find("Room.json"), std::string::npos) << error;
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    EXPECT_NE(engine_.Find("Ball"), nullptr);  // the running scene stays
    EXPECT_EQ(Look(), Seen::Nothing);          // and the fault is not told again

    // A broken part, then the file gone for a moment (a save by rename): nothing loads.
    WriteWatched("scenes/parts/Walls.json", R"({"format": 1, "objects": [{"nam": "WallB"}]})");
    EXPECT_EQ(Look(), Seen::Refused);
    WriteWatched("scenes/parts/Walls.json", R"({"format": 1, "objects": [{"name": "WallB"}]})");
    fs::rename(dir_ / "scenes/Room.json", dir_ / "scenes/Room.json.tmp");
    EXPECT_EQ(Look(), Seen::Nothing);
    EXPECT_NE(engine_.Find("Ball"), nullptr);

    fs::rename(dir_ / "scenes/Room.json.tmp", dir_ / "scenes/Room.json");
    WriteWatched("scenes/Room.json", Room("Goal"));
    EXPECT_EQ(Look(), Seen::Reloaded);
    EXPECT_NE(engine_.Find("Goal"), nullptr);
    EXPECT_NE(engine_.Find("WallB"), nullptr);
}

TEST_F(SceneWatchTest, AnotherSceneTheGameGoesToIsWatchedFromThen) {
    using Seen = app::SceneWatch::Seen;
    ASSERT_EQ(Look(), Seen::Nothing);
    WriteWatched("scenes/Hall.json", R"({"format": 1, "objects": [{"name": "Door"}]})");
    ASSERT_TRUE(engine::SceneManager::Of(engine_).LoadSceneNow("Hall"));
    EXPECT_EQ(Look(), Seen::Nothing);
    EXPECT_EQ(watch_.Scene(), "Hall");
    WriteWatched("scenes/Room.json", Room("Goal"));  // no longer running
    EXPECT_EQ(Look(), Seen::Nothing);
    WriteWatched("scenes/Hall.json", R"({"format": 1, "objects": [{"name": "Window"}]})");
    EXPECT_EQ(Look(), Seen::Reloaded);
    EXPECT_NE(engine_.Find("Window"), nullptr);
}

}  // namespace
