// A headless run writes what it would have let the player hear: one JSON line per sound started,
// stopped or run out, from the scene's first frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/headless.hpp"

namespace {

namespace fs = std::filesystem;

// Writes a small scene of two sounds into a temporary folder, runs it headless with a sound log,
// and checks the log's lines or the refusal to run. The fixture builds the scene before each test
// and removes the folder after it; both tests go through Run, which fixes the scene and the run's
// length.
class SoundLogRun : public ::testing::Test {
  protected:
    // The process id in the name keeps test processes running side by side out of each other's
    // folder.
    SoundLogRun() : dir_(fs::temp_directory_path() / ("lodestone-sound-log-" + std::to_string(::getpid()))) {
        fs::create_directories(dir_ / "scenes");
        const std::string audio = (fs::path(LODESTONE_TEST_CONTENT_DIR) / "audio").string();
        // The clips are named by their path in the test content, as this folder holds no audio.
        // The temporary stream closes at the end of the statement, so the scene is whole on disk
        // before a run reads it.
        std::ofstream(dir_ / "scenes" / "Heard.json") << R"({"format": 1, "objects": [
          {"name": "Sounds", "components": [{"type": "AudioManager", "ListMySounds": [
            {"name": "Swipe", "Group": "ShortSFX", "Clip": ")" +
                                                             audio + R"(/Swipe.ogg"},
            {"name": "LongFields", "Group": "LevelPlayingLongDefault", "Clip": ")" +
                                                             audio + R"(/LongFields.ogg"}]}]},
          {"name": "LevelMusic", "components": [{"type": "AudioPlayer", "LevelPlaying": true}]},
          {"name": "Page", "components": [{"type": "AudioPlayer", "PlaysOnEnable": ["Swipe"]}]}]})";
    }
    ~SoundLogRun() override { fs::remove_all(dir_); }

    // Gives RunHeadless's exit code; err_text, when given, gets the error output whether or not
    // the run succeeded.
    int Run(const fs::path& log, std::string* err_text = nullptr) {
        app::HeadlessOptions o;
        o.content_dir = dir_;
        o.scene = "Heard";
        o.frames = 90;
        o.sound_log = log;
        std::ostringstream out, err;
        const int code = app::RunHeadless(o, out, err);
        if (err_text) *err_text = err.str();
        return code;
    }

    fs::path dir_;
};

TEST_F(SoundLogRun, TheLogHoldsTheLevelMusicAndTheSoundsInTheOrderTheyWereHeard) {
    const fs::path log = dir_ / "heard.jsonl";
    std::string err;
    ASSERT_EQ(Run(log, &err), 0) << err;
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Exact, so one more or one fewer sound event fails here, before the lines are indexed.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find(R"("event":"play","sound":"LongFields")"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(R"("event":"play","sound":"Swipe")"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(R"("event":"end","sound":"Swipe")"), std::string::npos) << lines[2];
    // Frame 90 is the o.frames set in Run; change the two together.
    EXPECT_NE(lines[3].find(R"("frame":90,"event":"stop","sound":"LongFields")"), std::string::npos)
        << "the music plays on to the end of the run: " << lines[3];
}

TEST_F(SoundLogRun, ALogThatCannotBeWrittenRefusesTheRun) {
    std::string err;
    // The fixture creates only the scenes folder, so the log's parent does not exist.
    EXPECT_EQ(Run(dir_ / "no-such-folder" / "heard.jsonl", &err), 1);
    EXPECT_NE(err.find("cannot write the sound log"), std::string::npos) << err;
}

}  // namespace
