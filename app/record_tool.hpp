#pragma once
// `lodestone record`: a level's solution as hints. Plays the level with a touch script on the
// fixed clock, turns what the finger did into hint steps (app/hint_recorder.hpp), replays them
// through the hint player to check that they give the same outcome, and writes them as the
// Hints of the level's ClassHint_CP: the root object "Hints" at the end of the scene file's
// objects, added when the file has none. Nothing else in the file changes.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "app/outcome.hpp"
#include "game/hints/class_hint_cp.hpp"

namespace app {

struct RecordOptions {
    std::filesystem::path content_dir;
    std::string scene;
    std::filesystem::path touches;    // the touch script to record
    std::vector<double> group_times;  // a step starting at or after the n-th time is in group n + 1
    int groups = 1;                   // without times: this many groups of about equal playing time
    std::filesystem::path out;        // the scene file to write; empty: the scene's own file
    double frame_seconds = 1.0 / 45.0;
};

// Records, checks and writes; prints what it did to `out`. 0 when written; 1 when the scene or
// the script cannot be read, or the replay does not end as the touches did (nothing written).
int RecordHints(const RecordOptions& options, std::ostream& out, std::ostream& err);

class HintRecorder;

// How the recorded game ended.
struct RecordedRun {
    LevelOutcome outcome;
    std::string line;  // its outcome line
};

// The second half of RecordHints, for a game recorded elsewhere (the window): builds the steps,
// checks them by a replay on the fixed clock and writes them. Makes an Engine of its own: call
// it once the game's own is done with.
int WriteRecordedHints(const HintRecorder& recorder, const RecordedRun& run, const RecordOptions& options,
                       std::ostream& out, std::ostream& err);

// Writes `steps` as the Hints of the root object "Hints" of a scene file's text; false with a
// message when the text's top level cannot be found.
bool PutHintsIntoSceneText(std::string& text, const std::vector<game::ClHint>& steps, std::string* error);
// The scene-file text of the "Hints" root object, its lines after the first indented by `indent`.
std::string HintsObjectText(const std::vector<game::ClHint>& steps, std::string_view indent);

}  // namespace app
