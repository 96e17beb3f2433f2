// Every shipped level carries its solution as the hints of its ClassHint_CP: played through the
// hint player (all groups, as the game does when the player asks for a hint: the request, then
// the level) it is won with the stars the level is known to give, and untouched it is not won.
// Each hint group alone plays to its end without a fault and hands the level back to the
// player. A level designer who adds a level with hints gets these checks without writing a test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/demo.hpp"
#include "app/headless.hpp"
#include "app/outcome.hpp"
#include "engine/core/engine.hpp"
#include "engine/platform/data_dir.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "game/ball/roll_the_ball.hpp"
#include "game/hints/class_hint_cp.hpp"
#include "tests/support/log_capture.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kShippedContent = LODESTONE_TEST_CONTENT_DIR;

// The stars each shipped level's solution wins; a level not listed must be won at all.
// One level a line, in play order, so that levels added side by side merge cleanly.
// clang-format off
const std::map<std::string, int> kShippedStars = {
    {"Lvl1", 3},
    {"Lvl2", 3},
    {"Lvl3", 3},
    {"Lvl4", 3},
    {"Lvl4.5", 2},
    {"Lvl5", 3},
    {"Lvl6", 3},
    {"Lvl7", 3},
    {"Lvl8", 3},
    {"Lvl9", 3},
    {"Lvl10", 2},
    {"Lvl11", 2},
    {"Lvl12", 3},
    {"Lvl13", 3},
    {"Lvl14", 3},
    {"Lvl15", 3},
    {"Lvl16", 3},
    {"Lvl17", 3},
    {"Lvl18", 3},
    {"Lvl19", 3},
    {"Lvl20", 3},
    {"Lvl20.5", 3},
    {"Lvl21", 3},
    {"Lvl22", 3},
    {"Lvl23", 3},
    {"Lvl24", 3},
    {"Lvl25", 3},
    {"Lvl26", 3},
    {"Lvl27", 3},
    {"Lvl28", 3},
    {"Lvl29", 3},
    {"Lvl30", 3},
    {"Lvl31", 3},
    {"Lvl32", 3},
    {"Lvl33", 3},
    {"Lvl34", 3},
    {"Lvl35", 3},
    {"Lvl36", 3},
    {"Lvl37", 3},
    {"Lvl38", 3},
    {"Lvl39", 3},
    {"Lvl40", 3},
    {"Lvl41", 3},
    {"Lvl42", 3},
    {"Lvl43", 3},
    {"Lvl44", 3},
    {"Lvl45", 3},
};
// clang-format on
// The first four levels always offer three hints.
const std::map<std::string, int> kShippedGroups = {{"Lvl1", 3}, {"Lvl2", 3}, {"Lvl3", 3}, {"Lvl4", 3}};

enum class ShippedPlay { AllHints, Untouched, OneGroup };

struct ShippedRun {
    std::string scene;
    ShippedPlay play;
};

// How many hint groups a level scene holds (its player's AvailabeHint), read by loading it.
int HintGroupsOf(const std::string& scene) {
    engine::Engine engine;
    engine::SceneManager::Of(engine).SetContentDir(kShippedContent);
    std::string error;
    if (!engine::SceneManager::Of(engine).LoadSceneNow(scene, &error)) return 0;
    const game::ClassHint_CP* player = game::ClassHint_CP::_CI.Get();
    return player ? player->AvailabeHint : 0;
}

std::vector<ShippedRun> AllShippedRuns() {
    std::vector<ShippedRun> runs;
    for (const std::string& scene : app::LevelScenes(kShippedContent))
        for (ShippedPlay play : {ShippedPlay::AllHints, ShippedPlay::Untouched, ShippedPlay::OneGroup})
            runs.push_back({scene, play});
    return runs;
}

void PrintTo(const ShippedRun& run, std::ostream* os) {
    *os << run.scene
        << (run.play == ShippedPlay::AllHints    ? " all hints"
            : run.play == ShippedPlay::Untouched ? " untouched"
                                                 : " each group alone");
}

class ShippedLevel : public ::testing::TestWithParam<ShippedRun> {
  protected:
    ~ShippedLevel() override { fs::remove_all(dir_); }

    fs::path dir_ = fs::temp_directory_path() / ("lodestone-shipped-" + std::to_string(::getpid()));
    engine::ScopedPersistentDataPath data_{(fs::remove_all(dir_), dir_.string())};
};

// Long enough for the longest shipped solution and the ball's roll home after it.
constexpr std::int64_t kShippedFrames = 45 * 20;

TEST_P(ShippedLevel, PlaysAsItsHintsSay) {
    const ShippedRun& run = GetParam();
    if (run.play != ShippedPlay::OneGroup) {
        app::HeadlessOptions o;
        o.content_dir = kShippedContent;
        o.scene = run.scene;
        o.frames = kShippedFrames;
        o.hint = run.play == ShippedPlay::AllHints ? 1000 : 0;
        std::ostringstream out, err;
        ASSERT_EQ(app::RunHeadless(o, out, err), 0) << err.str();
        const std::string line = out.str().substr(0, out.str().find('\n'));
        ASSERT_TRUE(line.starts_with("{\"scene\":\"" + run.scene + "\"")) << line;
        if (run.play == ShippedPlay::Untouched) {
            EXPECT_EQ(line.find(R"("state":"won")"), std::string::npos) << line;
            return;
        }
        EXPECT_TRUE(line.ends_with(R"(,"hint":"all"})")) << line;
        const auto known = kShippedStars.find(run.scene);
        if (known != kShippedStars.end())
            EXPECT_NE(line.find(R"("state":"won","stars":)" + std::to_string(known->second)),
                      std::string::npos)
                << line;
        else
            EXPECT_NE(line.find(R"("state":"won")"), std::string::npos) << line;
        return;
    }

    // Each group alone: the replay stops at the first step of the next group and gives the level
    // back to the player, without a fault.
    const int groups = HintGroupsOf(run.scene);
    ASSERT_GT(groups, 0);
    for (int group = 1; group <= groups; ++group) {
        SCOPED_TRACE("group " + std::to_string(group));
        testsupport::LogCapture log;
        {
            engine::Engine engine(std::make_unique<engine::FixedClock>(1.0 / 45.0));
            engine::SceneManager::Of(engine).SetContentDir(kShippedContent);
            game::ClassHint_CP::ShowHint = static_cast<std::int16_t>(group);
            std::string error;
            ASSERT_TRUE(engine::SceneManager::Of(engine).LoadSceneNow(run.scene, &error)) << error;
            const game::ClassHint_CP* player = game::ClassHint_CP::_CI.Get();
            ASSERT_NE(player, nullptr);
            engine.Frame();
            ASSERT_TRUE(player->HintShowed);
            std::int64_t frames = 1;
            while (player->HintShowed) {
                ASSERT_LT(frames, kShippedFrames) << "still playing";
                engine.Frame();
                ++frames;
            }
            EXPECT_EQ(game::ClassHint_CP::ShowHint, 0);
            EXPECT_FALSE(game::RollTheBall::LockedByHinting);
            if (group < groups) {
                EXPECT_FALSE(app::LevelEnded()) << "a part of the solution does not win the level";
                // Stopped at the next group's first step.
                ASSERT_LT(static_cast<std::size_t>(player->IndexCurHint), player->Hints.size());
                EXPECT_EQ(player->Hints[static_cast<std::size_t>(player->IndexCurHint)].HintGroup, group + 1);
            }
        }
        EXPECT_TRUE(log.Messages(engine::LogKind::Error).empty()) << log.All();
    }
}

TEST(ShippedLevels, EachHasItsSolutionAsHintsInGroups) {
    const fs::path dir =
        fs::temp_directory_path() / ("lodestone-shipped-groups-" + std::to_string(::getpid()));
    const engine::ScopedPersistentDataPath data(dir.string());
    for (const std::string& scene : app::LevelScenes(kShippedContent)) {
        SCOPED_TRACE(scene);
        const auto three = kShippedGroups.find(scene);
        const int groups = HintGroupsOf(scene);
        if (three != kShippedGroups.end())
            EXPECT_EQ(groups, three->second);
        else
            EXPECT_GE(groups, 2);
    }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel, ::testing::ValuesIn(AllShippedRuns()),
                         [](const ::testing::TestParamInfo<ShippedRun>& info) {
                             const ShippedRun& r = info.param;
                             std::string name =
                                 r.scene + (r.play == ShippedPlay::AllHints    ? "_AllHints"
                                            : r.play == ShippedPlay::Untouched ? "_Untouched"
                                                                               : "_EachGroupAlone");
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) {
                                     return !std::isalnum(static_cast<unsigned char>(c)) && c != '_';
                                 },
                                 '_');
                             return name;
                         });

}  // namespace
