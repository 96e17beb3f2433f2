// The headless demo: which levels it plays and in what order, the outcome line and the two
// pictures per level, and the runner's --screenshot of a chosen frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/demo.hpp"
#include "app/headless.hpp"
#include "engine/platform/data_dir.hpp"
#include "engine/render/sdl/picture.hpp"

namespace demo_test {

namespace fs = std::filesystem;

const fs::path kDemoContent = fs::path(LODESTONE_TEST_DATA_DIR) / "demo";

class DemoRun : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(dir_); }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_ = fs::temp_directory_path() / ("lodestone-demo-" + std::to_string(::getpid()));
};

TEST(DemoLevels, LevelScenesComeInLevelOrderWithoutTheMenu) {
    const fs::path levels = fs::path(LODESTONE_TEST_DATA_DIR) / "levels";
    EXPECT_EQ(app::LevelScenes(levels), (std::vector<std::string>{"Lvl1", "Lvl2", "Lvl4.5", "Lvl11", "Lvl12",
                                                                  "Lvl20.5", "Lvl21", "Lvl45"}));
    EXPECT_EQ(app::StartScene(levels), "Lvl0") << "the menu when there is one";
    // The demo's content has a menu too; without one play starts at the first level.
    EXPECT_EQ(app::StartScene(fs::path(LODESTONE_TEST_DATA_DIR) / "nothing-here"), "Demo");
}

TEST_F(DemoRun, PlaysEachLevelWithHintsAndLeavesTwoPictures) {
    app::DemoOptions o;
    o.content_dir = kDemoContent;
    o.shots_dir = dir_ / "shots";
    o.width = 90;
    o.height = 160;
    std::ostringstream out, err;
    ASSERT_EQ(app::RunDemo(o, out, err), 0) << err.str();
    // Lvl1 only: Lvl2 has no hints and the menu is not a level.
    const std::string lines = out.str();
    EXPECT_EQ(lines.find("\"scene\":\"Lvl0\""), std::string::npos) << lines;
    EXPECT_EQ(lines.find("\"scene\":\"Lvl2\""), std::string::npos) << lines;
    ASSERT_NE(lines.find("\"scene\":\"Lvl1\""), std::string::npos) << lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    EXPECT_NE(err.str().find((dir_ / "shots").string()), std::string::npos)
        << "names its folder: " << err.str();
    for (const char* name : {"Lvl1.png", "Lvl1-play.png"}) {
        engine::sdl::Image picture;
        std::string error;
        ASSERT_TRUE(engine::sdl::ReadPng(dir_ / "shots" / name, picture, &error)) << error;
        EXPECT_EQ(picture.width, 90);
        EXPECT_EQ(picture.height, 160);
    }
}

TEST_F(DemoRun, ShippedLevelsAreWonAndThePlayersProgressIsLeftAlone) {
    const fs::path content = LODESTONE_TEST_CONTENT_DIR;
    const engine::ScopedPersistentDataPath player((dir_ / "player").string());
    app::DemoOptions o;
    o.content_dir = content;
    o.shots_dir = dir_ / "shots";
    o.width = 45;
    o.height = 80;
    std::ostringstream out, err;
    EXPECT_EQ(app::RunDemo(o, out, err), 0) << err.str();
    EXPECT_NE(out.str().find(R"("scene":"Lvl1","frames")"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find(R"("state":"won")"), std::string::npos) << out.str();
    // Every shipped level, each won through its hints.
    const std::string lines = out.str();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'),
              static_cast<std::ptrdiff_t>(app::LevelScenes(content).size()))
        << lines;
    EXPECT_EQ(lines.find(R"("state":"running")"), std::string::npos) << lines;
    EXPECT_NE(lines.find(R"(,"hint":"all"})"), std::string::npos) << lines;
    // Whatever the demo won is saved beside its pictures, never over the player's save.
    EXPECT_FALSE(fs::exists(dir_ / "player" / "SF_1.df"));
}

TEST_F(DemoRun, ContentWithoutHintsIsAClearRefusal) {
    app::DemoOptions o;
    o.content_dir = fs::path(LODESTONE_TEST_DATA_DIR) / "levels";
    o.shots_dir = dir_;
    std::ostringstream out, err;
    EXPECT_EQ(app::RunDemo(o, out, err), 1);
    EXPECT_NE(err.str().find("has hints to play"), std::string::npos) << err.str();
    EXPECT_TRUE(out.str().empty());
}

TEST_F(DemoRun, HeadlessScreenshotOfAChosenFrame) {
    app::HeadlessOptions o;
    o.content_dir = kDemoContent;
    o.scene = "Lvl1";
    o.frames = 10;
    o.picture_width = 45;
    o.picture_height = 80;
    std::ostringstream out, err;
    o.screenshot = dir_ / "frame.png";
    o.screenshot_frame = 4;
    ASSERT_EQ(app::RunHeadless(o, out, err), 0) << err.str();
    engine::sdl::Image picture;
    ASSERT_TRUE(engine::sdl::ReadPng(o.screenshot, picture, nullptr));
    EXPECT_EQ(picture.width, 45);

    // A folder that is not there: the run says so and fails.
    o.screenshot = dir_ / "missing" / "frame.png";
    std::ostringstream out2, err2;
    EXPECT_EQ(app::RunHeadless(o, out2, err2), 1);
    EXPECT_NE(err2.str().find("no picture written"), std::string::npos) << err2.str();
}

}  // namespace demo_test
