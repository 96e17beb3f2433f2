#pragma once
// The desktop game: one window showing the game's 9:16 picture (letterboxed when the window
// has another shape), the real-time frame loop capped at 45 frames a second, and the mouse or
// a touch screen as the finger.
//
//   mouse press, drag, release / touches   the finger (as the scripted touches of the runner)
//   Esc                                    pause and resume (the app goes to the background)
//   R                                      start the scene again
//   F1                                     the debug overlay
//   --watch                                an edit of the running scene's file shows at once
//
// Minimising the window or leaving it pauses the app and coming back resumes it; closing it,
// SIGINT or SIGTERM quits it, so that the game can save.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/hint_recorder.hpp"
#include "app/record_tool.hpp"

namespace app {

// A level recorded while a person plays it in the window, to be written as its hints.
struct WindowRecording {
    std::string scene;  // the level played last (recorded from its last start); empty: none
    HintRecorder recorder;
    RecordedRun run;
};

struct WindowOptions {
    std::filesystem::path content_dir;
    std::string scene;  // empty: where play starts (StartScene)
    int width = 450;
    int height = 800;
    std::int64_t frames = 0;           // quit after this many frames; 0: when closed
    std::filesystem::path screenshot;  // a picture of the last frame, written at quit
    // When set, the window's state goes to this file as it changes, one line each, for whoever
    // drives the window from outside (the window tests), written once it is on the screen:
    //   drawn FRAMES WxH     a picture of this size presented (the first, and after a resize)
    //   paused FRAMES        the pause banner presented
    //   playing FRAMES       the first frame after a pause has run
    //   loaded SCENE FRAMES  a scene finished loading in the last frame
    //   down FRAMES, up FRAMES  the finger went down or came up in the last frame
    //   ended STATE STARS FRAMES  the running level was won or lost ("won" or "died")
    //   endscreen FRAMES     its end screen came up (buttons on it can be pressed from now)
    //   refused SCENE FRAMES  with `watch`: the scene's file changed and does not load
    // FRAMES counts the frames the game has run so far.
    std::filesystem::path status_file;
    // When set, the game runs on the fixed clock (a frame is 1/45 s of game time, as the hint
    // player replays it) and the level played last is recorded here, from its last start to its
    // end or the quit.
    WindowRecording* recording = nullptr;
    // Above 0, the game runs on the fixed clock with frames this long, whatever the machine's
    // pace: a slow machine plays slower, not coarser (a hint replays as it does headless).
    double fixed_frame_seconds = 0;
    // The running scene is loaded again when its file, or a part it includes, changes on disk
    // (app/scene_watch.hpp); a file that does not load is told on the error stream once.
    bool watch = false;
};

// Plays in a window until it is closed. Nothing when no display can be opened (nothing was
// done; `reason` says why); otherwise the exit code: 0, or 1 when the scene cannot be loaded.
// At quit it prints the outcome line of the scene that was playing.
std::optional<int> RunWindow(const WindowOptions& options, std::ostream& out, std::ostream& err,
                             std::string* reason);

}  // namespace app
