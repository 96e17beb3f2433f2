// lodestone in a web page: the game in the page's canvas, one frame for each animation frame of
// the browser (a page may not block in a loop of its own). The page (web/shell.html) mounts the
// save folder from the browser's storage before this starts and keeps it there after each save.
//
// Arguments (the page passes them from its address, ?scene=Lvl1&step):
//   --scene NAME   the scene to start in (default: where play starts)
//   --step         frames run only when the page asks (lodestone_step), each 1/45 s of game
//                  time, as the headless runner's: for tests that play a touch script

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "app/content.hpp"
#include "app/outcome.hpp"
#include "app/window_game.hpp"
#include "engine/audio/sdl/sdl_audio.hpp"
#include "engine/core/engine.hpp"
#include "engine/platform/data_dir.hpp"
#include "engine/platform/files.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "game/register_types.hpp"

namespace {

// Where the page mounts the browser's storage.
constexpr const char* kSaveFolder = "/save";

std::unique_ptr<app::WindowGame> g_game;
std::string g_text;  // what the last call that answers text gave

// The page's own hooks (web/shell.html).
EM_JS(void, PageNotice, (const char* text), { Module.lodestoneNotice(UTF8ToString(text)); });
EM_JS(void, PageKeepFiles, (), { Module.lodestoneKeepFiles(); });
EM_JS(int, PageWidth, (), { return window.innerWidth | 0; });
EM_JS(int, PageHeight, (), { return window.innerHeight | 0; });
EM_JS(void, PageFirstFrame, (), { Module.lodestoneFirstFrame(); });

void OnFileWritten(const std::filesystem::path& path) {
    if (path.string().rfind(kSaveFolder, 0) == 0) PageKeepFiles();
}

// The canvas fills the page: the window takes the page's size whenever that changes.
void FitToPage() {
    g_game->SetSize(std::max(PageWidth(), 90), std::max(PageHeight(), 160));
}

bool RunOneFrame() {
    if (!g_game) return false;
    FitToPage();
    const bool first = g_game->Frames() == 0;
    const bool more = g_game->Frame();
    if (first && g_game->Frames() > 0) PageFirstFrame();
    return more;
}

void AnimationFrame() {
    if (!RunOneFrame()) emscripten_cancel_main_loop();
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (g_game) g_game->SetInBackground(event->hidden != 0);
    return EM_FALSE;
}

}  // namespace

extern "C" {

// Runs `frames` frames now (the --step page); the frames run so far.
EMSCRIPTEN_KEEPALIVE int lodestone_step(int frames) {
    for (int i = 0; i < frames && RunOneFrame(); ++i) {
    }
    return g_game ? static_cast<int>(g_game->Frames()) : -1;
}

EMSCRIPTEN_KEEPALIVE int lodestone_frames() {
    return g_game ? static_cast<int>(g_game->Frames()) : -1;
}

// Whether the game is paused (the page out of sight).
EMSCRIPTEN_KEEPALIVE int lodestone_paused() {
    return g_game && g_game->Paused() ? 1 : 0;
}

// Milliseconds of work per frame over the frames so far.
EMSCRIPTEN_KEEPALIVE double lodestone_work_ms() {
    return g_game ? g_game->WorkMilliseconds() : 0.0;
}

// The outcome line of the level that is playing (app/outcome.hpp).
EMSCRIPTEN_KEEPALIVE const char* lodestone_outcome() {
    if (!g_game) return "";
    g_text = app::OutcomeLine(engine::SceneManager::Of(g_game->Engine()).ActiveSceneName(), g_game->Frames());
    return g_text.c_str();
}

// Where a point of the world is on the page, "x y" in CSS pixels from the canvas's top-left.
EMSCRIPTEN_KEEPALIVE const char* lodestone_world_to_page(float x, float y) {
    if (!g_game) return "";
    const engine::Vec2 p = g_game->WorldToWindow({x, y});
    g_text = std::to_string(p.x) + " " + std::to_string(p.y);
    return g_text.c_str();
}

// The renderer drawing the canvas ("opengles2" on WebGL, "software" without it).
EMSCRIPTEN_KEEPALIVE const char* lodestone_renderer() {
    g_text = g_game ? g_game->RendererName() : "";
    return g_text.c_str();
}

// What the sound card has played: {"device", "rate", "voices", "frames", "loudest"}.
EMSCRIPTEN_KEEPALIVE const char* lodestone_sound() {
    if (!g_game) return "{}";
    const auto r = engine::audio::sdl::Report(g_game->Engine());
    g_text = "{\"device\":\"" + r.device + "\",\"rate\":" + std::to_string(r.rate) +
             ",\"voices\":" + std::to_string(r.voices_started) +
             ",\"frames\":" + std::to_string(r.frames_mixed) + ",\"loudest\":" + std::to_string(r.loudest) +
             "}";
    return g_text.c_str();
}

// The page is being left: the app goes to the background, and the game saves.
EMSCRIPTEN_KEEPALIVE void lodestone_leave() {
    if (g_game) g_game->SetInBackground(true);
}

}  // extern "C"

int main(int argc, char** argv) {
    game::RegisterGameTypes();
    app::WindowOptions options;
    options.content_dir = app::DefaultContentDir();
    bool step = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--scene" && i + 1 < argc) options.scene = argv[++i];
        if (arg == "--step") step = true;
    }
    options.width = std::max(PageWidth(), 90);
    options.height = std::max(PageHeight(), 160);
    engine::SetPersistentDataPath(kSaveFolder);
    engine::SetFileWriteObserver(&OnFileWritten);

    app::WindowGame::Behaviour behaviour;
    behaviour.pause_on_focus_loss = false;
    behaviour.resume_hint = "Come back to the page to play on";
    if (step) behaviour.fixed_frame_seconds = 1.0 / 45.0;
    std::ostringstream err;
    std::string reason;
    int exit_code = 0;
    g_game = app::WindowGame::Open(options, behaviour, err, &reason, &exit_code);
    if (!g_game) {
        PageNotice(("The game cannot start: " + reason).c_str());
        std::cerr << err.str() << "lodestone: " << reason << "\n";
        return 1;
    }
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, &OnVisibility);
    if (step) {
        // The page runs the frames; draw the first picture so there is something to see.
        RunOneFrame();
        return 0;
    }
    emscripten_set_main_loop(&AnimationFrame, 0, 0);
    return 0;
}
