// Scripted touches as input hands them on: the finger's state for game code, the stream its
// receivers hear (one finger, well formed), and touch script files with their faults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/input/touch_input.hpp"
#include "engine/sceneio/touch_script.hpp"

namespace touch_input_test {

using engine::Input;
using engine::TouchPhase;
using engine::Vec2;

// Writes down what it hears, with whether game code already sees the finger down.
class Listener : public engine::TouchReceiver {
  public:
    std::vector<std::string> heard;
    void OnTouch(const engine::TouchEvent& t) override {
        // Indexed by the numeric value of the phase, so the names must stand in the order of the
        // TouchPhase values.
        static const char* const kNames[] = {"down", "move", "up"};
        // The position is cut down to a whole number. The suffix records Input::TouchDown() at the
        // moment of the call, which shows that input has changed before its receivers hear of it:
        // a down already reads as held, an up no longer does.
        heard.push_back(std::string(kNames[static_cast<int>(t.phase)]) + " " +
                        std::to_string(int(t.world.x)) + (Input::TouchDown() ? " held" : ""));
    }
    void OnTouchCancelled() override { heard.push_back("cancelled"); }
};

TEST(TouchReceivers, HearAWellFormedFingerAfterInputHasChanged) {
    using Heard = std::vector<std::string>;
    // Each case pairs the raw touches with what a receiver should hear. A second down at 4 while
    // the finger is down arrives as "move 4 held", and an up without a down arrives as a plain
    // move, so a receiver never gets two downs in a row or an up without its down.
    const struct {
        const char* what;
        std::vector<engine::Touch> touches;
        Heard heard;
    } cases[] = {
        {"a drag",
         {{0, TouchPhase::Down, {1, 0}}, {0, TouchPhase::Move, {2, 0}}, {0, TouchPhase::Up, {3, 0}}},
         {"down 1 held", "move 2 held", "up 3"}},
        {"a second down moves the finger",
         {{0, TouchPhase::Down, {1, 0}}, {0, TouchPhase::Down, {4, 0}}, {0, TouchPhase::Up, {4, 0}}},
         {"down 1 held", "move 4 held", "up 4"}},
        {"an up with nothing down, and a hover",
         {{0, TouchPhase::Up, {1, 0}}, {0, TouchPhase::Move, {2, 0}}},
         {"move 1", "move 2"}},
    };
    for (const auto& c : cases) {
        // A new engine for each case, so that a finger left down or a receiver from one case
        // cannot reach into the next.
        engine::Engine engine;
        engine::TouchInput& input = engine::TouchInput::Of(engine);
        Listener listener;
        input.AddReceiver(listener);
        input.AddReceiver(listener);  // once is enough
        // With true the points reach the listener as world positions unchanged: x 1 goes in and
        // "down 1" comes out.
        for (const engine::Touch& t : c.touches) input.Deliver(t, true);
        EXPECT_EQ(listener.heard, c.heard) << c.what;
    }

    engine::Engine engine;
    engine::TouchInput& input = engine::TouchInput::Of(engine);
    Listener listener, gone;
    input.AddReceiver(listener);
    input.AddReceiver(gone);
    // Taken out before any touch is delivered, so this listener's record must still be empty at
    // the end.
    input.RemoveReceiver(gone);
    engine::TouchScript left_down;
    left_down.world_units = true;
    left_down.touches = {{0, TouchPhase::Down, {1, 0}}};
    input.Play(left_down);
    // The script's down is due at time 0, so a single frame is enough to deliver it.
    engine.Frame();
    // An empty script replaces one that left the finger down. The receiver is told through
    // OnTouchCancelled, within the call and without another frame, so it can drop what it was
    // doing instead of taking this for a finished tap.
    input.Play({});
    EXPECT_EQ(listener.heard, (Heard{"down 1 held", "cancelled"})) << "a new script lifts the finger, no up";
    EXPECT_FALSE(Input::TouchDown());
    EXPECT_TRUE(gone.heard.empty());
}

TEST(TouchState, WithoutATouchModuleNothingIsDown) {
    // TouchInput::Of is not called here, so the static Input queries have to answer with their
    // resting values: nothing down, nothing begun and the position at zero.
    engine::Engine engine;
    engine.Frame();
    EXPECT_FALSE(Input::TouchDown());
    EXPECT_FALSE(Input::TouchBegan());
    EXPECT_EQ(Input::TouchPosition(), Vec2(0, 0));
}

TEST(TouchScripts, ReadsUnitsTimesAndPhases) {
    engine::TouchScript script;
    std::string error;
    ASSERT_TRUE(
        engine::ReadTouchScriptText(R"({"touches": [{"t": 0, "down": [10, 20]}, {"t": 0.5, "move": [11, 20]},
        {"t": 0.5, "up": [11, 21]}]})",
                                    "taps.json", script, &error))
        << error;
    // The text has no "units" key, and leaving it out means screen units.
    EXPECT_FALSE(script.world_units);
    ASSERT_EQ(script.touches.size(), 3u);
    EXPECT_EQ(script.touches[1].phase, engine::TouchPhase::Move);
    // Two touches may share the time 0.5. They keep the order of the file, so the move comes
    // before the up.
    EXPECT_DOUBLE_EQ(script.touches[2].time, 0.5);
    EXPECT_EQ(script.touches[2].point, Vec2(11, 21));
}

TEST(TouchScripts, FaultsNameTheFileAndTheTouch) {
    // Each text has a fault of its own, and the whole message is compared, so a change of wording
    // in the reader has to be made here too. Touches are counted from 0: in the script with two
    // downs the second is at fault and is named touches[1]. Faults of the script as a whole carry
    // the file name alone.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"[]", "taps.json: expected an object with \"touches\""},
        {R"({"units": "inches", "touches": []})",
         "taps.json: \"units\" is \"world\" or \"screen\", got \"inches\""},
        {R"({"touch": []})", "taps.json: unknown key \"touch\" (expected \"units\" and \"touches\")"},
        {R"({"touches": [{"t": 0, "up": [0, 0]}]})", "taps.json: touches[0]: \"up\" while the finger is up"},
        {R"({"touches": [{"t": 0, "down": [0, 0]}, {"t": 1, "down": [0, 0]}]})",
         "taps.json: touches[1]: \"down\" while the finger is already down"},
        {R"({"touches": [{"t": 1, "down": [0, 0]}, {"t": 0.5, "up": [0, 0]}]})",
         "taps.json: touches[1]: \"t\" 0.5 comes before the previous touch's 1"},
        {R"({"touches": [{"t": -1, "down": [0, 0]}]})",
         "taps.json: touches[0]: \"t\" must be a number of seconds, 0 or more, got -1"},
        {R"({"touches": [{"down": [0, 0]}]})", "taps.json: touches[0]: expected \"t\": seconds"},
        {R"({"touches": [{"t": 0, "down": [0]}]})",
         "taps.json: touches[0]: \"down\" expects a point [x, y], got [0]"},
        {R"({"touches": [{"t": 0, "down": [0, 0], "up": [0, 0]}]})",
         "taps.json: touches[0]: \"down\" and \"up\" in one touch"},
        {R"({"touches": [{"t": 0, "tap": [0, 0]}]})",
         "taps.json: touches[0]: unknown key \"tap\" (expected \"t\" and one of down, move, up)"},
    };
    for (const auto& c : cases) {
        engine::TouchScript script;
        std::string error;
        EXPECT_FALSE(engine::ReadTouchScriptText(c.text, "taps.json", script, &error)) << c.text;
        // Compared in full, with the file name in front. The reader does not open that file here;
        // the name passed in serves the message.
        EXPECT_EQ(error, c.message);
    }
    engine::TouchScript script;
    std::string error;
    EXPECT_FALSE(engine::ReadTouchScriptFile("no-such-touches.json", script, &error));
    // For a file that cannot be read only its name is looked for, and the rest of the message is
    // left open.
    EXPECT_NE(error.find("no-such-touches.json"), std::string::npos) << error;
}

}  // namespace touch_input_test
