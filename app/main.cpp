// lodestone: the game. For now it plays scenes headless on the fixed clock:
//
//   lodestone                                   the demo scene, 100 frames
//   lodestone --headless --scene NAME --frames N [--dt S]

#include <CLI/CLI.hpp>

#include <cstdint>
#include <iostream>

#include "app/content.hpp"
#include "app/headless.hpp"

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
    cli.add_option("--content", content, "Content folder (default: $LODESTONE_CONTENT_DIR or the build's)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    options.content_dir = content.empty() ? app::DefaultContentDir() : std::filesystem::path(content);
    // No window yet: every run is headless.
    return app::RunHeadless(options, std::cout, std::cerr);
}
