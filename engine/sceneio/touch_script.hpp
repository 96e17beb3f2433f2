#pragma once
// Touch script files: the timed touches that the touch module plays (engine/input), as JSON:
//
//   {"units": "world",                 "world" or "screen" (pixels, through the main Camera;
//                                       the default)
//    "touches": [
//      {"t": 0.0, "down": [1, 2]},      seconds of real time after the script starts
//      {"t": 0.5, "move": [3, 2]},
//      {"t": 1.0, "up":   [3, 2]}]}
//
// Times run forward (equal times are delivered in the order written). One finger: a down only
// while it is up, a move or an up only while it is down; the script may end with it down.

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/touch.hpp"

namespace engine {

// False with a message naming the file and the touch at fault.
bool ReadTouchScriptFile(const std::filesystem::path& path, TouchScript& out, std::string* error);
bool ReadTouchScriptText(std::string_view text, std::string_view file_label, TouchScript& out,
                         std::string* error);

}  // namespace engine
