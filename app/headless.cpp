/*
 * Drives an engine frame by frame on a fixed clock, with no window, and turns what happened into
 * text and an exit code. Setup goes in order through content, sound log, scene checks, hint
 * request, scene load, touch script and picture request, and a failure it reports returns 1 before
 * the first frame. The frame loop takes an engine from its caller and calls back after each frame,
 * which is how the runner notices the level's end. The engine outlives the loop, so the outcome,
 * clock, particle totals and picture state are read from it afterwards.
 */
#include "app/headless.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <ostream>

#include "app/content.hpp"
#include "app/outcome.hpp"
#include "app/stop_signals.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/camera/camera.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/touch_input.hpp"
#include "engine/particles/simulation.hpp"
#include "engine/render/sdl/module.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "engine/sceneio/touch_script.hpp"
#include "engine/ui/touches.hpp"
#include "game/hints/class_hint_cp.hpp"

namespace app {

FramesRun RunFramesUntilStopped(engine::Engine& engine, std::int64_t frames,
                                const std::function<void(std::int64_t frame)>& after_frame) {
    FramesRun run;
    const StopSignals signals;
    while (run.frames < frames) {
        engine.Frame();
        ++run.frames;
        // The count goes up first, so the callback sees frames numbered from 1. It also runs for
        // the frame after which a signal or a quit request ends the loop.
        if (after_frame) after_frame(run.frames);
        // The signal is stored as well as tested. A quit request from the game leaves it 0, so the
        // caller treats that as an ordinary end.
        if ((run.stop_signal = StopSignals::Caught()) != 0) break;
        if (engine.QuitRequested()) break;
    }
    // The game saves here; the handlers stay in place so that a second signal cannot cut the
    // save short.
    engine.NotifyAppQuit();
    return run;
}

int RunHeadless(const HeadlessOptions& options, std::ostream& out, std::ostream& err) {
    engine::Engine engine(std::make_unique<engine::FixedClock>(options.frame_seconds));
    // The picture is the screen the run is shown on.
    engine::Screen::SetSize(
        engine, {static_cast<float>(options.picture_width), static_cast<float>(options.picture_height)});
    std::string error;
    if (!PrepareContent(engine, options.content_dir, &error)) {
        err << "lodestone: " << error << "\n";
        return 1;
    }
    AdsCloseThemselves();
    // What the run would have let the player hear, from the first frame.
    if (!options.sound_log.empty() &&
        !engine::audio::AudioSystem::Of(engine).OpenEventLog(options.sound_log)) {
        err << "lodestone: cannot write the sound log " << options.sound_log.string() << "\n";
        return 1;
    }
    if (!engine::SceneManager::IsValidSceneName(options.scene)) {
        err << "lodestone: \"" << options.scene << "\" is not a scene name (a plain name such as Demo)\n";
        return 1;
    }
    if (!engine::SceneManager::Of(engine).HasScene(options.scene)) {
        err << "lodestone: no scene \"" << options.scene << "\" in "
            << (options.content_dir / "scenes").string() << "\n";
        return 1;
    }
    // As the game does when the player asks for a hint: the request first, then the level.
    game::ClassHint_CP::ShowHint = static_cast<std::int16_t>(std::clamp(options.hint, 0, 1000));
    if (!engine::SceneManager::Of(engine).LoadSceneNow(options.scene, &error)) {
        err << "lodestone: " << error << "\n";
        return 1;
    }
    // The widget layer hears the finger from its first touch, buttons or not.
    engine::ui::WidgetTouches::Of(engine);
    engine::TouchInput& touch = engine::TouchInput::Of(engine);
    if (!options.touches.empty()) {
        engine::TouchScript script;
        if (!engine::ReadTouchScriptFile(options.touches, script, &error)) {
            err << "lodestone: " << error << "\n";
            return 1;
        }
        touch.Play(std::move(script));
    }
    // The request must be in place before the loop draws the frame. With 100 frames and no frame
    // named, it asks for frame 100.
    if (!options.screenshot.empty())
        engine::sdl::RenderModule::Of(engine).CaptureAt(
            options.screenshot_frame > 0 ? options.screenshot_frame : options.frames, options.screenshot,
            options.picture_width, options.picture_height);
    bool outcome_told = false;
    const auto tell_outcome = [&](std::int64_t frame) {
        out << OutcomeLine(options.scene, frame, options.hint) << "\n";
        outcome_told = true;
    };
    const FramesRun run = RunFramesUntilStopped(engine, options.frames, [&](std::int64_t frame) {
        if (!outcome_told && LevelEnded()) tell_outcome(frame);
    });
    // A level still running when the loop ends gets its line here, with the number of frames
    // completed. The flag keeps a level that already ended from being told twice, and a scene
    // without a level gets no line.
    if (!outcome_told && CurrentOutcome().has_level) tell_outcome(run.frames);
    if (run.stop_signal != 0)
        err << fmt::format("lodestone: stopped by signal {} after {} frames\n", run.stop_signal, run.frames);
    const engine::TimeState& t = engine.TimeNow();
    out << fmt::format(
        "lodestone: scene \"{}\": {} frames, {:.3f} s scaled, {:.3f} s real, {} objects alive\n",
        engine::SceneManager::Of(engine).ActiveSceneName(), t.frame_count, t.time, t.unscaled_time,
        engine.ObjectCount());
    // What the particles did that effects can hear, for a run without pictures.
    if (const auto* particles = engine.FindModule<engine::particles::ParticleSimulation>()) {
        const engine::particles::Happenings& h = particles->Totals();
        out << fmt::format("lodestone: particles: {} died, {} hit the world, {} entered triggers\n", h.died,
                           h.collided, h.entered);
    }
    // A run cut short before the requested frame has no picture. This return comes before the
    // signal's code, so a run stopped by SIGINT that also missed its picture exits with 1, not
    // 130.
    if (!options.screenshot.empty() && !engine::sdl::RenderModule::Of(engine).Captured()) {
        const std::string& why = engine::sdl::RenderModule::Of(engine).CaptureError();
        err << "lodestone: no picture written: " << (why.empty() ? "the run ended before that frame" : why)
            << "\n";
        return 1;
    }
    // SIGINT is 2 and gives 130; SIGTERM is 15 and gives 143, the codes a shell reports for a
    // process killed by them.
    return run.stop_signal != 0 ? 128 + run.stop_signal : 0;
}

}  // namespace app
