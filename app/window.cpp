#include "app/window.hpp"

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <thread>

#include "app/window_game.hpp"

namespace app {
namespace {

constexpr double kFrameSeconds = 1.0 / 45.0;

}  // namespace

std::optional<int> RunWindow(const WindowOptions& options, std::ostream& out, std::ostream& err,
                             std::string* reason) {
    // With no display named and no driver asked for, there is nothing to open a window on (and
    // SDL's search for one would only print noise).
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!(x11 && *x11) && !(wayland && *wayland) && !(asked && *asked)) {
        if (reason) *reason = "DISPLAY is not set";
        return std::nullopt;
    }
    int exit_code = 0;
    std::unique_ptr<WindowGame> game = WindowGame::Open(options, {}, err, reason, &exit_code);
    if (!game) {
        if (exit_code != 0) return exit_code;
        return std::nullopt;
    }
    using SteadyClock = std::chrono::steady_clock;
    auto next_frame = SteadyClock::now();
    while (game->Frame()) {
        next_frame +=
            std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(kFrameSeconds));
        const auto now = SteadyClock::now();
        if (next_frame < now - std::chrono::milliseconds(100)) next_frame = now;  // fell behind: do not race
        std::this_thread::sleep_until(next_frame);
    }
    return game->Finish(out, err);
}

}  // namespace app
