#pragma once
// The headless runner: plays a scene for a number of frames on the fixed clock, with no
// window, and reports what happened.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>

namespace engine {
class Engine;
}

namespace app {

struct HeadlessOptions {
    std::filesystem::path content_dir;
    std::string scene;
    std::int64_t frames = 100;
    double frame_seconds = 1.0 / 45.0;
    std::filesystem::path touches;      // a touch script to play from the first frame; empty: none
    std::filesystem::path screenshot;   // a PNG of one frame (software renderer); empty: none
    std::int64_t screenshot_frame = 0;  // the frame it shows, 1..frames; 0: the last
    // Replay the level's hints up to this group (1000: all) as the game does when the player asks
    // for a hint; 0: none.
    int hint = 0;
    int picture_width = 450;
    int picture_height = 800;
    std::filesystem::path sound_log;  // the sounds the run plays, as JSON lines; empty: none
};

// Runs the scene, playing the touch script if there is one, and prints one summary line to
// `out`; in a level it first prints the level's outcome line (app/outcome.hpp) once, when the
// level is won or lost, or at the end if it is still running; errors go to `err`. Returns the exit code: 0
// when the scene ran, 1 when it or the touch script could not be loaded, 128 + the signal's number when
// SIGINT or SIGTERM stopped it early.
int RunHeadless(const HeadlessOptions& options, std::ostream& out, std::ostream& err);

// How a run of frames ended.
struct FramesRun {
    std::int64_t frames = 0;  // frames completed
    int stop_signal = 0;      // SIGINT or SIGTERM when one stopped the run, else 0
};

// Runs up to `frames` frames of `engine`. SIGINT and SIGTERM, while this runs, stop it
// between two frames instead of killing the process; the handlers in force before are put
// back on return. Either way the run ends by telling the game that the app quits
// (Engine::NotifyAppQuit), with the world still standing, so the game can save.
// `after_frame`, when given, runs after each frame.
FramesRun RunFramesUntilStopped(engine::Engine& engine, std::int64_t frames,
                                const std::function<void(std::int64_t frame)>& after_frame = {});

}  // namespace app
