#pragma once
// `lodestone pictures`: the level pictures the main menu's stage grids show, one for each level,
// drawn by the game's own renderer from the level's first frame. It writes them into the
// content's pictures/LevelsSS, or, with --check, compares the pictures there with the levels.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/render/sdl/picture.hpp"

namespace app {

// The size of a level's picture: the phone's 9:16 at the size the menu shows it.
inline constexpr int kLevelPictureWidth = 144;
inline constexpr int kLevelPictureHeight = 256;

// Two drawings of the same level on different machines may round a few edge pixels of the text
// and the round sprites differently; a channel that differs by no more than this is the same.
inline constexpr int kPictureChannelTolerance = 8;
// And so many pixels in ten thousand may differ by more: 0.1%, 36 pixels of a 144x256 picture,
// fewer than a star, the ball or a wall moved by a tenth of a unit (2.5 pixels) changes.
inline constexpr int kPicturePixelsPerTenThousand = 10;

struct PicturesOptions {
    std::filesystem::path content_dir;
    std::filesystem::path dir;        // empty: pictures/LevelsSS of the content
    std::vector<std::string> levels;  // catalogue names ("4.5") or scene names ("Lvl4.5"); empty: all
    int width = kLevelPictureWidth;
    int height = kLevelPictureHeight;
    bool check = false;  // compare with the pictures in `dir` instead of writing them
};

// Draws the level scene's first frame, as the headless runner shows it, `width` x `height`.
// False, with the scene's error, when it cannot be loaded.
bool DrawLevelPicture(const std::filesystem::path& content_dir, const std::string& scene, int width,
                      int height, engine::sdl::Image& out, std::string* error);

// Whether `shipped` shows what `drawn` shows, within the tolerances above; `why` says how not.
bool PicturesMatch(const engine::sdl::Image& drawn, const engine::sdl::Image& shipped, std::string* why);

// Draws the level and compares it with its picture `file`; empty when they match, else what is
// wrong (no picture, a broken scene, how far they differ).
std::string CheckLevelPicture(const std::filesystem::path& content_dir, const std::string& scene,
                              const std::filesystem::path& file);

// Writes (or checks) the pictures asked for, a line each and a summary; 0 when all are written
// (or match), 1 when any is not, 2 when a name is not a level.
int RunPictures(const PicturesOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
