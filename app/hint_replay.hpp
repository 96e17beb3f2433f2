#pragma once
// Playing a level's hints without a player, on the fixed clock: what `lodestone record` checks
// its recording with and what `lodestone check` plays every level's solution and each hint group
// with.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/outcome.hpp"
#include "engine/core/math.hpp"
#include "engine/platform/data_dir.hpp"
#include "game/hints/class_hint_cp.hpp"

namespace engine {
class Engine;
}

namespace app {

struct HintReplayRequest {
    std::string scene;
    // Played in place of the level's own hints (a player is added when the level has none);
    // nullptr: the level's own.
    const std::vector<game::ClHint>* steps = nullptr;
    int group = 1000;  // play up to this hint group, as the game does for a hint; 1000: all
    std::int64_t max_frames = 900;
    // Also stop once the hint player has handed the level back (a part of the solution ends
    // without the level ending); otherwise only the level's end or max_frames stops the run.
    bool until_playback_ends = false;
    // Otherwise, how long the level may go on once the hint player has handed it back (the ball
    // still rolling home); negative: until max_frames.
    std::int64_t frames_after_playback = -1;
};

struct HintReplay {
    bool loaded = false;  // the scene loaded; the error says why not
    LevelOutcome outcome;
    std::string line;  // the outcome line at the end of the run
    std::int64_t frames = 0;
    bool playback_started = false;
    bool playback_ended = false;         // the hint player started and handed the level back
    std::int64_t playback_ended_at = 0;  // the frame it did
    engine::Vec3 start{0, 0, 0};         // the magnet before the first frame
    std::vector<engine::Vec3> path;      // the magnet after each frame
};

// The data folder of a tool's runs: what the levels win there is kept apart from the player's
// progress, and thrown away.
class ScratchDataDir {
  public:
    explicit ScratchDataDir(const std::string& tool);
    ~ScratchDataDir();
    ScratchDataDir(const ScratchDataDir&) = delete;
    ScratchDataDir& operator=(const ScratchDataDir&) = delete;

  private:
    std::filesystem::path dir_;
    engine::ScopedPersistentDataPath scoped_;
};

// Loads the scene into `engine` (its content prepared) and plays it with the hints asked for.
HintReplay ReplayHints(engine::Engine& engine, const HintReplayRequest& request, std::string* error);

}  // namespace app
