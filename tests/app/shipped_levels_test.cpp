// Every level with a recorded solution in content/solutions/ is won by it, headless on the
// fixed clock, and is not won when nobody touches it. A level designer who adds a level and
// its solution gets both checks without writing a test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless.hpp"
#include "engine/core/touch.hpp"
#include "engine/platform/data_dir.hpp"
#include "engine/sceneio/touch_script.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kContent = LODESTONE_TEST_CONTENT_DIR;

std::vector<std::string> LevelsWithSolutions() {
    std::vector<std::string> scenes;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(kContent / "solutions", ec))
        if (entry.path().extension() == ".json") scenes.push_back(entry.path().stem().string());
    std::sort(scenes.begin(), scenes.end());
    return scenes;
}

struct LevelRun {
    std::string scene;
    bool solved;  // played by its solution, or untouched
};

std::vector<LevelRun> AllRuns() {
    std::vector<LevelRun> runs;
    for (const std::string& scene : LevelsWithSolutions())
        for (bool solved : {true, false}) runs.push_back({scene, solved});
    return runs;
}

class ShippedLevel : public ::testing::TestWithParam<LevelRun> {
  protected:
    ~ShippedLevel() override { fs::remove_all(dir_); }

    // The outcome line of a headless run long enough for the whole solution and five seconds
    // more to settle.
    std::string Play(const LevelRun& run) {
        const fs::path solution = kContent / "solutions" / (run.scene + ".json");
        engine::TouchScript script;
        std::string error;
        EXPECT_TRUE(engine::ReadTouchScriptFile(solution, script, &error)) << error;
        const double last = script.touches.empty() ? 0.0 : script.touches.back().time;

        app::HeadlessOptions o;
        o.content_dir = kContent;
        o.scene = run.scene;
        o.frames = static_cast<std::int64_t>(std::ceil((last + 5.0) / o.frame_seconds));
        if (run.solved) o.touches = solution;
        std::ostringstream out, err;
        EXPECT_EQ(app::RunHeadless(o, out, err), 0) << err.str();
        const std::string text = out.str();
        return text.substr(0, text.find('\n'));
    }

    fs::path dir_ = fs::temp_directory_path() / ("lodestone-shipped-" + std::to_string(::getpid()));
    engine::ScopedPersistentDataPath data_{(fs::remove_all(dir_), dir_.string())};
};

TEST_P(ShippedLevel, IsWonByItsSolutionAndNotWithoutInput) {
    const LevelRun& run = GetParam();
    const std::string line = Play(run);
    ASSERT_TRUE(line.starts_with("{\"scene\":\"" + run.scene + "\"")) << line;
    const bool won = line.find(R"("state":"won")") != std::string::npos;
    EXPECT_EQ(won, run.solved) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ShippedLevel, ::testing::ValuesIn(AllRuns()), [](const ::testing::TestParamInfo<LevelRun>& info) {
        std::string name = info.param.scene + (info.param.solved ? "_Solved" : "_Untouched");
        std::replace_if(
            name.begin(), name.end(),
            [](char c) { return !std::isalnum(static_cast<unsigned char>(c)) && c != '_'; }, '_');
        return name;
    });

}  // namespace
