#include "app/window.hpp"

#include <SDL.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <thread>
#include <vector>

#include "app/content.hpp"
#include "app/demo.hpp"
#include "app/outcome.hpp"
#include "engine/audio/sdl/sdl_audio.hpp"
#include "engine/camera/camera.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/touch_input.hpp"
#include "engine/render/sdl/module.hpp"
#include "engine/render/sdl/picture.hpp"
#include "engine/render/sdl/scene_renderer.hpp"
#include "engine/render/sdl/text.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "engine/ui/touches.hpp"
#include "game/ball/roll_the_ball.hpp"

namespace app {
namespace {

constexpr double kFrameSeconds = 1.0 / 45.0;

// Touches from the window, handed to the touch module in the frame's input step, so that game
// code sees a press in the frame it lands in, as it does for scripted touches.
class WindowTouches : public engine::EngineModule {
  public:
    explicit WindowTouches(engine::Engine& engine) : engine_(&engine) {}
    void Add(engine::TouchPhase phase, engine::Vec2 screen_point) {
        queue_.push_back({0, phase, screen_point});
    }
    void DeliverInput() override {
        engine::TouchInput& touch = engine::TouchInput::Of(*engine_);
        for (const engine::Touch& t : queue_) {
            touch.Deliver(t, false);
            if (t.phase == engine::TouchPhase::Down) ++downs;
            if (t.phase == engine::TouchPhase::Up) ++ups;
        }
        queue_.clear();
    }

    std::int64_t downs = 0;  // touches delivered so far
    std::int64_t ups = 0;

  private:
    engine::Engine* engine_;
    std::vector<engine::Touch> queue_;
};

struct SdlSession {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    ~SdlSession() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// Both "pause" sources: the player's Esc and the window going out of sight; the game hears one
// pause when the first comes and one resume when the last goes.
class PauseState {
  public:
    bool Paused() const { return by_key_ || by_window_; }
    void SetByKey(bool on) { Change(by_key_, on); }
    void SetByWindow(bool on) { Change(by_window_, on); }

  private:
    void Change(bool& which, bool on) {
        const bool before = Paused();
        which = on;
        if (Paused() != before) engine::Engine::Current().NotifyAppPause(Paused());
    }
    bool by_key_ = false;
    bool by_window_ = false;
};

// The lines of WindowOptions::status_file, each written when what it tells is on the screen.
class StatusFile {
  public:
    StatusFile(const std::filesystem::path& path, engine::SceneManager& scenes) : scenes_(scenes) {
        if (path.empty()) return;
        file_.open(path, std::ios::out | std::ios::trunc);
        scenes_.SceneLoaded.Add(engine::Bind(this, &StatusFile::OnSceneLoaded));
    }
    ~StatusFile() {
        if (file_.is_open()) scenes_.SceneLoaded.Remove(engine::Bind(this, &StatusFile::OnSceneLoaded));
    }
    StatusFile(const StatusFile&) = delete;
    StatusFile& operator=(const StatusFile&) = delete;

    // After a frame has run (or the paused picture been drawn) and the picture is presented.
    void Presented(std::int64_t frames, bool paused, bool ran, int w, int h, const WindowTouches& touches) {
        if (!file_.is_open()) return;
        if (w != width_ || h != height_) Line(fmt::format("drawn {} {}x{}", frames, w, h));
        width_ = w;
        height_ = h;
        for (const std::string& name : loaded_) Line(fmt::format("loaded {} {}", name, frames));
        if (!loaded_.empty()) ended_ = false;
        loaded_.clear();
        if (!ended_ && LevelEnded()) {
            const LevelOutcome outcome = CurrentOutcome();
            Line(fmt::format("ended {} {} {}", outcome.state, outcome.stars, frames));
            ended_ = true;
        }
        for (; downs_ < touches.downs; ++downs_) Line(fmt::format("down {}", frames));
        for (; ups_ < touches.ups; ++ups_) Line(fmt::format("up {}", frames));
        if (paused && !paused_) Line(fmt::format("paused {}", frames));
        if (!paused && paused_ && ran) Line(fmt::format("playing {}", frames));
        if (paused || ran) paused_ = paused;
    }

  private:
    void OnSceneLoaded(const std::string& name) { loaded_.push_back(name); }
    void Line(const std::string& line) { file_ << line << std::endl; }

    engine::SceneManager& scenes_;
    std::ofstream file_;
    std::vector<std::string> loaded_;
    std::int64_t downs_ = 0, ups_ = 0;
    int width_ = 0, height_ = 0;
    bool paused_ = false;
    bool ended_ = false;  // the running level's end has been told
};

// A window point (SDL's window coordinates) on the camera's screen; nothing off the picture.
std::optional<engine::Vec2> ToScreen(SDL_Window* window, SDL_Renderer* renderer, engine::Vec2 window_point,
                                     bool clamp) {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    // On a high-density screen the renderer has more pixels than the window has points.
    const engine::Vec2 point =
        window_point * engine::Vec2(static_cast<float>(ow) / static_cast<float>(std::max(ww, 1)),
                                    static_cast<float>(oh) / static_cast<float>(std::max(wh, 1)));
    return engine::sdl::OutputToScreen(point, ow, oh, clamp);
}

void DrawPausedBanner(SDL_Renderer* renderer, engine::sdl::TextPainter& text,
                      const engine::sdl::PixelRect& r) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 5, 8, 14, 150);
    const SDL_Rect all{r.x, r.y, r.w, r.h};
    SDL_RenderFillRect(renderer, &all);
    const float line = static_cast<float>(r.h) / 14.0f;
    const engine::Vec2 centre(static_cast<float>(r.x) + static_cast<float>(r.w) * 0.5f,
                              static_cast<float>(r.y) + static_cast<float>(r.h) * 0.45f);
    text.Draw({{"Paused", {0.93f, 0.95f, 1.0f, 1}}}, centre, line, engine::ui::TextAlignment::Center, true);
    text.Draw({{"Esc to play on", {0.62f, 0.68f, 0.80f, 1}}}, centre + engine::Vec2(0, line * 1.1f),
              line * 0.4f, engine::ui::TextAlignment::Center, false);
}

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
    // SDL turns SIGINT and SIGTERM into a quit event: the same road out as closing the window.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (reason) *reason = SDL_GetError();
        SDL_Quit();
        return std::nullopt;
    }
    SdlSession sdl;
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "dummy" || driver == "offscreen") {
        if (reason) *reason = "the video driver \"" + driver + "\" shows nothing";
        return std::nullopt;
    }
    sdl.window = SDL_CreateWindow("Lodestone", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                  options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!sdl.window) {
        if (reason) *reason = SDL_GetError();
        return std::nullopt;
    }
    SDL_SetWindowMinimumSize(sdl.window, 90, 160);
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_ACCELERATED);
    if (!sdl.renderer) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl.renderer) {
        if (reason) *reason = SDL_GetError();
        return std::nullopt;
    }

    const auto make_clock = [&]() -> std::unique_ptr<engine::Clock> {
        if (options.recording) return std::make_unique<engine::FixedClock>(kFrameSeconds);
        return std::make_unique<engine::RealClock>();
    };
    engine::Engine engine(make_clock());
    // The sound card before the first scene, so that its first sounds are heard.
    engine::audio::sdl::OpenSoundCard(engine);
    // The window is the game's screen: a camera fitted to the screen takes its shape when the
    // scene loads (and again at each later load, after a resize).
    int ow = 1, oh = 1;
    SDL_GetRendererOutputSize(sdl.renderer, &ow, &oh);
    engine::Screen::SetSize(engine, {static_cast<float>(ow), static_cast<float>(oh)});
    std::string error;
    const std::string scene = options.scene.empty() ? StartScene(options.content_dir) : options.scene;
    if (!PrepareContent(engine, options.content_dir, &error) ||
        !engine::SceneManager::Of(engine).LoadSceneNow(scene, &error)) {
        err << "lodestone: " << error << "\n";
        return 1;
    }
    engine::ui::WidgetTouches::Of(engine);
    auto& touches = engine.AddModule(std::make_unique<WindowTouches>(engine));
    engine::sdl::RenderModule& render = engine::sdl::RenderModule::Of(engine);
    engine::sdl::SceneRenderer picture(sdl.renderer);
    engine::sdl::TextPainter banner_text(sdl.renderer, engine::sdl::kDefaultFontPath);

    StatusFile status(options.status_file, engine::SceneManager::Of(engine));
    // Recording: each level start begins again; frames after the level's end are not kept.
    struct SceneLoads {
        bool loaded = true;
        void On(const std::string&) { loaded = true; }
    } loads;
    engine::SceneManager::Of(engine).SceneLoaded.Add(engine::Bind(&loads, &SceneLoads::On));
    const auto record_frame = [&] {
        WindowRecording* r = options.recording;
        if (!r) return;
        if (loads.loaded) {
            loads.loaded = false;
            r->scene =
                game::RollTheBall::_CI ? engine::SceneManager::Of(engine).ActiveSceneName() : std::string();
            r->recorder.Begin();
            r->run = {};
            return;
        }
        if (r->scene.empty() || (r->recorder.Frames() > 0 && r->run.outcome.state != "running")) return;
        r->recorder.AfterFrame();
        r->run.outcome = CurrentOutcome();
        r->run.line = OutcomeLine(r->scene, r->recorder.Frames());
    };
    record_frame();
    PauseState pause;
    bool running = true;
    bool mouse_down = false;
    std::int64_t frames = 0;
    double work_seconds = 0;
    using SteadyClock = std::chrono::steady_clock;
    auto next_frame = SteadyClock::now();
    while (running) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    running = false;
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                        e.window.event == SDL_WINDOWEVENT_HIDDEN ||
                        e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                        pause.SetByWindow(true);
                    if (e.window.event == SDL_WINDOWEVENT_RESTORED ||
                        e.window.event == SDL_WINDOWEVENT_SHOWN ||
                        e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                        pause.SetByWindow(false);
                    break;
                case SDL_KEYDOWN:
                    if (e.key.repeat) break;
                    if (e.key.keysym.sym == SDLK_ESCAPE) pause.SetByKey(!pause.Paused());
                    if (e.key.keysym.sym == SDLK_r && !pause.Paused())
                        engine::SceneManager::Of(engine).LoadScene(
                            engine::SceneManager::Of(engine).ActiveSceneName());
                    if (e.key.keysym.sym == SDLK_F1) picture.overlay = !picture.overlay;
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                    if (auto p = ToScreen(
                            sdl.window, sdl.renderer,
                            engine::Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                            false)) {
                        mouse_down = true;
                        touches.Add(engine::TouchPhase::Down, *p);
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which == SDL_TOUCH_MOUSEID || !mouse_down) break;
                    if (auto p = ToScreen(
                            sdl.window, sdl.renderer,
                            engine::Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
                            true))
                        touches.Add(engine::TouchPhase::Move, *p);
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                        !mouse_down)
                        break;
                    mouse_down = false;
                    if (auto p = ToScreen(
                            sdl.window, sdl.renderer,
                            engine::Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                            true))
                        touches.Add(engine::TouchPhase::Up, *p);
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: {
                    int ww = 1, wh = 1;
                    SDL_GetWindowSize(sdl.window, &ww, &wh);
                    const engine::Vec2 at(e.tfinger.x * static_cast<float>(ww),
                                          e.tfinger.y * static_cast<float>(wh));
                    const auto phase = e.type == SDL_FINGERDOWN ? engine::TouchPhase::Down
                                       : e.type == SDL_FINGERUP ? engine::TouchPhase::Up
                                                                : engine::TouchPhase::Move;
                    if (auto p = ToScreen(sdl.window, sdl.renderer, at, phase != engine::TouchPhase::Down))
                        touches.Add(phase, *p);
                    break;
                }
                default:
                    break;
            }
        }
        if (!running || engine.QuitRequested()) break;

        SDL_GetRendererOutputSize(sdl.renderer, &ow, &oh);
        engine::Screen::SetSize(engine, {static_cast<float>(ow), static_cast<float>(oh)});
        const bool ran = !pause.Paused();
        if (ran) {
            const auto start = SteadyClock::now();
            render.SetTarget(&picture, ow, oh);
            engine.Frame();
            render.SetTarget(nullptr, 0, 0);
            ++frames;
            record_frame();
            const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
            work_seconds += seconds;
            picture.frame_ms = static_cast<float>(seconds * 1000.0);
        } else {
            // The world stands still; show it under the banner.
            picture.Draw(engine, ow, oh);
            DrawPausedBanner(sdl.renderer, banner_text, picture.Picture());
            banner_text.EndFrame();
            // No time passes for the game while it is away: the first frame back is a short one.
            engine.SetClock(make_clock());
        }
        SDL_RenderPresent(sdl.renderer);
        status.Presented(frames, pause.Paused(), ran, ow, oh, touches);
        if (options.frames > 0 && frames >= options.frames) break;

        next_frame +=
            std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(kFrameSeconds));
        const auto now = SteadyClock::now();
        if (next_frame < now - std::chrono::milliseconds(100)) next_frame = now;  // fell behind: do not race
        std::this_thread::sleep_until(next_frame);
    }

    engine::SceneManager::Of(engine).SceneLoaded.Remove(engine::Bind(&loads, &SceneLoads::On));
    // The game saves here, with the world still standing.
    engine.NotifyAppQuit();
    out << OutcomeLine(engine::SceneManager::Of(engine).ActiveSceneName(), frames) << std::endl;
    if (frames > 0) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(sdl.renderer, &info);
        err << fmt::format("lodestone: {} frames, {:.2f} ms of work per frame on average ({} renderer)\n",
                           frames, work_seconds * 1000.0 / static_cast<double>(frames),
                           info.name ? info.name : "unknown");
    }
    if (!options.screenshot.empty() &&
        !engine::sdl::WriteScenePicture(engine, options.screenshot, options.width, options.height, &error)) {
        err << "lodestone: " << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace app
