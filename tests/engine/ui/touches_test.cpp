// The widget layer's touches: presses, releases and clicks on buttons (never through a
// disabled touch area), the last hit point following a drag and kept per engine, and screen
// pixels through the main camera.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera/camera.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/transform.hpp"
#include "engine/input/touch_input.hpp"
#include "engine/sceneio/touch_script.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/touches.hpp"
#include "engine/ui/widgets.hpp"

namespace widget_touches_test {

using engine::GameObject;
using engine::Input;
using engine::Vec2;
using engine::Vec3;
using engine::ui::Button;
using engine::ui::UICamera;
using engine::ui::WidgetCollider;

using Calls = std::vector<std::string>;
// One log is shared by the probes of both buttons, so a single comparison checks the order of
// events across them as well as their content. It outlives a fixture, hence the clearing in SetUp.
Calls calls;

// Notes what its button hears, under the button's name.
class TapProbe : public engine::Component {
  public:
    void OnPress() { calls.push_back(Owner().Name() + " press"); }
    void OnRelease() { calls.push_back(Owner().Name() + " release"); }
    void OnClick() { calls.push_back(Owner().Name() + " click"); }
    // Serves as a press handler that disables the touch area in the middle of a touch. It needs a
    // WidgetCollider on the same object, because the result of the lookup is used without a check.
    void SwitchOffTouchArea() { Owner().GetComponent<WidgetCollider>()->SetEnabled(false); }
};

// Two buttons side by side, each 2 wide, at x = 0 and x = 4; one's touch area is switched off.
class Touches : public ::testing::Test {
  protected:
    // The engine member already exists when this runs, so the objects made here land in it. Off's
    // area is disabled only after the button is wired up, so a silent log means the touch was
    // refused and not that nobody was listening.
    void SetUp() override {
        calls.clear();
        ok = &MakeButton("Ok", 0);
        off = &MakeButton("Off", 4);
        off->Owner().GetComponent<WidgetCollider>()->SetEnabled(false);
    }
    // The 2 by 2 area is centred on the object: Ok covers x from -1 to 1 and Off from 3 to 5. That
    // leaves x = 2 as a gap where a touch hits neither.
    Button& MakeButton(const std::string& name, float x) {
        GameObject& g = GameObject::Create(name);
        g.GetTransform().SetPosition({x, 0, 0});
        g.AddComponent<WidgetCollider>().Size = {2, 2};
        auto& b = g.AddComponent<Button>();
        auto& probe = g.AddComponent<TapProbe>();
        b.Pressed.Add(engine::Bind(&probe, &TapProbe::OnPress));
        b.Released.Add(engine::Bind(&probe, &TapProbe::OnRelease));
        b.Clicked.Add(engine::Bind(&probe, &TapProbe::OnClick));
        return b;
    }
    // Plays a world-unit script given as text and runs `frames` frames.
    void Play(const std::string& touches, int frames) {
        // The text is only the list of touches; the wrapping adds the units and the enclosing
        // object. Touch times count from the moment the script starts playing, and with `frames`
        // at 0 it is loaded without running a frame. A failed ASSERT leaves this helper only, so
        // the calling test carries on.
        engine::TouchScript script;
        std::string error;
        ASSERT_TRUE(engine::ReadTouchScriptText(R"({"units": "world", "touches": [)" + touches + "]}", "test",
                                                script, &error))
            << error;
        input.Play(std::move(script));
        engine.RunFrames(frames);
    }

    // The engine must stay declared before the input reference, since members are initialised in
    // this order and the lookup needs a living engine. The two button pointers are filled in by
    // SetUp.
    engine::Engine engine;
    engine::TouchInput& input = engine::TouchInput::Of(engine);
    Button* ok = nullptr;
    Button* off = nullptr;
};

// The finger lifts at a slightly different point from where it landed: a click needs both ends on
// the button, not the same spot. The up at 0.1 s falls within the 10 frames (about 0.22 s), so the
// script has run out by the end.
TEST_F(Touches, DownAndUpOnAButtonPressReleaseAndClickIt) {
    Play(R"({"t": 0, "down": [0.5, 0.5]}, {"t": 0.1, "up": [0.6, 0.4]})", 10);
    EXPECT_EQ(calls, (Calls{"Ok press", "Ok release", "Ok click"}));
    EXPECT_FALSE(input.Playing());
}

TEST_F(Touches, AFingerLeftDownIsLiftedByTheNextScriptWithoutAClick) {
    Play(R"({"t": 0, "down": [0.5, 0.5]})", 3);  // the script ends with the finger down
    EXPECT_TRUE(Input::TouchDown());
    // Starting this script lifts the finger left over from the first one. That accounts for the
    // second entry in the log, a release with no click, ahead of the full press, release and click
    // of the new touch.
    Play(R"({"t": 0, "down": [0.5, 0.5]}, {"t": 0.1, "up": [0.5, 0.5]})", 10);
    EXPECT_EQ(calls, (Calls{"Ok press", "Ok release", "Ok press", "Ok release", "Ok click"}))
        << "the new script's first down is a touch of its own";
}

TEST_F(Touches, WhatEachTouchDoes) {
    const struct {
        const char* what;
        const char* touches;
        // The expected log; inside the loop the plain name `calls` still means the shared one that
        // the probes write to.
        Calls calls;
    } cases[] = {
        {"tap in one frame",
         R"({"t": 0, "down": [0, 0]}, {"t": 0, "up": [0, 0]})",
         {"Ok press", "Ok release", "Ok click"}},
        {"lifted off the button: no click",
         R"({"t": 0, "down": [0, 0]}, {"t": 0.1, "up": [2, 0]})",
         {"Ok press", "Ok release"}},
        {"slid onto a button: nothing",
         R"({"t": 0, "down": [2, 0]}, {"t": 0.1, "move": [0, 0]},
                                           {"t": 0.2, "up": [0, 0]})",
         {}},
        {"disabled touch area", R"({"t": 0, "down": [4, 0]}, {"t": 0.1, "up": [4, 0]})", {}},
        {"edge of the area",
         R"({"t": 0, "down": [1, 1]}, {"t": 0.1, "up": [-1, -1]})",
         {"Ok press", "Ok release", "Ok click"}},
        {"not yet lifted", R"({"t": 0, "down": [0, 0]}, {"t": 5, "up": [0, 0]})", {"Ok press"}},
    };
    // The cases share one engine and one pair of buttons, so log and finger are reset around each.
    // Twenty frames are about 0.44 s: enough for the ups at 0.1 and 0.2 s, and far too short for
    // the one at 5 s.
    for (const auto& c : cases) {
        calls.clear();
        Play(c.touches, 20);
        EXPECT_EQ(calls, c.calls) << c.what;
        // The point (9, 9) lies outside both buttons, so a finger still held is let go without a
        // click. A release logged by this is wiped by the clear at the top of the next round.
        input.Deliver({0, engine::TouchPhase::Up, {9, 9}}, true);  // lift the finger for the next case
    }
}

TEST_F(Touches, AButtonHiddenWhileHeldIsNotClicked) {
    // This handler joins the logging one on the same event. The press is therefore noted and the
    // area disabled during that same press, and the up at 0.1 s finds nothing touchable.
    ok->Pressed.Add(engine::Bind(ok->Owner().GetComponent<TapProbe>(), &TapProbe::SwitchOffTouchArea));
    Play(R"({"t": 0, "down": [0, 0]}, {"t": 0.1, "up": [0, 0]})", 10);
    EXPECT_EQ(calls, (Calls{"Ok press"})) << "released and clicked only while touchable";
}

// Play gets 0 frames so that the loop can step the engine itself and take a snapshot after each
// frame.
TEST_F(Touches, TheLastHitPointAndTheFingerFollowADrag) {
    // Frames are 1/45 s: the touches land in frames 1, 10, 19 and 28.
    Play(R"({"t": 0, "down": [1, 2]}, {"t": 0.2, "move": [2, 3]}, {"t": 0.4, "move": [3, 4]},
            {"t": 0.6, "up": [3.5, 4]})",
         0);
    struct Seen {
        bool down, began, ended;
        Vec2 at;
    };
    // Entry i holds the state after frame i + 1, so a touch landing in frame 10 shows up first in
    // seen[9]. For example, the move at 0.2 s is 9 frames after the start, and seen[8] still has
    // the old point.
    std::vector<Seen> seen;
    for (int i = 0; i < 30; ++i) {
        engine.Frame();
        const engine::Vec3 hit = UICamera::LastHitPoint();
        // Compared in every frame, also before a move arrives and after the lift, so the widget
        // layer's point can't lag behind the input's by a frame.
        EXPECT_EQ(Vec2(hit), Input::TouchPosition());
        seen.push_back(
            {Input::TouchDown(), Input::TouchBegan(), Input::TouchEnded(), Input::TouchPosition()});
    }
    EXPECT_TRUE(seen[0].down && seen[0].began);
    EXPECT_EQ(seen[0].at, Vec2(1, 2));
    // Began and ended are true for a single frame each, while down holds from the press until the
    // frame of the lift.
    EXPECT_FALSE(seen[1].began);
    EXPECT_EQ(seen[8].at, Vec2(1, 2));
    EXPECT_EQ(seen[9].at, Vec2(2, 3));
    EXPECT_EQ(seen[18].at, Vec2(3, 4));
    EXPECT_TRUE(seen[26].down);
    EXPECT_TRUE(!seen[27].down && seen[27].ended);
    EXPECT_EQ(seen[27].at, Vec2(3.5f, 4));
    EXPECT_FALSE(seen[28].ended);
    EXPECT_EQ(seen[29].at, Vec2(3.5f, 4)) << "the last point stays after the finger lifts";
}

TEST_F(Touches, ScreenPixelsGoThroughTheMainCamera) {
    GameObject& cam = GameObject::Create("Main Camera");
    cam.SetTag("MainCamera");
    // The camera stands over Off. A conversion that ignored its position would put the tap at x =
    // 0 and press Ok instead, which the log would show.
    cam.GetTransform().SetPosition({4, 0, -10});
    cam.AddComponent<engine::Camera>();
    off->Owner().GetComponent<WidgetCollider>()->SetEnabled(true);
    engine::TouchScript script;
    // Built by hand with no units set, so the points are taken as screen pixels. Both touches are
    // due at time 0, which is why one frame is enough for the whole tap.
    script.touches = {{0, engine::TouchPhase::Down, {540, 960}}, {0, engine::TouchPhase::Up, {540, 960}}};
    input.Play(script);
    engine.Frame();
    EXPECT_EQ(calls, (Calls{"Off press", "Off release", "Off click"}));
    // The same touch is readable in both spaces: the pixel comes out at the camera's own x and y
    // in the world, and the screen position keeps the raw pixels.
    EXPECT_EQ(Input::TouchPosition(), Vec2(4, 0));
    EXPECT_EQ(Input::TouchScreenPosition(), Vec2(540, 960));
}

// Uses no fixture, so that the test decides when widget touches come into being. The static
// UICamera calls work on the current engine, while WidgetTouches::Of names its engine.
TEST(WidgetTouchesPerEngine, TheHitPointBelongsToItsEngine) {
    engine::Engine first;
    EXPECT_EQ(UICamera::LastHitPoint(), Vec3(0, 0, 0)) << "no widget touches yet: the origin";
    UICamera::SetLastHitPoint({1, 2, 0});
    EXPECT_EQ(engine::ui::WidgetTouches::Of(first).LastHitPoint(), Vec3(1, 2, 0));
    {
        engine::Engine second;  // current while it lives
        EXPECT_EQ(UICamera::LastHitPoint(), Vec3(0, 0, 0)) << "a new game starts with its own";
        engine::TouchInput::Of(second).Deliver({0, engine::TouchPhase::Down, {5, 5}}, true);
        EXPECT_EQ(UICamera::LastHitPoint(), Vec3(0, 0, 0)) << "without widget touches nothing records it";
        // Called for its effect, not its result: from here on the second engine records hit
        // points. Reading LastHitPoint above did not start that, so the down at (5, 5) went by
        // unrecorded and the move to (6, 5) is the first point kept.
        engine::ui::WidgetTouches::Of(second);
        engine::TouchInput::Of(second).Deliver({0, engine::TouchPhase::Move, {6, 5}}, true);
        EXPECT_EQ(UICamera::LastHitPoint(), Vec3(6, 5, 0));
    }
    // The inner scope has ended the second engine, which makes the first one current again with
    // the point set at the start.
    EXPECT_EQ(UICamera::LastHitPoint(), Vec3(1, 2, 0)) << "the first game's point is untouched";
}

}  // namespace widget_touches_test
