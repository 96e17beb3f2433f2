// The headless runner with --touches: a script is played, and a broken one refuses the run
// with a message naming the file.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/headless.hpp"

namespace {

namespace fs = std::filesystem;

// Writes touch scripts into a folder of its own and plays them on the shipped Demo scene through
// the runner. Script returns the path that Run hands over as the touches, and Run replaces both
// output strings, so each check sees the latest run only.
class HeadlessTouches : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(dir_); }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path Script(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
        return dir_ / name;
    }
    int Run(const fs::path& touches, std::string& out, std::string& err) {
        app::HeadlessOptions o;
        o.content_dir = LODESTONE_TEST_CONTENT_DIR;
        o.scene = "Demo";
        // At the runner's 45 frames a second this is about 0.44 s, long enough for the good
        // script's last touch at 0.1 s.
        o.frames = 20;
        o.touches = touches;
        std::ostringstream o_out, o_err;
        const int code = app::RunHeadless(o, o_out, o_err);
        out = o_out.str();
        err = o_err.str();
        return code;
    }

    fs::path dir_ = fs::temp_directory_path() / ("lodestone-touches-" + std::to_string(::getpid()));
};

TEST_F(HeadlessTouches, PlaysAScriptAndRefusesABrokenOne) {
    std::string out, err;
    const fs::path good =
        Script("tap.json", R"({"touches": [{"t": 0, "down": [540, 960]}, {"t": 0.1, "up": [540, 960]}]})");
    EXPECT_EQ(Run(good, out, err), 0) << err;
    EXPECT_NE(out.find("20 frames"), std::string::npos) << out;

    // The JSON is well formed, but a finger that was never put down cannot be lifted. The error
    // therefore comes from checking the order of the touches, and it gives the index of the entry.
    const fs::path bad = Script("bad.json", R"({"touches": [{"t": 0, "up": [0, 0]}]})");
    EXPECT_EQ(Run(bad, out, err), 1);
    // Nothing on standard output shows that the script was refused before the scene was played to
    // its summary.
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("bad.json: touches[0]: \"up\" while the finger is up"), std::string::npos) << err;

    // A script that was named but does not exist also refuses the run; it is not played as if
    // there were no touches.
    EXPECT_EQ(Run(dir_ / "missing.json", out, err), 1);
    EXPECT_NE(err.find("missing.json"), std::string::npos) << err;
}

}  // namespace
