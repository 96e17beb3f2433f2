#pragma once
// The headless runner: plays a scene for a number of frames on the fixed clock, with no
// window, and reports what happened.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

namespace app {

struct HeadlessOptions {
    std::filesystem::path content_dir;
    std::string scene;
    std::int64_t frames = 100;
    double frame_seconds = 1.0 / 45.0;
};

// Runs the scene and prints one summary line to `out`; errors go to `err`. Returns the exit
// code: 0 when the scene ran, 1 when it could not be loaded.
int RunHeadless(const HeadlessOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
