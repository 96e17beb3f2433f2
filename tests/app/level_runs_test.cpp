// The shipped levels played headless by their recorded touches, the outcome line the runner
// prints for a level, and a level's particles, the same whether pictures are taken or not.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless.hpp"
#include "app/outcome.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/touch_input.hpp"
#include "engine/particles/simulation.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/platform/data_dir.hpp"
#include "engine/render/sdl/module.hpp"
#include "engine/sceneio/scene_file.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "engine/sceneio/touch_script.hpp"
#include "engine/ui/touches.hpp"
#include "game/ball/roll_the_ball.hpp"
#include "game/progress/level_control.hpp"
#include "game/progress/sts.hpp"

namespace {

namespace fs = std::filesystem;

// Plays shipped levels to a known end and checks the result in two ways. Play goes through the
// runner and reads the JSON outcome line that comes first in its output; other tests drive an
// Engine themselves to push the ball, edit a scene or compare particles frame by frame. The
// fixture points the persistent data path at a folder of its own, so saved progress cannot pass
// from one test to another or reach the player's files. Timings assume 45 frames a second, so 90
// frames are two seconds.
class LevelRuns : public ::testing::Test {
  protected:
    ~LevelRuns() override { fs::remove_all(dir_); }
    // Plays `scene` with `touches` (by default its recorded ones; empty: none); returns the
    // runner's output.
    std::string Play(const std::string& scene, std::int64_t frames,
                     std::optional<fs::path> touches = std::nullopt) {
        app::HeadlessOptions o;
        o.content_dir = LODESTONE_TEST_CONTENT_DIR;
        o.scene = scene;
        o.frames = frames;
        // An absent value and an empty path differ: absent means the scene's recorded solution,
        // while an empty path is passed on and plays no touches.
        o.touches = touches ? *touches : o.content_dir / "solutions" / (scene + ".json");
        std::ostringstream out, err;
        EXPECT_EQ(app::RunHeadless(o, out, err), 0) << err.str();
        return out.str();
    }
    static std::string FirstLine(const std::string& s) { return s.substr(0, s.find('\n')); }

    fs::path dir_ = fs::temp_directory_path() / ("lodestone-levels-" + std::to_string(::getpid()));
    // Declared after dir_ because its initializer uses it. The comma expression first deletes what
    // an earlier run left, so a save found later was made by this test. The destructor's body
    // removes the folder while this redirection still holds.
    engine::ScopedPersistentDataPath data_{(fs::remove_all(dir_), dir_.string())};
};

TEST_F(LevelRuns, TheFirstLevelIsWonWithThreeStarsAndTheResultIsSaved) {
    const std::string out = Play("Lvl1", 200);
    const std::string line = FirstLine(out);
    EXPECT_TRUE(line.starts_with(R"({"scene":"Lvl1","frames":)")) << out;
    EXPECT_NE(line.find(R"("state":"won","stars":3,"ball":[)"), std::string::npos) << line;
    EXPECT_NE(out.find("200 frames"), std::string::npos) << "the run goes on after the win";
    // The fixture started without this file, so it can only come from this run.
    EXPECT_TRUE(fs::exists(dir_ / "SF_1.df")) << "the game saved when the run ended";
}

TEST_F(LevelRuns, TheSecondLevelIsWonThroughTheWallWithThePickupAndABonusStar) {
    const std::string line = FirstLine(Play("Lvl2", 250));
    EXPECT_NE(line.find(R"("state":"won","stars":3)"), std::string::npos) << line;
}

TEST_F(LevelRuns, WithoutPassWallTheBarrierHoldsTheBall) {
    const fs::path script = dir_ / "no_wall.json";
    // The fixture removes the folder at the start and does not make it again, so a test that
    // writes a script has to.
    fs::create_directories(dir_);
    // The finger pulls from y = -3.8 to -2.5 within a second and then holds until 4.0 s. The 250
    // frames last about 5.6 s, so the ball has time to press on the barrier and the script plays
    // to its end.
    std::ofstream(script) << R"({"units": "world", "touches": [{"t": 0.5, "down": [0, -3.8]},
        {"t": 1.0, "move": [0, -3.0]}, {"t": 1.5, "move": [0, -2.5]}, {"t": 4.0, "up": [0, -2.5]}]})";
    const std::string line = FirstLine(Play("Lvl2", 250, script));
    EXPECT_NE(line.find(R"("state":"running")"), std::string::npos) << line;
    float ball_x = 0, ball_y = 0;
    // The 8 is the length of "ball":[ with its quotes, so the scan starts at the first digit of x.
    // Both numbers must be read, or the comparison would use the zeros set above.
    ASSERT_EQ(std::sscanf(line.c_str() + line.find(R"("ball":[)") + 8, "%f,%f", &ball_x, &ball_y), 2) << line;
    EXPECT_LT(ball_y, 0.8f) << "below the barrier at y = 1";
}

// A quick long drag sends the magnet to its bound in a frame or two, and the ball six times as
// far: it stops at the wall in the way, neither jumping the barrier nor leaving the board.
TEST_F(LevelRuns, AQuickLongDragStopsTheBallAtTheWallInItsWay) {
    const struct {
        const char* scene;
        const char* finger;  // where the finger jumps to
        // The ball's centre must stay inside these: x on either side, y only upwards. In Lvl2 the
        // barrier at y = 1 is in the way, hence 0.8 there against 4.7 in Lvl1.
        float limit_x, limit_y;
    } drags[] = {{"Lvl1", "[4, -3.8]", 2.5f, 4.7f},
                 {"Lvl1", "[-4, -3.8]", 2.5f, 4.7f},
                 {"Lvl2", "[0, 4]", 2.5f, 0.8f}};
    fs::create_directories(dir_);
    for (const auto& d : drags) {
        SCOPED_TRACE(std::string(d.scene) + " to " + d.finger);
        const fs::path script = dir_ / "quick_drag.json";
        // The target is spliced in twice, for the move and for the release, so the finger stays
        // where it jumped to. The third drag gives a move to [0, 4] at 0.6 s, a tenth of a second
        // after the touch at y = -3.8, and a release there at 1.5 s.
        std::ofstream(script) << R"({"units": "world", "touches": [{"t": 0.5, "down": [0, -3.8]},
            {"t": 0.6, "move": )"
                              << d.finger << R"(}, {"t": 1.5, "up": )" << d.finger << "}]}";
        const std::string line = FirstLine(Play(d.scene, 90, script));
        float ball_x = 0, ball_y = 0;
        ASSERT_EQ(std::sscanf(line.c_str() + line.find(R"("ball":[)") + 8, "%f,%f", &ball_x, &ball_y), 2)
            << line;
        EXPECT_LT(std::abs(ball_x), d.limit_x) << line;
        EXPECT_LT(ball_y, d.limit_y) << line;
    }
}

// Pass-wall opens the walls inside the board, never its edges: thrown at each edge with
// pass-wall on, the ball stays on the board.
TEST_F(LevelRuns, WithPassWallOnTheBallThrownAtTheBoardsEdgeStaysOnTheBoard) {
    const struct {
        const char* edge;
        engine::Vec2 velocity;
    } throws[] = {{"right", {40, 0}}, {"left", {-40, 0}}, {"top", {0, 40}}, {"bottom", {0, -40}}};
    for (const auto& t : throws) {
        SCOPED_TRACE(t.edge);
        // A new engine and a fresh load for each edge, so that no throw starts from where the last
        // one left the ball.
        engine::Engine engine;
        engine::SceneManager::Of(engine).SetContentDir(LODESTONE_TEST_CONTENT_DIR);
        std::string error;
        ASSERT_TRUE(engine::SceneManager::Of(engine).LoadSceneNow("Lvl2", &error)) << error;
        // One frame is run before the controller and its ball are looked up and used.
        engine.Frame();
        game::RollTheBall* controller = game::RollTheBall::_CI.Get();
        ASSERT_NE(controller, nullptr);
        ASSERT_EQ(controller->TogglePassObstacles(1, nullptr, false), 1);
        engine::GameObject* ball_object = controller->ActualBall.Get();
        ASSERT_NE(ball_object, nullptr);
        auto* ball = ball_object->GetComponent<engine::physics::Rigidbody2D>();
        ASSERT_NE(ball, nullptr);
        for (int frame = 0; frame < 90; ++frame) {
            // Set again before each frame, because hitting the wall takes the speed away. At 40
            // units a second the ball would cover about 0.9 units a frame, so a wall that let it
            // through would show well before the end.
            ball->SetVelocity(t.velocity);  // pressed on for two seconds
            engine.Frame();
        }
        const engine::Vec2 at = ball->Position();
        EXPECT_LT(std::abs(at.x), 2.5f) << at.x << ", " << at.y;  // the walls' inner faces
        EXPECT_LT(std::abs(at.y), 4.7f) << at.x << ", " << at.y;
        // Still on at the end: the edge held the ball, and not a pass-wall that had run out.
        EXPECT_TRUE(game::RollTheBall::PassObstacles);
    }
}

// A level whose edge stands on a layer that pass-wall opens is refused when it is read.
TEST_F(LevelRuns, ALevelWithItsEdgeOnAWallLayerIsRefused) {
    engine::Engine engine;
    engine::SceneManager::Of(engine).SetContentDir(LODESTONE_TEST_CONTENT_DIR);
    std::string error;
    ASSERT_TRUE(engine::SceneManager::Of(engine).LoadSceneNow("Lvl1", &error))
        << error;  // the project's layers
    std::ifstream in(fs::path(LODESTONE_TEST_CONTENT_DIR) / "scenes" / "Lvl2.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The line break and the indentation belong to the searched text, so it must match the layout
    // of the shipped file exactly. The assertion below catches a reformatted file, which would
    // otherwise leave the level unedited.
    const std::string shipped = R"("name": "WallTop",
       "layer": "Border")";
    const std::size_t at = text.find(shipped);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, shipped.size(), R"("name": "WallTop",
       "layer": "PushableObst")");
    engine::SceneContents contents;
    // The text is read from memory under the shipped name. The scenes folder is passed along so
    // that the parts the level refers to can be found, and the refusal comes from the changed
    // layer alone.
    EXPECT_FALSE(engine::ReadSceneText(text, "Lvl2.json", contents, &error,
                                       fs::path(LODESTONE_TEST_CONTENT_DIR) / "scenes"));
    EXPECT_NE(error.find(R"("Level/Walls/WallTop" is a wall of the board's edge on layer "PushableObst")"),
              std::string::npos)
        << error;
}

TEST_F(LevelRuns, LevelsPlayedOneAfterTheOtherInOneRunAreWonAlike) {
    engine::Engine engine;
    engine::SceneManager::Of(engine).SetContentDir(LODESTONE_TEST_CONTENT_DIR);
    // Lvl1 comes back after Lvl2, so anything that either level leaves behind in the engine or in
    // static state would show as a different result.
    for (const char* scene : {"Lvl1", "Lvl2", "Lvl1"}) {
        SCOPED_TRACE(scene);
        std::string error;
        ASSERT_TRUE(engine::SceneManager::Of(engine).LoadSceneNow(scene, &error)) << error;
        engine::TouchScript script;
        ASSERT_TRUE(engine::ReadTouchScriptFile(
            fs::path(LODESTONE_TEST_CONTENT_DIR) / "solutions" / (std::string(scene) + ".json"), script,
            &error))
            << error;
        engine::TouchInput::Of(engine).Play(std::move(script));
        // Stopped soon after the win, with the finger still down, as the demo does.
        for (int frame = 0; frame < 250 && !app::LevelEnded(); ++frame) engine.Frame();
        // A few frames more let the world go on after the end; the outcome must still read the
        // same, and the next scene is loaded with the finger unreleased.
        engine.RunFrames(10);
        EXPECT_EQ(app::CurrentOutcome().state, "won");
        EXPECT_EQ(app::CurrentOutcome().stars, 3);
    }
}

// Every particle system of the world with its live particles, in hierarchy order.
struct ParticleFrame {
    std::vector<std::string> systems;
    std::vector<std::int32_t> counts;
    // The positions of all systems in one list, in the order of systems; counts tells how many
    // belong to each. The defaulted comparison is exact, with no tolerance, so a single particle
    // moved by the least step makes two frames differ.
    std::vector<engine::Vec2> positions;
    friend bool operator==(const ParticleFrame&, const ParticleFrame&) = default;
};

// Adds an object's own systems before those of its children, depth first, so equal worlds give
// equal lists. The output is only appended to, so the caller starts each frame with an empty one.
void CollectParticles(const engine::particles::ParticleSimulation& simulation, const engine::GameObject& g,
                      ParticleFrame& out) {
    for (const engine::ParticleSystem* system : g.GetComponents<engine::ParticleSystem>()) {
        out.systems.push_back(g.Path());
        out.counts.push_back(system->ParticleCount);
        for (const auto& p : simulation.ParticlesOf(*system)) out.positions.push_back(p.position);
    }
    for (const auto& child : g.Children()) CollectParticles(simulation, *child, out);
}

TEST_F(LevelRuns, ParticlesAreTheSameWithAndWithoutAPictureTaken) {
    const fs::path picture = dir_ / "midway.png";
    // Plays the whole level in an engine of its own and returns one entry per frame. The flag must
    // be the only difference between two calls, or the comparison would prove nothing about taking
    // a picture.
    const auto play = [&](bool with_picture) {
        engine::Engine engine;
        engine::SceneManager::Of(engine).SetContentDir(LODESTONE_TEST_CONTENT_DIR);
        std::string error;
        EXPECT_TRUE(engine::SceneManager::Of(engine).LoadSceneNow("Lvl1", &error)) << error;
        engine::TouchScript script;
        EXPECT_TRUE(engine::ReadTouchScriptFile(
            fs::path(LODESTONE_TEST_CONTENT_DIR) / "solutions" / "Lvl1.json", script, &error))
            << error;
        engine::ui::WidgetTouches::Of(engine);
        engine::TouchInput::Of(engine).Play(std::move(script));
        if (with_picture) {
            fs::create_directories(dir_);
            // Asked for before the first frame and taken at frame 40 of 120, which leaves 80
            // frames in which a disturbed simulation, such as one that drew extra random numbers,
            // could drift apart.
            engine::sdl::RenderModule::Of(engine).CaptureAt(40, picture, 90, 160);
        }
        std::vector<ParticleFrame> frames;
        for (int frame = 0; frame < 120; ++frame) {
            engine.Frame();
            const auto* simulation = engine.FindModule<engine::particles::ParticleSimulation>();
            EXPECT_NE(simulation, nullptr);
            // The lambda returns a value, so a fatal assertion cannot be used in it; the
            // expectation records the failure and this keeps the null pointer from being used.
            if (!simulation) break;
            ParticleFrame seen;
            for (const auto& root : engine.Roots()) CollectParticles(*simulation, *root, seen);
            frames.push_back(std::move(seen));
        }
        EXPECT_EQ(app::CurrentOutcome().state, "won");
        if (with_picture) {
            // Without this the two runs could agree simply because no picture was taken.
            EXPECT_TRUE(engine::sdl::RenderModule::Of(engine).Captured());
        }
        return frames;
    };
    const std::vector<ParticleFrame> without = play(false);
    const std::vector<ParticleFrame> with = play(true);
    ASSERT_EQ(without.size(), with.size());
    // Stops at the first frame that differs and counts from 1; later frames would differ as a
    // consequence.
    for (std::size_t i = 0; i < with.size(); ++i) ASSERT_EQ(without[i], with[i]) << "frame " << i + 1;
    // Not two empty runs: the ball's trail streams, and the goal's sparks fly after the win.
    ASSERT_FALSE(with.empty());
    const ParticleFrame& last = with.back();
    EXPECT_GE(last.systems.size(), 2u);
    EXPECT_GT(last.positions.size(), 10u);
    // Each system still in the world at the last frame has live particles, so the equality above
    // compared real ones in every system.
    for (std::int32_t count : last.counts) EXPECT_GT(count, 0);
}

TEST_F(LevelRuns, AnUntouchedLevelIsStillRunningAtTheEnd) {
    // The path is given but empty, so no touches are played; leaving it out would play the
    // recorded solution.
    const std::string line = FirstLine(Play("Lvl1", 30, fs::path()));
    // Compared whole, this fixes the order of the fields and the three decimals for whoever reads
    // the line. The ball and the magnet are at their places in the scene, as nothing has moved
    // them.
    EXPECT_EQ(
        line,
        R"({"scene":"Lvl1","frames":30,"state":"running","stars":0,"ball":[0.000,-1.600],"magnet":[0.000,-3.800]})");
}

TEST_F(LevelRuns, ASceneWithoutABallControllerPrintsNoOutcome) {
    const std::string out = Play("Demo", 5, fs::path());
    EXPECT_EQ(out.find("\"state\""), std::string::npos) << out;
}

}  // namespace
