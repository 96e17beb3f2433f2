// lodestone: the game.
//
//   lodestone [--scene NAME] [--window WxH]    play in a window (no display: the headless demo)
//             [--dt S]                         the window on the fixed clock, S seconds a frame
//             [--watch]                        reload the running scene when its file changes
//   --size WxH                                 the same as --window: the screen's (picture's) size
//   lodestone --demo [--shots DIR]              the headless demo: each level with its recorded
//                                               touches, pictures in DIR
//   lodestone --headless --scene NAME --frames N [--dt S] [--touches FILE]
//             [--screenshot FILE.png [--at FRAME]]
//   lodestone --headless --scene NAME --frames N --hint [GROUP]   the level's hints replayed
//   lodestone --record-hints [--record-groups N] [--scene NAME]   play in the window; the level
//                                               played last is written as its hints at quit
//   lodestone record SCENE --touches FILE [--group-at SECONDS ... | --groups N]
//                                               a touch script as the level's hints
//   lodestone check [NAME...] [--plan FILE]     check the levels (all by default): structure,
//                                               solution and par, untouched, each hint
//   lodestone pictures [DIR] [--level NAME ...] [--check]
//                                               the levels' menu pictures (default: the content's
//                                               pictures/LevelsSS), or compare them with the levels
//   lodestone save show [FILE]                  a save file's record as JSON
//   lodestone save write JSON FILE              a save file from such JSON

#include <fmt/format.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>

#include "app/check_tool.hpp"
#include "app/content.hpp"
#include "app/demo.hpp"
#include "app/headless.hpp"
#include "app/pictures_tool.hpp"
#include "app/record_tool.hpp"
#include "app/save_tool.hpp"
#include "app/window.hpp"
#include "game/register_types.hpp"
#include "game/shared/game_settings.hpp"

namespace {

// "WxH" as two sizes of 1 to 8192 pixels.
bool ParseSize(const std::string& text, int& width, int& height) {
    int w = 0, h = 0;
    char x = 0, rest = 0;
    // The fourth conversion is there to catch trailing text: "450x800" fills three values,
    // "450x800px" fills four and "450x" only two, so just the first passes.
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X')) return false;
    if (w < 1 || h < 1 || w > 8192 || h > 8192) return false;
    // Written only once every check has passed, so a refused size leaves the caller's values as
    // they were.
    width = w;
    height = h;
    return true;
}

// A number from `lo` to `hi`. Unlike a plain range check this refuses "nan": every comparison
// with it is false, so it passes a check for lying outside, and a clock that steps by it stands
// still.
CLI::Validator NumberFromTo(double lo, double hi) {
    // The bounds are captured by value because the validator is kept by the option and called
    // during parsing, long after this function has returned.
    return CLI::Validator(
        [lo, hi](std::string& text) -> std::string {
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            // When no number can be read, strtod returns 0 and leaves the end at the start of the
            // text. Without the first test, "abc" would pass wherever 0 is in range, as it is for
            // --group-at. An empty string tells CLI11 that the value is accepted.
            if (end != text.c_str() && v >= lo && v <= hi) return {};
            return fmt::format("{} is not a number from {} to {}", text, lo, hi);
        },
        fmt::format("NUMBER in [{} - {}]", lo, hi));
}

}  // namespace

// Declares the options, parses them, then picks one mode and returns its exit code. Subcommands
// are looked at before --headless, and the window comes last, with the demo as its fallback.
// Combinations that the parser cannot judge are checked by hand after parsing and return 2.
int main(int argc, char** argv) {
    game::RegisterGameTypes();
    CLI::App cli{"Lodestone: drag the magnet, bring the ball home."};
    // CLI11 writes parsed values straight into these variables, so they must live until parsing is
    // over. An option that is not given leaves the default from the struct, such as 100 frames or
    // a size of 450x800.
    app::HeadlessOptions options;
    bool headless = false;
    bool demo = false;
    std::string content;
    std::string window_size;
    std::string shots;
    cli.add_flag("--headless", headless, "Run without a window, on the fixed clock");
    cli.add_flag("--demo", demo, "Play each level with its recorded touches, headless, leaving pictures");
    // The pointer is kept to tell whether the option was given. The modes differ in what they do
    // without a scene: headless falls back to "Demo", while the window keeps its own default.
    CLI::Option* scene_option =
        cli.add_option("--scene", options.scene, "Scene to start in (a name from content/scenes)");
    // The default of 100 frames is meant for headless runs. The window looks at this pointer and
    // takes the count only when the user gave one.
    CLI::Option* frames_option =
        cli.add_option("--frames", options.frames, "Frames to run (the window: then quit)")
            ->check(CLI::Range(std::int64_t{1}, std::int64_t{1000000000}));
    CLI::Option* dt_option =
        cli.add_option("--dt", options.frame_seconds,
                       "Seconds per frame on the fixed clock (the window: runs on it, not the real one)")
            ->check(NumberFromTo(0.0001, 1.0));
    std::string touches;
    cli.add_option("--touches", touches, "Touch script (JSON) to play from the first frame");
    // The value is optional, so both "--hint" and "--hint 3" parse. A number that is given must be
    // from 1 to 1000, which leaves 0 free to mean that no hints were asked for.
    CLI::Option* hint_option =
        cli.add_option(
               "--hint", options.hint,
               "Replay the level's hints up to this group, as the game does for a hint (default: all)")
            ->expected(0, 1)
            ->default_str("1000")
            ->check(CLI::Range(1, 1000));
    cli.add_option("--content", content, "Content folder (default: $LODESTONE_CONTENT_DIR or the build's)");
    CLI::Option* window_option =
        cli.add_option("--window", window_size, "Window (and picture) size in pixels, WxH (default 450x800)");
    // Both names fill the same string. The exclusion makes giving both a parse error, so neither
    // silently overrides the other.
    cli.add_option("--size", window_size,
                   "The screen's size in pixels, WxH: the window's, the headless picture's (as --window)")
        ->excludes(window_option);
    std::string screenshot;
    cli.add_option(
        "--screenshot", screenshot,
        "Write a PNG of a frame: headless, the frame --at (default the last); in the window, at quit");
    // This range only bounds the number itself. Whether the frame lies within the run depends on
    // --frames, which may come later on the command line, so that is compared after parsing.
    CLI::Option* at_option =
        cli.add_option("--at", options.screenshot_frame, "The frame --screenshot shows (1..frames)")
            ->check(CLI::Range(std::int64_t{1}, std::int64_t{1000000000}));
    cli.add_option("--shots", shots, "Folder for the demo's pictures (default: demo in the data folder)");
    bool record_hints = false;
    int record_groups = 1;
    cli.add_flag("--record-hints", record_hints,
                 "In the window: record the level as you play it and write it as the level's hints at quit");
    cli.add_option("--record-groups", record_groups,
                   "With --record-hints: split the steps into this many hint groups")
        ->check(CLI::Range(1, 100));
    std::string sound_log;
    cli.add_option("--sound-log", sound_log,
                   "Headless: write the sounds the run plays (one JSON line each) to this file");
    bool watch = false;
    cli.add_flag("--watch", watch,
                 "In the window: load the running scene again when its file (or a part of it) changes");
    std::string status_file;
    cli.add_option("--status", status_file,
                   "The window writes its state to this file as it changes (for driving it from outside)");

    CLI::App* record = cli.add_subcommand(
        "record", "Write a level's solution as its hints, from a touch script that wins it");
    app::RecordOptions record_options;
    record->add_option("SCENE", record_options.scene, "The level (a name from content/scenes)")->required();
    record->add_option("--touches", record_options.touches, "The touch script that plays the level")
        ->required();
    record
        ->add_option("--group-at", record_options.group_times,
                     "A hint group starts with the first step at or after this time (seconds; repeatable)")
        ->check(NumberFromTo(0, 1e6));
    record
        ->add_option("--groups", record_options.groups,
                     "Without --group-at: split the steps into this many groups of about equal playing time")
        ->check(CLI::Range(1, 100));
    record->add_option("--out", record_options.out, "Scene file to write (default: the level's own)");
    // Fallthrough hands options that the subcommand does not know to the parent, so --content and
    // --dt may also follow "record SCENE". The subcommand's own options are matched first, so a
    // --touches after "record" goes to its own field and not to the headless one.
    record->fallthrough();

    CLI::App* check = cli.add_subcommand(
        "check", "Check levels: their structure, their solution's win and stars, untouched, each hint");
    app::CheckOptions check_options;
    check->add_option("NAME", check_options.levels,
                      "Levels to check, as 4.5 or Lvl4.5 (default: all in the content)");
    std::string plan;
    check->add_option("--plan", plan,
                      "The level plan with the pars (default: docs/levels.md beside the content)");
    check->fallthrough();

    CLI::App* pictures = cli.add_subcommand(
        "pictures", "Draw each level's picture for the main menu (its first frame), or check them");
    app::PicturesOptions pictures_options;
    pictures->add_option("DIR", pictures_options.dir,
                         "Folder of the pictures (default: pictures/LevelsSS of the content)");
    pictures->add_option("--level", pictures_options.levels,
                         "A level to draw, as 4.5 or Lvl4.5 (repeatable; default: all in the content)");
    pictures->add_flag("--check", pictures_options.check,
                       "Compare the pictures in DIR with the levels instead of writing them");
    pictures->fallthrough();

    CLI::App* save = cli.add_subcommand("save", "Look inside a save file, or write one");
    // Exactly one of the nested commands is required, so a bare "save" is a parse error. The
    // dispatch further down relies on this when it treats write as the case that remains.
    save->require_subcommand(1)->fallthrough();
    // An optional keeps "no file named" apart from a name, and the save tools receive that
    // difference as an empty optional path.
    std::optional<std::string> show_file;
    CLI::App* show = save->add_subcommand("show", "Print the record of a save file as JSON");
    show->add_option("FILE", show_file, "Save file (default: the player's own)");
    show->fallthrough();
    std::string write_json, write_file;
    CLI::App* write = save->add_subcommand("write", "Write a save file from JSON (what `save show` prints)");
    write->add_option("JSON", write_json, "JSON file, or - for stdin")->required();
    write->add_option("FILE", write_file, "Save file to write")->required();
    write->fallthrough();
    std::optional<std::string> kept_file;
    CLI::App* kept = save->add_subcommand("kept", "List the copies of a save file that the game set aside");
    kept->add_option("FILE", kept_file, "Save file (default: the player's own)");
    kept->fallthrough();
    std::string restore_name;
    std::optional<std::string> restore_file;
    CLI::App* restore =
        save->add_subcommand("restore", "Put a copy that the game set aside back as the save file");
    restore->add_option("NAME", restore_name, "The copy, as `save kept` lists it")->required();
    restore->add_option("FILE", restore_file, "Save file (default: the player's own)");
    restore->fallthrough();

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Asking for help also arrives as a ParseError. CLI11's exit prints the help or the error
        // message and returns the matching code, 0 for help.
        return cli.exit(e);
    }
    // The paths were parsed as plain strings and are converted here. An option that was not given
    // becomes an empty path, which the headless options read as "none".
    options.touches = touches;
    options.sound_log = sound_log;
    options.screenshot = screenshot;
    options.content_dir = content.empty() ? app::DefaultContentDir() : std::filesystem::path(content);
    // Without a size the defaults stay. This check stands ahead of the dispatch, so a malformed
    // size stops the subcommands too.
    if (!window_size.empty() && !ParseSize(window_size, options.picture_width, options.picture_height)) {
        std::cerr << "lodestone: --window and --size take a size such as 450x800 (1 to 8192 pixels each "
                     "way), not \""
                  << window_size << "\"\n";
        return 2;
    }
    if (*at_option && screenshot.empty()) {
        std::cerr << "lodestone: --at goes with --screenshot\n";
        return 2;
    }
    if (*record) {
        record_options.content_dir = options.content_dir;
        record_options.frame_seconds = options.frame_seconds;
        // The recorder expects ascending group times, while --group-at can be repeated in any
        // order: 4 followed by 2.5 becomes 2.5, 4.
        std::sort(record_options.group_times.begin(), record_options.group_times.end());
        return app::RecordHints(record_options, std::cout, std::cerr);
    }
    if (*check) {
        check_options.content_dir = options.content_dir;
        check_options.plan = plan;
        check_options.frame_seconds = options.frame_seconds;
        return app::RunCheck(check_options, std::cout, std::cerr);
    }
    if (*pictures) {
        pictures_options.content_dir = options.content_dir;
        // The size is passed on only when the user gave one; otherwise the picture tool keeps the
        // size from its own options and not the 450x800 set for headless runs.
        if (!window_size.empty()) {
            pictures_options.width = options.picture_width;
            pictures_options.height = options.picture_height;
        }
        return app::RunPictures(pictures_options, std::cout, std::cerr);
    }
    if (*hint_option && !headless) {
        std::cerr << "lodestone: --hint goes with --headless\n";
        return 2;
    }
    // The range check refuses an explicit 0, so a 0 here means --hint came without a number. It
    // has to become 1000, all groups, because the headless runner would take 0 as no hints at all.
    if (*hint_option && options.hint == 0) options.hint = 1000;
    if (*save) {
        try {
            const auto path_of = [](const std::optional<std::string>& f) {
                return f ? std::optional<std::filesystem::path>(*f) : std::nullopt;
            };
            // Listing and restoring copies take no settings, so they are answered before the
            // content folder's settings are read. Only show and write depend on those.
            if (*kept) return app::SaveKept(path_of(kept_file), std::cout, std::cerr);
            if (*restore) return app::SaveRestore(restore_name, path_of(restore_file), std::cout, std::cerr);
            // The pass phrase and salt of the content folder's settings.
            const game::GameSettings settings = game::GameSettings::Read(options.content_dir);
            if (*show) return app::SaveShow(path_of(show_file), settings, std::cout, std::cerr);
            // Standard input goes along because the JSON argument may be "-". An exception from
            // here or from reading the settings ends in the catch below, as a message and exit
            // code 1.
            return app::SaveWrite(write_json, write_file, settings, std::cin, std::cout, std::cerr);
        } catch (const std::exception& e) {
            std::cerr << "lodestone save: " << e.what() << "\n";
            return 1;
        }
    }
    if (headless) {
        if (!*scene_option) options.scene = "Demo";
        // With 100 frames, --at 100 is the last frame and passes, while --at 101 is refused here
        // before any content is loaded.
        if (options.screenshot_frame > options.frames) {
            std::cerr << "lodestone: --at " << options.screenshot_frame << " is after the last frame ("
                      << options.frames << ")\n";
            return 2;
        }
        return app::RunHeadless(options, std::cout, std::cerr);
    }

    // Filled before the window is tried, because a window that cannot open falls through to the
    // demo with these same options.
    app::DemoOptions demo_options;
    demo_options.content_dir = options.content_dir;
    demo_options.shots_dir = shots;
    demo_options.frame_seconds = options.frame_seconds;
    demo_options.width = options.picture_width;
    demo_options.height = options.picture_height;
    // The progress line is redrawn in place, which only suits a terminal; with the error stream
    // sent to a file or a pipe it stays off.
    demo_options.progress_bar = isatty(STDERR_FILENO) != 0;
    if (!demo) {
        app::WindowOptions window;
        window.content_dir = options.content_dir;
        if (*scene_option) window.scene = options.scene;
        window.width = options.picture_width;
        window.height = options.picture_height;
        if (*frames_option) window.frames = options.frames;
        // Passing a frame time puts the window on the fixed clock, so the default of 1/45 s must
        // not be handed over unasked: the window would then leave the real clock.
        if (*dt_option) window.fixed_frame_seconds = options.frame_seconds;
        window.screenshot = screenshot;
        window.status_file = status_file;
        window.watch = watch;
        // Declared outside the call because the window only gets a pointer to it, and the recorded
        // steps are read from it after the window has closed.
        app::WindowRecording recording;
        if (record_hints) window.recording = &recording;
        std::string reason;
        // An empty result means that no window could be opened, and control goes on to the demo
        // with the reason printed. A value, even 0, is the exit code of a window that did run, and
        // the demo is not played.
        if (const std::optional<int> code = app::RunWindow(window, std::cout, std::cerr, &reason)) {
            if (*code != 0 || !record_hints) return *code;
            // A recording without a scene, or one in which the magnet was never held, has no moves
            // to write. Stopping here means the writer is not called, and the exit code tells a
            // script that nothing was recorded.
            if (recording.scene.empty() || recording.recorder.HeldFrames() == 0) {
                std::cerr << "lodestone: no level was played with the magnet held; no hints written\n";
                return 1;
            }
            app::RecordOptions to_write;
            to_write.content_dir = options.content_dir;
            to_write.scene = recording.scene;
            to_write.groups = record_groups;
            to_write.frame_seconds = 1.0 / 45.0;
            return app::WriteRecordedHints(recording.recorder, recording.run, to_write, std::cout, std::cerr);
        }
        std::cerr << "lodestone: no display to open a window on (" << reason
                  << "); playing the headless demo\n";
    }
    // Reached with --demo, or when no window could be opened. In both cases the demo's own exit
    // code becomes the program's.
    return app::RunDemo(demo_options, std::cout, std::cerr);
}
