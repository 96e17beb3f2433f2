/*
 * Plays a touch script through a level, turns the recorded run into hint steps and writes them
 * into the scene's JSON as its "Hints" object. Two engines follow one another: the first plays the
 * touches while the recorder looks at each frame, the second runs a probe step to find when the
 * hint player first moves the magnet, then replays the finished steps. The file is written only if
 * that replay ends in the same state, with the same stars, as the game. The edit works on
 * character spans, so the text around the object keeps its layout and comments.
 */
#include "app/record_tool.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <unistd.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "app/content.hpp"
#include "app/hint_recorder.hpp"
#include "app/hint_replay.hpp"
#include "app/outcome.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/input/touch_input.hpp"
#include "engine/platform/data_dir.hpp"
#include "engine/platform/files.hpp"
#include "engine/sceneio/plain_json.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "engine/sceneio/touch_script.hpp"
#include "engine/ui/touches.hpp"
#include "game/ball/roll_the_ball.hpp"

namespace app {
namespace {

namespace fs = std::filesystem;

// How long a level may go on after the last touch before the recording stops, and how long the
// check replay may run past the recording's frames.
constexpr double kSettleSeconds = 8.0;
constexpr double kReplayExtraSeconds = 10.0;

// --- the scene file's top level ------------------------------------------------------------------

// Reads over JSON with comments, as scene files are written.
class JsonScan {
  public:
    explicit JsonScan(const std::string& text) : s_(text) {}
    std::size_t pos = 0;

    // A line comment leaves `pos` on its newline, which the next turn skips; a comment that never
    // closes runs to the end of the text.
    void SkipSpace() {
        while (pos < s_.size()) {
            const char c = s_[pos];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++pos;
            } else if (s_.compare(pos, 2, "//") == 0) {
                pos = s_.find('\n', pos);
                if (pos == std::string::npos) pos = s_.size();
            } else if (s_.compare(pos, 2, "/*") == 0) {
                const std::size_t end = s_.find("*/", pos + 2);
                pos = end == std::string::npos ? s_.size() : end + 2;
            } else {
                return;
            }
        }
    }
    // Skips space and comments before it looks, so `pos` may move even when the answer is false.
    bool At(char c) {
        SkipSpace();
        return pos < s_.size() && s_[pos] == c;
    }
    bool Eat(char c) {
        if (!At(c)) return false;
        ++pos;
        return true;
    }
    // A backslash is dropped and the character after it kept, so an escaped quote does not end the
    // string; escapes such as \n are not decoded. That is enough here, where the text read is used
    // to recognise a key. `out` is set only once the closing quote is found.
    bool String(std::string* out) {
        if (!At('"')) return false;
        std::string value;
        for (++pos; pos < s_.size(); ++pos) {
            if (s_[pos] == '\\') {
                if (++pos < s_.size()) value += s_[pos];
            } else if (s_[pos] == '"') {
                ++pos;
                if (out) *out = std::move(value);
                return true;
            } else {
                value += s_[pos];
            }
        }
        return false;
    }
    // Any value; false at a fault.
    bool Value() {
        // Calls itself for each item of a list or object and moves `pos` just past the value. It
        // checks as much as it needs to find the end, not the whole grammar.
        SkipSpace();
        if (pos >= s_.size()) return false;
        const char c = s_[pos];
        if (c == '"') return String(nullptr);
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++pos;
            // Empty containers are taken here because the loop below wants at least one item. For
            // the same reason a comma right before the closing bracket is a fault.
            if (Eat(close)) return true;
            do {
                if (c == '{' && !(String(nullptr) && Eat(':'))) return false;
                if (!Value()) return false;
            } while (Eat(','));
            return Eat(close);
        }
        const std::size_t start = pos;
        // Numbers, true, false and null are taken as a bare run of characters up to a delimiter,
        // without checking the word itself. The slash is a delimiter so that a comment may follow
        // directly. An empty run is a fault.
        while (pos < s_.size() && std::string_view(",}] \t\r\n/").find(s_[pos]) == std::string_view::npos)
            ++pos;
        return pos > start;
    }

  private:
    // Borrowed, so the text must outlive the scan, and `pos` means something only while the text
    // is unchanged.
    const std::string& s_;
};

// The spans of the items of the top-level "objects" list, and where the list closes.
bool FindRootObjects(const std::string& text, std::vector<std::pair<std::size_t, std::size_t>>& items,
                     std::size_t& close, std::string* error) {
    // Walks the top-level members, passing over the others, and stops at the first "objects"; what
    // follows that list is not read. Spans are added to `items` as they are found, so after a
    // failure the list may be partly filled.
    JsonScan scan(text);
    const auto fail = [&](const char* what) {
        if (error) *error = fmt::format("{} (near character {})", what, scan.pos);
        return false;
    };
    if (!scan.Eat('{')) return fail("the file is not a JSON object");
    do {
        std::string key;
        if (!scan.String(&key) || !scan.Eat(':')) return fail("a member of the top level cannot be read");
        if (key != "objects") {
            if (!scan.Value()) return fail("a member of the top level cannot be read");
            // In a do-while, `continue` goes to the Eat(',') test, which is what steps over the
            // comma to the next member.
            continue;
        }
        if (!scan.Eat('[')) return fail("\"objects\" is not a list");
        if (!scan.At(']')) {
            do {
                scan.SkipSpace();
                // Taken after the space and comments, so the span starts on the item itself and
                // ends one past its last character: in [ {"a":1}] the span is 2 to 9.
                const std::size_t start = scan.pos;
                if (!scan.Value()) return fail("an item of \"objects\" cannot be read");
                items.emplace_back(start, scan.pos);
            } while (scan.Eat(','));
        }
        // At, not Eat, leaves `pos` on the bracket, so `close` is the place where text can be
        // inserted before it.
        if (!scan.At(']')) return fail("\"objects\" does not close");
        close = scan.pos;
        return true;
    } while (scan.Eat(','));
    return fail("the file has no \"objects\"");
}

// The spaces that begin the line holding `at`.
std::string LineIndent(const std::string& text, std::size_t at) {
    const std::size_t line = text.rfind('\n', at);
    const std::size_t from = line == std::string::npos ? 0 : line + 1;
    const std::size_t end = text.find_first_not_of(' ', from);
    // The smaller of the two keeps the count within the line's part before `at`, also when no
    // other character than a space is found and `end` is npos. An object after four spaces gives
    // four.
    return std::string(std::min(end, at) - from, ' ');
}

bool IsHintsObject(std::string_view item) {
    engine::PlainJson json;
    std::string error;
    // An item that cannot be parsed counts as some other object, so it is left alone and the
    // search goes on.
    if (!engine::ParsePlainJson(item, json, error) || !json.IsObject()) return false;
    const engine::PlainJson* name = json.Find("name");
    return name && name->kind == engine::PlainJson::Kind::Text && name->text == "Hints";
}

std::string Number(float v) {
    if (v == 0) return "0";  // also -0
    // The shortest digits that read back as the same float, so 0.1f is written as 0.1 and no
    // precision is lost.
    return fmt::format("{}", v);
}

std::string StepText(const game::ClHint& h) {
    // Each member is compared with a default step and written only if it differs, which keeps the
    // scene file short; a step equal to the default becomes {}. The reader must therefore start
    // from the same defaults.
    const game::ClHint d;
    std::vector<std::string> parts;
    if (h.HintGroup != d.HintGroup) parts.push_back(fmt::format(R"("HintGroup": {})", h.HintGroup));
    if (h.Delay != d.Delay) parts.push_back(fmt::format(R"("Delay": {})", Number(h.Delay)));
    if (h.Move != d.Move) parts.push_back(fmt::format(R"("Move": {})", h.Move ? "true" : "false"));
    if (h.NextPos != d.NextPos)
        parts.push_back(fmt::format(R"("NextPos": [{}, {}, {}])", Number(h.NextPos.x), Number(h.NextPos.y),
                                    Number(h.NextPos.z)));
    if (h.TimeTook != d.TimeTook) parts.push_back(fmt::format(R"("TimeTook": {})", Number(h.TimeTook)));
    if (h.Error != d.Error) parts.push_back(fmt::format(R"("Error": {})", Number(h.Error)));
    if (h.Normalize != d.Normalize) parts.push_back(R"("Normalize": true)");
    if (h.PressBtnIndex != d.PressBtnIndex)
        parts.push_back(fmt::format(R"("PressBtnIndex": {})", h.PressBtnIndex));
    return "{" + fmt::format("{}", fmt::join(parts, ", ")) + "}";
}

// --- playing -----------------------------------------------------------------------------------

// The recording's steps replayed through the hint player (app/hint_replay.hpp).
struct Played {
    LevelOutcome outcome;
    std::string line;
    engine::Vec3 start{0, 0, 0};  // the magnet before the first frame
    // The index is the frame count from the start of the replay: the lead-in is read off it, and
    // the recorder's path is compared with it entry by entry.
    std::vector<engine::Vec3> path;
};

Played Replay(engine::Engine& engine, const std::string& scene, const std::vector<game::ClHint>& steps,
              std::int64_t max_frames, std::string* error) {
    HintReplayRequest request;
    request.scene = scene;
    // The request holds a pointer, not a copy, so the steps must live until ReplayHints returns.
    request.steps = &steps;
    request.max_frames = max_frames;
    HintReplay replayed = ReplayHints(engine, request, error);
    Played played;
    played.outcome = replayed.outcome;
    // The line stays empty if the scene did not load, since there is then no level to describe;
    // the reason is in `error`.
    if (replayed.loaded) played.line = OutcomeLine(scene, replayed.frames);
    played.start = replayed.start;
    played.path = std::move(replayed.path);
    return played;
}

}  // namespace

std::string HintsObjectText(const std::vector<game::ClHint>& steps, std::string_view indent) {
    // The first line has no indent, because the caller puts the object where the indent already
    // stands; the later lines add it themselves.
    std::string text = R"({"name": "Hints",)";
    text += fmt::format("\n{} \"components\": [{{\"type\": \"ClassHint_CP\", \"Hints\": [", indent);
    // Every step but the last gets a comma. With no steps the list is simply empty.
    for (std::size_t i = 0; i < steps.size(); ++i)
        text += fmt::format("\n{}   {}{}", indent, StepText(steps[i]), i + 1 < steps.size() ? "," : "");
    text += fmt::format("\n{} ]}}]}}", indent);
    return text;
}

bool PutHintsIntoSceneText(std::string& text, const std::vector<game::ClHint>& steps, std::string* error) {
    std::vector<std::pair<std::size_t, std::size_t>> items;
    std::size_t close = 0;
    if (!FindRootObjects(text, items, close, error)) return false;
    // Searched from the back, so with several "Hints" objects the last is replaced and the others
    // stay. Returning after one edit matters: the spans behind it no longer fit the changed text.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const auto [start, end] = *it;
        if (!IsHintsObject(std::string_view(text).substr(start, end - start))) continue;
        text.replace(start, end - start, HintsObjectText(steps, LineIndent(text, start)));
        return true;
    }
    // A new last root object, indented as the one before it.
    std::string indent = "    ";
    // In an empty list the object goes right before the closing bracket and needs no comma.
    // Otherwise it goes right after the last item, ahead of any space or comment that follows,
    // with the comma in front.
    std::size_t insert_at = close;
    std::string prefix;
    if (!items.empty()) {
        const auto [start, end] = items.back();
        indent = LineIndent(text, start);
        insert_at = end;
        prefix = ",";
    }
    text.insert(insert_at, prefix + "\n" + indent + HintsObjectText(steps, indent));
    return true;
}

int WriteRecordedHints(const HintRecorder& recorder, const RecordedRun& run, const RecordOptions& options,
                       std::ostream& out, std::ostream& err) {
    // The same file is read and later written, so one named by `options.out` must already exist
    // and hold an "objects" list.
    const fs::path scene_file =
        options.out.empty() ? options.content_dir / "scenes" / (options.scene + ".json") : options.out;
    engine::TextResult read = engine::ReadAllText(scene_file);
    if (!read) {
        err << "lodestone record: " << scene_file.string() << ": " << read.error << "\n";
        return 1;
    }
    std::string text = std::move(read.value);
    const ScratchDataDir scratch("record");
    // One engine serves both the probe and the check replay below.
    engine::Engine engine(std::make_unique<engine::FixedClock>(options.frame_seconds));
    std::string error;
    if (!PrepareContent(engine, options.content_dir, &error)) {
        err << "lodestone record: " << error << "\n";
        return 1;
    }
    // Where playback can carry out its first step: a probe step toward a far point shows the
    // first frame in which the hint player moves the magnet.
    game::ClHint probe;
    probe.Delay = -1;
    probe.NextPos = engine::Vec3(0, 1000, 0);
    probe.TimeTook = 0;
    // The braced list makes a temporary vector that lasts until Replay returns, which is as long
    // as the request points at it. The probe gets at most 120 frames.
    const Played probed = Replay(engine, options.scene, {probe}, 120, &error);
    // -1 means not found yet. If the entries 0 to 2 equal the start and entry 3 does not, the
    // lead-in is 3; the recorder needs it to time its steps for playback.
    std::int64_t lead_in = -1;
    for (std::size_t i = 0; i < probed.path.size() && lead_in < 0; ++i)
        if (probed.path[i] != probed.start) lead_in = static_cast<std::int64_t>(i);
    if (lead_in < 0) {
        err << "lodestone record: the hint player of " << options.scene << " never moved the magnet"
            << (error.empty() ? "" : ": " + error) << "\n";
        return 1;
    }
    std::vector<std::string> notes;
    const std::vector<game::ClHint> steps =
        recorder.Steps(options.frame_seconds, lead_in, options.group_times, options.groups, &notes);
    // Rounded up to whole frames: at 0.02 seconds a frame, the extra 10 seconds add 500 frames to
    // the recorded count.
    const auto replay_frames =
        recorder.Frames() + static_cast<std::int64_t>(std::ceil(kReplayExtraSeconds / options.frame_seconds));
    const Played replayed = Replay(engine, options.scene, steps, replay_frames, &error);
    // Replay returns no status of its own, so the error text is what tells a failed replay from a
    // finished one.
    if (!error.empty()) {
        err << "lodestone record: " << error << "\n";
        return 1;
    }
    const std::vector<engine::Vec3> path = recorder.MagnetPath();
    float deviation = 0;
    // The two runs may differ in length, so only the frames both have are compared. The largest
    // distance is printed for the reader and does not decide whether the hints are written.
    const std::size_t common = std::min(path.size(), replayed.path.size());
    for (std::size_t i = 0; i < common; ++i)
        deviation = std::max(deviation, glm::distance(path[i], replayed.path[i]));

    out << "played:      " << run.line << "\n";
    out << "hint replay: " << replayed.line << "\n";
    const int groups = game::ClassHint_CP::HighestGroup(steps);
    out << fmt::format(
        "{} steps in {} group{} from {} frames ({} with the magnet held); the magnet's path "
        "differs by at most {:.6f}\n",
        steps.size(), groups, groups == 1 ? "" : "s", recorder.Frames(), recorder.HeldFrames(), deviation);
    for (const std::string& note : notes) out << "note: " << note << "\n";
    // This is the test that guards the scene file: state and stars must both match. Two runs that
    // are still "running" match as well, so a script that does not finish the level can be
    // recorded.
    if (run.outcome.state != replayed.outcome.state || run.outcome.stars != replayed.outcome.stars) {
        err << "lodestone record: the replay ends " << replayed.outcome.state << " with "
            << replayed.outcome.stars << " stars where the game ended " << run.outcome.state << " with "
            << run.outcome.stars << "; nothing written\n";
        return 1;
    }
    // Edits the copy in memory; the file on disk is untouched until the write below, so every
    // earlier return leaves it as it was.
    if (!PutHintsIntoSceneText(text, steps, &error)) {
        err << "lodestone record: " << scene_file.string() << ": " << error << "\n";
        return 1;
    }
    if (const engine::WriteResult written = engine::WriteAllText(scene_file, text); !written) {
        err << "lodestone record: " << scene_file.string() << ": " << written.error << "\n";
        return 1;
    }
    out << "wrote the hints into " << scene_file.string() << "\n";
    return 0;
}

int RecordHints(const RecordOptions& options, std::ostream& out, std::ostream& err) {
    std::string error;
    engine::TouchScript script;
    if (!engine::ReadTouchScriptFile(options.touches, script, &error)) {
        err << "lodestone record: " << error << "\n";
        return 1;
    }
    // Declared outside the block so that the recording and its outcome outlive the engine that
    // produced them.
    HintRecorder recorder;
    RecordedRun run;
    {
        // The block ends the game's engine before WriteRecordedHints builds the one for its
        // replays.
        const ScratchDataDir scratch("record");
        engine::Engine engine(std::make_unique<engine::FixedClock>(options.frame_seconds));
        if (!PrepareContent(engine, options.content_dir, &error)) {
            err << "lodestone record: " << error << "\n";
            return 1;
        }
        game::ClassHint_CP::ShowHint = 0;
        if (!engine::SceneManager::Of(engine).LoadSceneNow(options.scene, &error)) {
            err << "lodestone record: " << error << "\n";
            return 1;
        }
        // Can be asked only after the load, since it is the scene that brings the ball controller.
        if (!game::RollTheBall::_CI) {
            err << "lodestone record: \"" << options.scene << "\" is not a level (it has no RollTheBall)\n";
            return 1;
        }
        // Read before the script is moved into the touch input below. The last entry is taken as
        // the latest, so the touches must be in order of time.
        const double last_touch = script.touches.empty() ? 0.0 : script.touches.back().time;
        // A last touch at 2 seconds plus 8 to settle is 10 seconds, or 500 frames of 0.02; a level
        // that ends sooner stops the loop earlier.
        const auto max_frames =
            static_cast<std::int64_t>(std::ceil((last_touch + kSettleSeconds) / options.frame_seconds));
        engine::ui::WidgetTouches::Of(engine);
        engine::TouchInput::Of(engine).Play(std::move(script));
        recorder.Begin();
        while (recorder.Frames() < max_frames) {
            engine.Frame();
            // Recorded before the end is tested, so the frame that wins or loses the level is part
            // of the recording.
            recorder.AfterFrame();
            if (LevelEnded()) break;
        }
        // Taken while the engine still lives, because the outcome is read from the level itself.
        run.outcome = CurrentOutcome();
        run.line = OutcomeLine(options.scene, recorder.Frames());
    }
    return WriteRecordedHints(recorder, run, options, out, err);
}

}  // namespace app
