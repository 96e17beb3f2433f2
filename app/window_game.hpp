#pragma once
// One game in a window: the SDL window and renderer, the engine playing the content, and the
// body of one frame (the window's events in, one frame of the game, the picture out). The
// desktop loop (app/window.cpp) and the browser's animation frame (app/web_main.cpp) both run
// that body; neither owns the other's timing.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/window.hpp"
#include "engine/core/math.hpp"

namespace engine {
class Engine;
}

namespace app {

class WindowGame {
  public:
    // How the window plays beyond what WindowOptions say.
    struct Behaviour {
        // Losing the keyboard focus pauses the game (a desktop window); in a page only the page
        // going out of sight does.
        bool pause_on_focus_loss = true;
        // Every frame steps the clock by this many seconds, as the headless runner does, so a
        // frame of the window matches the runner's frame of the same number; 0: real time.
        double fixed_frame_seconds = 0;
        // The banner's second line, under "Paused".
        std::string resume_hint = "Esc to play on";
    };

    // Opens the window and loads the first scene. Nothing when no window can be opened
    // (`reason` says why) or the scene cannot be loaded (`exit_code` is 1, the message on `err`).
    static std::unique_ptr<WindowGame> Open(const WindowOptions& options, const Behaviour& behaviour,
                                            std::ostream& err, std::string* reason, int* exit_code);
    ~WindowGame();
    WindowGame(const WindowGame&) = delete;
    WindowGame& operator=(const WindowGame&) = delete;

    // Takes the window's events, runs a frame (or draws the paused picture) and presents it.
    // False once the window was closed or the frames asked for have run.
    bool Frame();

    // The app quits: the game saves, the outcome line goes to `out`, the work per frame to
    // `err`, and the screenshot asked for is written. The exit code (0, or 1 when the
    // screenshot cannot be written).
    int Finish(std::ostream& out, std::ostream& err);

    // The app goes to the background (the page is hidden) or comes back.
    void SetInBackground(bool away);
    bool Paused() const;

    engine::Engine& Engine();
    // Gives the window this size in points, when it has another (a page fits it to itself).
    void SetSize(int width, int height);
    std::int64_t Frames() const;
    // Milliseconds of work (the frame itself, not the wait for the next) over the frames so far.
    double WorkMilliseconds() const;
    // The name of the renderer that draws the window ("software" when there is no GPU).
    std::string RendererName() const;
    // Where a point of the world is in the window (points from its top-left corner).
    engine::Vec2 WorldToWindow(engine::Vec2 world) const;

  private:
    struct State;
    explicit WindowGame(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
};

}  // namespace app
