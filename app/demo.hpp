#pragma once
// The headless demo: what `lodestone` does on a machine with no display. It plays each
// shipped level through its hint player (all hint groups, as the game replays a solution when
// the player asks for a hint) on the fixed clock, shows its progress, prints each level's
// outcome line and leaves pictures of each level in play and at its end in a folder it names.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace app {

// The level scenes of the content folder ("Lvl" and a level name, the menu "Lvl0" left out),
// in level order: Lvl1, Lvl2, ..., Lvl4.5 after Lvl4, Lvl10 after Lvl9.
std::vector<std::string> LevelScenes(const std::filesystem::path& content_dir);

// Whether the content folder holds the scene's file.
bool HasLevelScene(const std::filesystem::path& content_dir, const std::string& scene);

// The scene of a level a tool's user named, by its catalogue name ("4.5") or its scene name
// ("Lvl4.5"); empty when it is neither a level of the catalogue nor a scene of the content.
std::string NamedLevelScene(const std::filesystem::path& content_dir, const std::string& asked);

// Where play starts: the main menu "Lvl0" when it exists, else the first level, else "Demo".
std::string StartScene(const std::filesystem::path& content_dir);

struct DemoOptions {
    std::filesystem::path content_dir;
    std::filesystem::path shots_dir;  // empty: "demo" in the player's data folder
    double frame_seconds = 1.0 / 45.0;
    std::int64_t max_frames = 45 * 120;  // per level
    int width = 450;                     // picture size
    int height = 800;
    bool progress_bar = false;  // redraw a progress line on `err` (for a terminal)
};

// Plays the levels; returns 0 when each was played, 1 when one could not be (a broken scene:
// reported and the next one played) or none has hints, 128 + the signal's number when SIGINT
// or SIGTERM stopped it. A level without hints is named and passed over.
int RunDemo(const DemoOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
