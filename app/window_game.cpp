/*
 * Runs the game in one SDL window, a frame per call, for both the desktop loop and the web page.
 * Open builds SDL, the engine, the first scene and the painters in that order; Frame is then
 * called until it returns false, and Finish has the game save and reports the result. In each
 * Frame the SDL events come first: they set the pause flags and queue touches, which the engine
 * takes in its own input step. Then either the engine runs a frame or the still world is drawn
 * under a banner, and after the picture is presented the status file is brought up to date.
 */
#include "app/window_game.hpp"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <ostream>
#include <vector>

#include "app/content.hpp"
#include "app/demo.hpp"
#include "app/outcome.hpp"
#include "app/scene_watch.hpp"
#include "engine/audio/sdl/sdl_audio.hpp"
#include "engine/camera/camera.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/input/touch_input.hpp"
#include "engine/render/sdl/module.hpp"
#include "engine/render/sdl/picture.hpp"
#include "engine/render/sdl/scene_renderer.hpp"
#include "engine/render/sdl/text.hpp"
#include "engine/render/sdl/viewport.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "engine/ui/touches.hpp"
#include "game/ball/roll_the_ball.hpp"

namespace app {
namespace {

// Touches from the window, handed to the touch module in the frame's input step, so that game
// code sees a press in the frame it lands in, as it does for scripted touches.
class WindowTouches : public engine::EngineModule {
  public:
    explicit WindowTouches(engine::Engine& engine) : engine_(&engine) {}
    // Only stores the touch. Several can gather between two frames, and they are delivered in the
    // order they came.
    void Add(engine::TouchPhase phase, engine::Vec2 screen_point) {
        queue_.push_back({0, phase, screen_point});
    }
    // Counts a touch when it is delivered, not when it is queued, so StatusFile reports a press
    // only once a frame has taken it. A quick click can put its Down and its Up into the same
    // frame.
    void DeliverInput() override {
        engine::TouchInput& touch = engine::TouchInput::Of(*engine_);
        for (const engine::Touch& t : queue_) {
            touch.Deliver(t, false);
            if (t.phase == engine::TouchPhase::Down) ++downs;
            if (t.phase == engine::TouchPhase::Up) ++ups;
        }
        // Without this the same touches would be delivered again in the next frame.
        queue_.clear();
    }

    // Both counts only grow; StatusFile keeps its own counts and writes a line for each step it is
    // behind.
    std::int64_t downs = 0;  // touches delivered so far
    std::int64_t ups = 0;

  private:
    // Not owned: the engine owns this module through AddModule.
    engine::Engine* engine_;
    std::vector<engine::Touch> queue_;
};

// Owns the window and its renderer. The null checks let Open return early at any stage, and the
// renderer goes before its window, with SDL itself last.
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
    // Compares the joint state before and after the change, so the game is told only when that
    // state flips. Esc then minimise gives one pause; restoring the window changes nothing while
    // by_key_ still holds, and the next Esc gives the one resume.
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
    // An empty path leaves file_ closed and nothing subscribed, and Presented then returns at
    // once. An existing file is emptied first, so its lines belong to this run.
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

    // The watched scene's new file was refused: told with the next picture.
    void Refused(const std::string& scene) { refused_.push_back(scene); }

    // After a frame has run (or the paused picture been drawn) and the picture is presented.
    void Presented(std::int64_t frames, bool paused, bool ran, int w, int h, const WindowTouches& touches) {
        if (!file_.is_open()) return;
        // The stored size starts at 0x0, so the first picture always differs and gets its line;
        // after that only a resize does.
        if (w != width_ || h != height_) Line(fmt::format("drawn {} {}x{}", frames, w, h));
        width_ = w;
        height_ = h;
        for (const std::string& name : loaded_) Line(fmt::format("loaded {} {}", name, frames));
        // A newly loaded scene may end again. This has to come before the LevelEnded check below,
        // or the end of the new run would be taken as already told.
        if (!loaded_.empty()) ended_ = end_screen_ = false;
        loaded_.clear();
        for (const std::string& name : refused_) Line(fmt::format("refused {} {}", name, frames));
        refused_.clear();
        // LevelEnded can stay true for many frames; ended_ keeps it to one line for each loaded
        // scene.
        if (!ended_ && LevelEnded()) {
            const LevelOutcome outcome = CurrentOutcome();
            Line(fmt::format("ended {} {} {}", outcome.state, outcome.stars, frames));
            ended_ = true;
        }
        // Needs ended_, which may have been set just above, so both lines can come from one call,
        // always with "ended" first.
        if (ended_ && !end_screen_ && EndScreenShown()) {
            Line(fmt::format("endscreen {}", frames));
            end_screen_ = true;
        }
        // Catches up with the delivered counts. A down, up and down within one frame are written
        // as two "down" lines and then one "up", all with the same frame number.
        for (; downs_ < touches.downs; ++downs_) Line(fmt::format("down {}", frames));
        for (; ups_ < touches.ups; ++ups_) Line(fmt::format("up {}", frames));
        if (paused && !paused_) Line(fmt::format("paused {}", frames));
        if (!paused && paused_ && ran) Line(fmt::format("playing {}", frames));
        // paused_ is the state last told. If the pause is over but no frame has run yet, it stays
        // true, so the "playing" line waits for a frame that really ran.
        if (paused || ran) paused_ = paused;
    }

  private:
    void OnSceneLoaded(const std::string& name) { loaded_.push_back(name); }
    // std::endl flushes each line, so a program following the file sees it at once and not when
    // the buffer fills.
    void Line(const std::string& line) { file_ << line << std::endl; }

    // Refers to the engine's scene manager, so this object must go before the engine does.
    engine::SceneManager& scenes_;
    std::ofstream file_;
    // Names gathered while a frame runs and held until its picture has been presented.
    std::vector<std::string> loaded_;
    std::vector<std::string> refused_;
    std::int64_t downs_ = 0, ups_ = 0;
    int width_ = 0, height_ = 0;
    bool paused_ = false;
    bool ended_ = false;       // the running level's end has been told
    bool end_screen_ = false;  // and its end screen
};

// A window point (SDL's window coordinates) on the camera's screen; nothing off the picture.
std::optional<engine::Vec2> ToScreen(SDL_Window* window, SDL_Renderer* renderer, engine::Vec2 window_point,
                                     bool clamp) {
    // Scales window points to renderer pixels before the mapping. With a 450x800 window and a
    // 900x1600 output, the point (100, 200) becomes (200, 400). The std::max calls below keep a
    // zero window size from dividing.
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    // On a high-density screen the renderer has more pixels than the window has points.
    const engine::Vec2 point =
        window_point * engine::Vec2(static_cast<float>(ow) / static_cast<float>(std::max(ww, 1)),
                                    static_cast<float>(oh) / static_cast<float>(std::max(wh, 1)));
    // A press passes clamp as false, so one beside the picture can be turned down; moves and
    // releases pass true, so a drag can go on past the edge.
    return engine::sdl::OutputToScreen(point, ow, oh, clamp);
}

// Dims the picture and writes two lines of text on it. Sizes follow the height of r so the banner
// keeps its proportions: at 800 pixels, line is about 57, the title is centred at y 360 and the
// hint about 63 pixels lower.
void DrawPausedBanner(SDL_Renderer* renderer, engine::sdl::TextPainter& text, const engine::sdl::PixelRect& r,
                      const std::string& hint) {
    // Blending has to be on for the alpha of 150 to count; otherwise the rectangle would cover the
    // picture completely.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 5, 8, 14, 150);
    const SDL_Rect all{r.x, r.y, r.w, r.h};
    SDL_RenderFillRect(renderer, &all);
    const float line = static_cast<float>(r.h) / 14.0f;
    const engine::Vec2 centre(static_cast<float>(r.x) + static_cast<float>(r.w) * 0.5f,
                              static_cast<float>(r.y) + static_cast<float>(r.h) * 0.45f);
    text.Draw({{"Paused", {0.93f, 0.95f, 1.0f, 1}}}, centre, line, engine::ui::TextAlignment::Center, true);
    text.Draw({{hint, {0.62f, 0.68f, 0.80f, 1}}}, centre + engine::Vec2(0, line * 1.1f), line * 0.4f,
              engine::ui::TextAlignment::Center, false);
}

// Any value above 0 gives each frame that much game time whatever the real pace; 0 or less follows
// real time.
std::unique_ptr<engine::Clock> FrameClock(double fixed_seconds) {
    if (fixed_seconds > 0) return std::make_unique<engine::FixedClock>(fixed_seconds);
    return std::make_unique<engine::RealClock>();
}

}  // namespace

// Declared in the order they must go: the engine and the painters before the renderer they
// draw with.
struct WindowGame::State {
    WindowOptions options;
    Behaviour behaviour;
    // Members are destroyed in reverse order, so standing before the engine and the painters keeps
    // the renderer alive until they are gone. An early return from Open relies on this, since
    // ~WindowGame does not run there.
    SdlSession sdl;
    std::unique_ptr<engine::Engine> engine;
    // Owned by the engine, so it is valid only as long as the engine is.
    WindowTouches* touches = nullptr;
    std::unique_ptr<engine::sdl::SceneRenderer> picture;
    std::unique_ptr<engine::sdl::TextPainter> banner_text;
    std::unique_ptr<StatusFile> status;
    // Null unless options.watch is set.
    std::unique_ptr<SceneWatch> watch;
    std::ostream* err = nullptr;  // where the watch tells of a file that does not load
    PauseState pause;
    // True only after a left press that landed on the picture. Motion and release are ignored
    // without it, so a press on the letterbox bars starts no touch.
    bool mouse_down = false;
    // Frames the engine has run; pictures drawn during a pause do not count.
    std::int64_t frames = 0;
    double work_seconds = 0;
    // Recording: each level start begins again; frames after the level's end are not kept.
    bool scene_loaded = true;
    void OnSceneLoaded(const std::string&) { scene_loaded = true; }
    void RecordFrame();

    bool HandleEvents();
    void Touch(engine::TouchPhase phase, engine::Vec2 window_point, bool clamp) {
        if (auto p = ToScreen(sdl.window, sdl.renderer, window_point, clamp)) touches->Add(phase, *p);
    }
};

// Gives null on failure, with the cause in reason. exit_code is set to 1 only when the content or
// the scene fails to load; RunWindow uses that to tell a broken game from a missing display. Both
// pointers may be null.
std::unique_ptr<WindowGame> WindowGame::Open(const WindowOptions& options, const Behaviour& behaviour,
                                             std::ostream& err, std::string* reason, int* exit_code) {
    auto s = std::make_unique<State>();
    s->options = options;
    s->behaviour = behaviour;
    // SDL turns SIGINT and SIGTERM into a quit event: the same road out as closing the window.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (reason) *reason = SDL_GetError();
        return nullptr;
    }
    // The driver name can be null, and a std::string must not be built from null.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // These drivers would open a window nobody can see, so they are treated like having no
    // display.
    if (driver == "dummy" || driver == "offscreen") {
        if (reason) *reason = "the video driver \"" + driver + "\" shows nothing";
        return nullptr;
    }
    s->sdl.window =
        SDL_CreateWindow("Lodestone", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                         options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!s->sdl.window) {
        if (reason) *reason = SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(s->sdl.window, 90, 160);
    s->sdl.renderer = SDL_CreateRenderer(s->sdl.window, -1, SDL_RENDERER_ACCELERATED);
    // Falls back to software drawing when no accelerated renderer can be made.
    if (!s->sdl.renderer) s->sdl.renderer = SDL_CreateRenderer(s->sdl.window, -1, SDL_RENDERER_SOFTWARE);
    if (!s->sdl.renderer) {
        if (reason) *reason = SDL_GetError();
        return nullptr;
    }

    // A recording runs on the fixed clock, a frame of game time each, as the hint player replays it.
    if (options.recording && s->behaviour.fixed_frame_seconds <= 0)
        s->behaviour.fixed_frame_seconds = 1.0 / 45.0;
    s->engine = std::make_unique<engine::Engine>(FrameClock(s->behaviour.fixed_frame_seconds));
    engine::Engine& engine = *s->engine;
    // The sound card before the first scene, so that its first sounds are heard.
    engine::audio::sdl::OpenSoundCard(engine);
    // The window is the game's screen: a camera fitted to the screen takes its shape when the
    // scene loads (and again at each later load, after a resize).
    int ow = 1, oh = 1;
    SDL_GetRendererOutputSize(s->sdl.renderer, &ow, &oh);
    engine::Screen::SetSize(engine, {static_cast<float>(ow), static_cast<float>(oh)});
    std::string error;
    const std::string scene = options.scene.empty() ? StartScene(options.content_dir) : options.scene;
    // The content must be prepared before a scene can load. If that fails, the load is not tried,
    // and error keeps the first cause.
    if (!PrepareContent(engine, options.content_dir, &error) ||
        !engine::SceneManager::Of(engine).LoadSceneNow(scene, &error)) {
        err << "lodestone: " << error << "\n";
        if (exit_code) *exit_code = 1;
        if (reason) *reason = error;
        return nullptr;
    }
    engine::ui::WidgetTouches::Of(engine);
    // The engine takes ownership; the State keeps a plain pointer so event handling can queue
    // touches.
    s->touches = &engine.AddModule(std::make_unique<WindowTouches>(engine));
    s->picture = std::make_unique<engine::sdl::SceneRenderer>(s->sdl.renderer);
    s->banner_text =
        std::make_unique<engine::sdl::TextPainter>(s->sdl.renderer, engine::sdl::kDefaultFontPath);
    s->status = std::make_unique<StatusFile>(options.status_file, engine::SceneManager::Of(engine));
    if (options.watch) s->watch = std::make_unique<SceneWatch>();
    s->err = &err;
    // Binds the address of the State itself. Moving the unique_ptr into WindowGame does not move
    // the object, so the address stays good, and the destructor unsubscribes with the same one.
    engine::SceneManager::Of(engine).SceneLoaded.Add(engine::Bind(s.get(), &State::OnSceneLoaded));
    // The first scene loaded before the subscription above, so scene_loaded starts out true and
    // this call begins the recording for it.
    s->RecordFrame();
    return std::unique_ptr<WindowGame>(new WindowGame(std::move(s)));
}

WindowGame::WindowGame(std::unique_ptr<State> state) : s_(std::move(state)) {}

// Unsubscribes while the engine still exists, then drops the status file, which unsubscribes from
// the same scene manager, before the engine. The window and renderer go last, with the State.
WindowGame::~WindowGame() {
    if (!s_) return;
    // The painters and the engine go before the renderer they draw with.
    if (s_->engine)
        engine::SceneManager::Of(*s_->engine)
            .SceneLoaded.Remove(engine::Bind(s_.get(), &State::OnSceneLoaded));
    s_->status.reset();
    s_->banner_text.reset();
    s_->picture.reset();
    s_->engine.reset();
}

// False when the window was closed.
bool WindowGame::State::HandleEvents() {
    SDL_Event e;
    // Drains the whole queue each frame, so several presses or pause changes can take effect
    // before the next picture. A quit returns at once and leaves the rest unread.
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                return false;
            case SDL_WINDOWEVENT: {
                const auto ev = e.window.event;
                // The web page turns focus handling off and reports its visibility through
                // SetInBackground instead.
                const bool focus = behaviour.pause_on_focus_loss;
                if (ev == SDL_WINDOWEVENT_MINIMIZED || ev == SDL_WINDOWEVENT_HIDDEN ||
                    (focus && ev == SDL_WINDOWEVENT_FOCUS_LOST))
                    pause.SetByWindow(true);
                if (ev == SDL_WINDOWEVENT_RESTORED || ev == SDL_WINDOWEVENT_SHOWN ||
                    (focus && ev == SDL_WINDOWEVENT_FOCUS_GAINED))
                    pause.SetByWindow(false);
                break;
            }
            case SDL_KEYDOWN:
                // A held key repeats, which would switch the pause or the overlay back and forth.
                if (e.key.repeat) break;
                // Toggles against the joint state. When only the window holds the pause, Esc sets
                // by_key_ to false, which it already is, and the game stays paused.
                if (e.key.keysym.sym == SDLK_ESCAPE) pause.SetByKey(!pause.Paused());
                if (e.key.keysym.sym == SDLK_r && !pause.Paused())
                    engine::SceneManager::Of(*engine).LoadScene(
                        engine::SceneManager::Of(*engine).ActiveSceneName());
                if (e.key.keysym.sym == SDLK_F1) picture->overlay = !picture->overlay;
                break;
            case SDL_MOUSEBUTTONDOWN:
                // SDL also sends mouse events made from touches. They are skipped here because the
                // finger events below already handle them, and one tap would otherwise count
                // twice.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                // Calls ToScreen directly and not through Touch, because mouse_down may be set
                // only if the point hit the picture.
                if (auto p =
                        ToScreen(sdl.window, sdl.renderer,
                                 engine::Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                                 false)) {
                    mouse_down = true;
                    touches->Add(engine::TouchPhase::Down, *p);
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !mouse_down) break;
                Touch(engine::TouchPhase::Move,
                      engine::Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), true);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouse_down)
                    break;
                mouse_down = false;
                // Clamped, so letting go outside the picture still ends the touch.
                Touch(engine::TouchPhase::Up,
                      engine::Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), true);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Finger positions come as fractions of the window, so they are scaled to window
                // points first: (0.5, 0.25) in a 450x800 window is (225, 200).
                int ww = 1, wh = 1;
                SDL_GetWindowSize(sdl.window, &ww, &wh);
                const engine::Vec2 at(e.tfinger.x * static_cast<float>(ww),
                                      e.tfinger.y * static_cast<float>(wh));
                const auto phase = e.type == SDL_FINGERDOWN ? engine::TouchPhase::Down
                                   : e.type == SDL_FINGERUP ? engine::TouchPhase::Up
                                                            : engine::TouchPhase::Move;
                Touch(phase, at, phase != engine::TouchPhase::Down);
                break;
            }
            default:
                break;
        }
    }
    return true;
}

// Called once from Open and then after each engine frame. A load during the frame throws away what
// was recorded, starts again and returns, so the loading frame itself is not recorded. The scene
// name stays empty when RollTheBall::_CI is not set, and nothing is kept for such a scene.
void WindowGame::State::RecordFrame() {
    WindowRecording* r = options.recording;
    if (!r) return;
    if (scene_loaded) {
        scene_loaded = false;
        r->scene =
            game::RollTheBall::_CI ? engine::SceneManager::Of(*engine).ActiveSceneName() : std::string();
        r->recorder.Begin();
        r->run = {};
        return;
    }
    // The outcome is blank just after a reset, so its state counts only once a frame is recorded.
    // If a level is won in frame 300, that frame is kept with its outcome, and frame 301 returns
    // here.
    if (r->scene.empty() || (r->recorder.Frames() > 0 && r->run.outcome.state != "running")) return;
    r->recorder.AfterFrame();
    r->run.outcome = CurrentOutcome();
    r->run.line = OutcomeLine(r->scene, r->recorder.Frames());
}

// False means stop: the window was closed, the engine asked to quit, or the frame limit was
// reached. In the first two cases nothing more is run or drawn.
bool WindowGame::Frame() {
    State& s = *s_;
    if (!s.HandleEvents() || s.engine->QuitRequested()) return false;
    int ow = 1, oh = 1;
    SDL_GetRendererOutputSize(s.sdl.renderer, &ow, &oh);
    engine::Screen::SetSize(*s.engine, {static_cast<float>(ow), static_cast<float>(oh)});
    // Read after the events, so a pause or resume takes effect in this same call.
    const bool ran = !s.pause.Paused();
    if (ran && s.watch) {
        std::string error;
        if (s.watch->Poll(*s.engine, SceneWatch::Clock::now(), &error) == SceneWatch::Seen::Refused) {
            *s.err << "lodestone: " << error << std::endl;
            s.status->Refused(s.watch->Scene());
        }
    }
    if (ran) {
        const auto start = std::chrono::steady_clock::now();
        engine::sdl::RenderModule& render = engine::sdl::RenderModule::Of(*s.engine);
        // The target is set only around the engine's frame, so the render module draws this frame
        // into the picture and holds no pointer to it afterwards.
        render.SetTarget(s.picture.get(), ow, oh);
        s.engine->Frame();
        render.SetTarget(nullptr, 0, 0);
        ++s.frames;
        s.RecordFrame();
        // Measured before SDL_RenderPresent, so waiting for the screen does not count as work.
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        s.work_seconds += seconds;
        s.picture->frame_ms = static_cast<float>(seconds * 1000.0);
    } else {
        // The world stands still; show it under the banner.
        s.picture->Draw(*s.engine, ow, oh);
        DrawPausedBanner(s.sdl.renderer, *s.banner_text, s.picture->Picture(), s.behaviour.resume_hint);
        s.banner_text->EndFrame();
        // No time passes for the game while it is away: the first frame back is a short one.
        if (s.behaviour.fixed_frame_seconds <= 0) s.engine->SetClock(std::make_unique<engine::RealClock>());
    }
    SDL_RenderPresent(s.sdl.renderer);
    // Must follow the present, since the status lines promise that what they tell is already on
    // the screen.
    s.status->Presented(s.frames, s.pause.Paused(), ran, ow, oh, *s.touches);
    // A limit of 0 means none. Paused pictures do not raise frames, so a pause never uses up the
    // limit.
    return !(s.options.frames > 0 && s.frames >= s.options.frames);
}

// Meant for after the last Frame, while the engine and scene still exist. Returns 1 only when a
// screenshot was asked for and could not be written.
int WindowGame::Finish(std::ostream& out, std::ostream& err) {
    State& s = *s_;
    // The game saves here, with the world still standing.
    s.engine->NotifyAppQuit();
    out << OutcomeLine(engine::SceneManager::Of(*s.engine).ActiveSceneName(), s.frames) << std::endl;
    // With no frame run there is no average to report.
    if (s.frames > 0) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(s.sdl.renderer, &info);
        err << fmt::format("lodestone: {} frames, {:.2f} ms of work per frame on average ({} renderer)\n",
                           s.frames, WorkMilliseconds(), info.name ? info.name : "unknown");
    }
    std::string error;
    // The screenshot takes the size from the options, not the window's present size.
    if (!s.options.screenshot.empty() &&
        !engine::sdl::WriteScenePicture(*s.engine, s.options.screenshot, s.options.width, s.options.height,
                                        &error)) {
        err << "lodestone: " << error << "\n";
        return 1;
    }
    return 0;
}

// Shares its flag with the minimise and focus events, so coming back does not lift a pause made
// with Esc.
void WindowGame::SetInBackground(bool away) {
    s_->pause.SetByWindow(away);
}

bool WindowGame::Paused() const {
    return s_->pause.Paused();
}

engine::Engine& WindowGame::Engine() {
    return *s_->engine;
}

// The web page calls this before each frame, so SDL is asked to resize only when the size differs.
void WindowGame::SetSize(int width, int height) {
    int w = 0, h = 0;
    SDL_GetWindowSize(s_->sdl.window, &w, &h);
    if (w != width || h != height) SDL_SetWindowSize(s_->sdl.window, width, height);
}

std::int64_t WindowGame::Frames() const {
    return s_->frames;
}

// 0.9 seconds of work over 300 frames gives 3 ms; before the first frame the answer is 0.
double WindowGame::WorkMilliseconds() const {
    return s_->frames > 0 ? s_->work_seconds * 1000.0 / static_cast<double>(s_->frames) : 0.0;
}

std::string WindowGame::RendererName() const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(s_->sdl.renderer, &info) != 0 || !info.name) return "unknown";
    return info.name;
}

// Goes from the world to the camera's screen, to output pixels, to window points. Without a main
// camera the point is taken as already being on a screen of the output's size. With a 450x800
// screen, and a picture that size at the origin, screen point (225, 600) lands at (225, 200).
engine::Vec2 WindowGame::WorldToWindow(engine::Vec2 world) const {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(s_->sdl.window, &ww, &wh);
    SDL_GetRendererOutputSize(s_->sdl.renderer, &ow, &oh);
    const engine::Camera* camera = engine::Camera::Main();
    const engine::Vec2 screen = camera ? camera->WorldToScreen(world) : world;
    const engine::Vec2 size =
        camera ? camera->ScreenSize : engine::Vec2(static_cast<float>(ow), static_cast<float>(oh));
    // The way back of OutputToScreen: the camera's screen counts up from the bottom.
    const engine::sdl::PixelRect picture = engine::sdl::CameraPicture(ow, oh);
    const engine::Vec2 output(
        static_cast<float>(picture.x) + screen.x / size.x * static_cast<float>(picture.w),
        static_cast<float>(picture.y) + (1.0f - screen.y / size.y) * static_cast<float>(picture.h));
    // Undoes the high-density scaling of ToScreen, so the result is in the same units as mouse
    // positions.
    return output * engine::Vec2(static_cast<float>(ww) / static_cast<float>(std::max(ow, 1)),
                                 static_cast<float>(wh) / static_cast<float>(std::max(oh, 1)));
}

}  // namespace app
