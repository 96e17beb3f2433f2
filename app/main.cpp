// lodestone: the game. For now it plays scenes headless on the fixed clock:
//
//   lodestone                                   the demo scene, 100 frames
//   lodestone --headless --scene NAME --frames N [--dt S] [--touches FILE]
//   lodestone save show [FILE]                  a save file's record as JSON
//   lodestone save write JSON FILE              a save file from such JSON

#include <CLI/CLI.hpp>

#include <cstdint>
#include <exception>
#include <iostream>
#include <optional>

#include "app/content.hpp"
#include "app/headless.hpp"
#include "app/save_tool.hpp"
#include "game/progress/game_settings.hpp"

int main(int argc, char** argv) {
    CLI::App cli{"Lodestone: drag the magnet, bring the ball home."};
    app::HeadlessOptions options;
    options.scene = "Demo";
    bool headless = false;
    std::string content;
    cli.add_flag("--headless", headless, "Run without a window, on the fixed clock");
    cli.add_option("--scene", options.scene, "Scene to start in (a name from content/scenes)");
    cli.add_option("--frames", options.frames, "Frames to run headless")
        ->check(CLI::Range(std::int64_t{1}, std::int64_t{1000000000}));
    cli.add_option("--dt", options.frame_seconds, "Seconds per frame on the fixed clock")
        ->check(CLI::Range(0.0001, 1.0));
    std::string touches;
    cli.add_option("--touches", touches, "Touch script (JSON) to play from the first frame");
    cli.add_option("--content", content, "Content folder (default: $LODESTONE_CONTENT_DIR or the build's)");

    CLI::App* save = cli.add_subcommand("save", "Look inside a save file, or write one");
    save->require_subcommand(1)->fallthrough();
    std::optional<std::string> show_file;
    CLI::App* show = save->add_subcommand("show", "Print the record of a save file as JSON");
    show->add_option("FILE", show_file, "Save file (default: the player's own)");
    show->fallthrough();
    std::string write_json, write_file;
    CLI::App* write = save->add_subcommand("write", "Write a save file from JSON (what `save show` prints)");
    write->add_option("JSON", write_json, "JSON file, or - for stdin")->required();
    write->add_option("FILE", write_file, "Save file to write")->required();
    write->fallthrough();

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    options.touches = touches;
    options.content_dir = content.empty() ? app::DefaultContentDir() : std::filesystem::path(content);
    if (*save) {
        try {
            // The pass phrase and salt of the content folder's settings.
            game::GameSettings::Reload(options.content_dir);
            if (*show) {
                std::optional<std::filesystem::path> file;
                if (show_file) file = *show_file;
                return app::SaveShow(file, std::cout, std::cerr);
            }
            return app::SaveWrite(write_json, write_file, std::cin, std::cout, std::cerr);
        } catch (const std::exception& e) {
            std::cerr << "lodestone save: " << e.what() << "\n";
            return 1;
        }
    }
    // No window yet: every run is headless.
    return app::RunHeadless(options, std::cout, std::cerr);
}
