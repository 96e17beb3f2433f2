// The level pictures of the main menu are the levels' first frames: every level the content
// holds has its picture, and the picture shows the level as it is now (drawn again and compared
// within a small tolerance), so a level changed without its picture fails here. A level edited
// on a copy of the content shows that the comparison sees a small change.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/demo.hpp"
#include "app/pictures_tool.hpp"
#include "engine/platform/data_dir.hpp"
#include "engine/platform/files.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kPictureContent = LODESTONE_TEST_CONTENT_DIR;

class LevelPictures : public ::testing::Test {
  protected:
    ~LevelPictures() override { fs::remove_all(dir_); }

    // A copy of the content whose scenes can be edited: the scenes copied, the rest linked.
    fs::path EditableContent() {
        const fs::path copy = dir_ / "content";
        fs::create_directories(copy);
        for (const auto& entry : fs::directory_iterator(kPictureContent)) {
            if (entry.path().filename() == "scenes")
                fs::copy(entry.path(), copy / "scenes", fs::copy_options::recursive);
            else
                fs::create_symlink(entry.path(), copy / entry.path().filename());
        }
        return copy;
    }

    fs::path dir_ = fs::temp_directory_path() / ("lodestone-pictures-test-" + std::to_string(::getpid()));
    engine::ScopedPersistentDataPath data_{(fs::remove_all(dir_), (dir_ / "data").string())};
};

TEST_F(LevelPictures, EveryShippedLevelHasAPictureOfItsFirstFrame) {
    const std::vector<std::string> scenes = app::LevelScenes(kPictureContent);
    ASSERT_FALSE(scenes.empty());
    for (const std::string& scene : scenes) {
        const fs::path picture = kPictureContent / "pictures" / "LevelsSS" / (scene + ".png");
        EXPECT_EQ(app::CheckLevelPicture(kPictureContent, scene, picture), "")
            << scene << ": draw it again with `lodestone pictures --level " << scene << "`";
    }
}

TEST_F(LevelPictures, ALevelChangedWithoutItsPictureIsCaught) {
    const fs::path content = EditableContent();
    const fs::path scene_file = content / "scenes" / "Lvl3.json";
    const engine::TextResult text = engine::ReadAllText(scene_file);
    ASSERT_TRUE(text);
    // The star a tenth of a unit (two and a half pixels) higher.
    const std::string before = R"("name": "Star", "transform": {"position": [-2.1, 3.3]})";
    const std::string after = R"("name": "Star", "transform": {"position": [-2.1, 3.4]})";
    std::string edited = text.value;
    const auto at = edited.find(before);
    ASSERT_NE(at, std::string::npos);
    edited.replace(at, before.size(), after);
    ASSERT_TRUE(engine::WriteAllText(scene_file, edited));

    const fs::path shipped = content / "pictures" / "LevelsSS" / "Lvl3.png";
    const std::string problem = app::CheckLevelPicture(content, "Lvl3", shipped);
    EXPECT_NE(problem.find("pixels differ"), std::string::npos) << problem;
    // The level next to it is untouched and still matches.
    EXPECT_EQ(app::CheckLevelPicture(content, "Lvl2", content / "pictures" / "LevelsSS" / "Lvl2.png"), "");
    // A level without a picture fails.
    EXPECT_EQ(app::CheckLevelPicture(content, "Lvl2", dir_ / "Lvl2.png"), "no picture Lvl2.png");
    // A broken level fails with its error.
    ASSERT_TRUE(engine::WriteAllText(scene_file, "{\"format\": 1, \"objects\": ["));
    EXPECT_NE(app::CheckLevelPicture(content, "Lvl3", shipped).find("Lvl3.json"), std::string::npos);
}

TEST_F(LevelPictures, TheToleranceAllowsAFewRoundedPixelsOnly) {
    engine::sdl::Image base;
    base.width = 100;
    base.height = 100;  // 10 pixels may differ
    base.rgba.assign(100 * 100 * 4, 100);
    const auto changed = [&](int pixels, int by) {
        engine::sdl::Image image = base;
        for (int i = 0; i < pixels; ++i) image.rgba[static_cast<std::size_t>(i) * 4 + 1] += by;
        return image;
    };
    std::string why;
    EXPECT_TRUE(app::PicturesMatch(base, changed(10000, app::kPictureChannelTolerance), &why));
    EXPECT_TRUE(app::PicturesMatch(base, changed(10, 60), &why));
    EXPECT_FALSE(app::PicturesMatch(base, changed(11, 60), &why));
    EXPECT_EQ(why, "11 of its 10000 pixels differ from the level's first frame (up to 60 levels; 10 may)");
    engine::sdl::Image smaller = base;
    smaller.height = 99;
    smaller.rgba.resize(100 * 99 * 4);
    EXPECT_FALSE(app::PicturesMatch(base, smaller, &why));
}

TEST_F(LevelPictures, TheToolWritesPicturesThatItsCheckAccepts) {
    const fs::path out = dir_ / "pictures";
    app::PicturesOptions options;
    options.content_dir = kPictureContent;
    options.dir = out;
    options.levels = {"3", "Lvl4.5"};
    std::ostringstream said, errors;
    ASSERT_EQ(app::RunPictures(options, said, errors), 0) << said.str() << errors.str();
    engine::sdl::Image written;
    ASSERT_TRUE(engine::sdl::ReadPng(out / "Lvl4.5.png", written, nullptr));
    EXPECT_EQ(written.width, app::kLevelPictureWidth);
    EXPECT_EQ(written.height, app::kLevelPictureHeight);

    options.check = true;
    EXPECT_EQ(app::RunPictures(options, said, errors), 0) << said.str();
    fs::remove(out / "Lvl3.png");
    EXPECT_EQ(app::RunPictures(options, said, errors), 1);
    options.levels = {"99"};
    EXPECT_EQ(app::RunPictures(options, said, errors), 2);
}

}  // namespace
