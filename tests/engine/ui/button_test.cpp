// Buttons: when they answer (active object, enabled button, enabled touch area), the order of
// the scene's action list and the code's event, copies, and the touch area's rectangle. Read
// from a scene file, as the message box is.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/reflect/instantiate.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/sceneio/scene_file.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_types.hpp"

namespace {

using engine::GameObject;
using engine::ui::Button;
using engine::ui::WidgetCollider;

// Global because the listener added to Clicked captures nothing and so has no other place to
// write. It outlives each test, hence the clearing before every use.
std::vector<std::string> g_calls;

// What the button's action lists call.
class ButtonProbe : public engine::Component {
  public:
    // The loop test fills this from scene data with an entry that calls RunAgain on the same
    // probe, so Invoke is reached again from within itself.
    engine::ActionList Again;
    void Note(const std::string& what) { g_calls.push_back(what); }
    void RunAgain() { Again.Invoke(); }
};

void DeclareButtonProbe(engine::TypeBuilder<ButtonProbe>& t) {
    // These strings are the names scene data uses for the type, matched by the "operation" and
    // "Again" entries in the JSON below; renaming one means changing the scenes too.
    t.Field("Again", &ButtonProbe::Again);
    t.Operation("Note", &ButtonProbe::Note);
    t.Operation("RunAgain", &ButtonProbe::RunAgain);
}

}  // namespace

// Defined outside the unnamed namespace because it belongs to testsupport, yet it can still use
// ButtonProbe, which is visible throughout this source file. It has to run before a scene naming
// ButtonProbe is read.
void testsupport::RegisterButtonTestTypes() {
    engine::RegisterComponent<ButtonProbe>("ButtonProbe", &DeclareButtonProbe);
}

namespace {

// Ok is a child of Panel, so hiding Panel makes Ok inactive in the hierarchy without touching Ok's
// own flag. In OnClick the note comes before the hiding call, and the tests expect both the note
// and the code's event to be heard. The turn, the uneven scale and the off-centre touch area serve
// the rectangle test at the end.
constexpr const char* kScene = R"({
  "format": 1,
  "objects": [
    {"name": "Probe", "components": [{"type": "ButtonProbe"}]},
    {"name": "Panel", "children": [
      {"name": "Ok", "transform": {"position": [2, 1], "rotation": 90, "scale": [2, 1, 1]},
       "components": [
         {"type": "Label", "Text": "[c][008005]OK[-][/c]", "Color": "#FF0000", "Alignment": "Justified",
          "EffectShadow": true},
         {"type": "WidgetCollider", "Size": [3, 1], "Center": [0.5, 0]},
         {"type": "Button",
          "OnPress": [{"target": "Probe", "operation": "Note", "args": ["press"]}],
          "OnRelease": [{"target": "Probe", "operation": "Note", "args": ["release"]}],
          "OnClick": [{"target": "Probe", "operation": "Note", "args": ["click"]},
                      {"target": "Panel", "operation": "SetActive", "args": [false]}]}
       ]}
    ]}
  ]
})";

class Buttons : public ::testing::Test {
  protected:
    // One test calls this again for each of its cases, so it must reset everything it touches: the
    // call log, the three pointers and the listener on the new button.
    void SetUp() override {
        g_calls.clear();
        engine::SceneContents contents;
        std::string error;
        ASSERT_TRUE(engine::ReadSceneText(kScene, "buttons", contents, &error)) << error;
        // Ownership of each root moves to the engine; the contents object is only a carrier and
        // may go out of scope afterwards.
        for (auto& root : contents.roots) engine.AdoptRoot(std::move(root));
        ok = engine.Find("Panel/Ok");
        ASSERT_NE(ok, nullptr);
        button = ok->GetComponent<Button>();
        collider = ok->GetComponent<WidgetCollider>();
        ASSERT_TRUE(button && collider);
        button->Clicked.Add(+[] { g_calls.push_back("clicked event"); });
    }
    // Presses, releases and clicks, and returns what was heard.
    std::vector<std::string> Tap() {
        // Cleared first, so the result holds this tap alone; a button that doesn't answer gives an
        // empty list.
        g_calls.clear();
        button->Press();
        button->Release();
        button->Click();
        return g_calls;
    }

    engine::Engine engine;
    GameObject* ok = nullptr;
    Button* button = nullptr;
    WidgetCollider* collider = nullptr;
};

using Calls = std::vector<std::string>;

TEST_F(Buttons, SceneDataSetsEveryWidgetField) {
    const auto* label = ok->GetComponent<engine::ui::Label>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text, "[c][008005]OK[-][/c]");
    // A colour written with six digits has no alpha part and comes out opaque.
    EXPECT_EQ(label->Color, (engine::ColorRGBA{1, 0, 0, 1}));
    EXPECT_EQ(label->Alignment, engine::ui::TextAlignment::Justified);
    EXPECT_TRUE(label->EffectShadow);
    EXPECT_EQ(collider->Size, engine::Vec2(3, 1));
    EXPECT_EQ(button->OnClick.Size(), 2u);
}

TEST_F(Buttons, ActionListsRunBeforeTheEventAndTheClickStillReachesCode) {
    // The click's second call hides the panel the button sits on: the event is heard anyway.
    EXPECT_EQ(Tap(), (Calls{"press", "release", "click", "clicked event"}));
    // Proves that the hiding call really ran, since SetActive leaves no entry in the call log.
    EXPECT_FALSE(ok->ActiveInHierarchy());
}

TEST_F(Buttons, AnswerOnlyWhileActiveEnabledAndTouchable) {
    // Each case breaks a single condition and leaves the others intact, so a failure names the
    // condition that was ignored. The lambdas capture nothing and therefore fit a plain function
    // pointer.
    const struct {
        const char* what;
        void (*change)(GameObject& ok, Button& b, WidgetCollider& c);
    } cases[] = {
        {"collider disabled", [](GameObject&, Button&, WidgetCollider& c) { c.SetEnabled(false); }},
        {"button disabled", [](GameObject&, Button& b, WidgetCollider&) { b.SetEnabled(false); }},
        {"object hidden", [](GameObject& ok, Button&, WidgetCollider&) { ok.SetActive(false); }},
        {"parent hidden", [](GameObject& ok, Button&, WidgetCollider&) { ok.Parent()->SetActive(false); }},
        {"no collider", [](GameObject&, Button&, WidgetCollider& c) { engine::Destroy(&c); }},
    };
    for (const auto& c : cases) {
        // The old scene goes first, so that looking up Panel/Ok in SetUp can't find the previous
        // case's button, already changed.
        engine.DestroySceneObjects();
        SetUp();  // a fresh scene per case
        c.change(*ok, *button, *collider);
        engine.Frame();  // carries out a destruction
        // In the last case the collider pointer is stale by now, so only the button is used from
        // here on.
        EXPECT_FALSE(button->IsInteractable()) << c.what;
        EXPECT_TRUE(Tap().empty()) << c.what;
    }
}

TEST_F(Buttons, AnswerAgainOnceTheColliderIsEnabledAgain) {
    collider->SetEnabled(false);
    EXPECT_TRUE(Tap().empty());
    collider->SetEnabled(true);
    // Four entries are the press, the release, the click and the code's event, the same as for a
    // button that was never disabled.
    EXPECT_EQ(Tap().size(), 4u);
}

TEST_F(Buttons, ACopyKeepsTheActionListsButNotTheCodesListeners) {
    GameObject& copy = engine::Instantiate(*ok);
    auto* copied = copy.GetComponent<Button>();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->Clicked.Empty());
    g_calls.clear();
    // The copy brings its own touch area along, so it answers at once. Its list still reaches the
    // Probe outside the copied object, while the missing "clicked event" shows that the listener
    // stayed with the original.
    copied->Click();
    EXPECT_EQ(g_calls, (Calls{"click"}));
}

TEST(ButtonLoops, ListsAndPressesThatComeBackToThemselvesRunOnceAndSaySo) {
    // A button that presses itself, two that click each other, and a list that runs itself:
    // each would recurse until the stack ran out.
    constexpr const char* kLoops = R"({"format": 1, "objects": [
      {"name": "Probe", "components": [{"type": "ButtonProbe", "Again": [
        {"target": "Probe", "operation": "Note", "args": ["again"]},
        {"target": "Probe", "operation": "RunAgain"}]}]},
      {"name": "Self", "components": [{"type": "WidgetCollider"}, {"type": "Button", "OnPress": [
        {"target": "Probe", "operation": "Note", "args": ["self"]},
        {"target": "Self", "operation": "Press"}]}]},
      {"name": "A", "components": [{"type": "WidgetCollider"}, {"type": "Button", "OnClick": [
        {"target": "Probe", "operation": "Note", "args": ["a"]}, {"target": "B", "operation": "Click"}]}]},
      {"name": "B", "components": [{"type": "WidgetCollider"}, {"type": "Button", "OnClick": [
        {"target": "Probe", "operation": "Note", "args": ["b"]}, {"target": "A", "operation": "Click"}]}]}
    ]})";
    // A plain test with its own engine, since the fixture would load the other scene and its Probe
    // as well.
    engine::Engine engine;
    engine::SceneContents contents;
    std::string error;
    ASSERT_TRUE(engine::ReadSceneText(kLoops, "loops", contents, &error)) << error;
    for (auto& root : contents.roots) engine.AdoptRoot(std::move(root));
    auto* self = engine.Find("Self")->GetComponent<Button>();
    auto* a = engine.Find("A")->GetComponent<Button>();
    auto* probe = engine.Find("Probe")->GetComponent<ButtonProbe>();
    const struct {
        const char* what;
        // Held as std::function because these starters capture local pointers, which a plain
        // function pointer can't do.
        std::function<void()> start;
        Calls heard;
        const char* logged;
    } cases[] = {
        {"self",
         [&] { self->Press(); },
         {"self"},
         "Button \"Self\": Press from inside its own Press; skipped"},
        {"pair", [&] { a->Click(); }, {"a", "b"}, "Button \"A\": Click from inside its own Click; skipped"},
        {"list", [&] { probe->RunAgain(); }, {"again"}, "invoked again from inside its own run; skipped"},
    };
    // Traced for the pair: A notes "a" and clicks B, B notes "b" and clicks A, and that second
    // click on A is refused because A's first is still running. That leaves two notes and one
    // error, which names A.
    for (const auto& c : cases) {
        // Twice: the guard is lifted once the outer run is over.
        for (int round = 0; round < 2; ++round) {
            // A fresh capture for each round keeps the count at one error; a shared one would hold
            // two in the second round.
            testsupport::LogCapture log;
            g_calls.clear();
            c.start();
            EXPECT_EQ(g_calls, c.heard) << c.what;
            // Asserted rather than expected, because the next check reads the first message and
            // there must be one.
            ASSERT_EQ(log.Messages(engine::LogKind::Error).size(), 1u) << c.what;
            EXPECT_NE(log.Messages(engine::LogKind::Error)[0].find(c.logged), std::string::npos)
                << log.Messages(engine::LogKind::Error)[0];
        }
    }
}

TEST_F(Buttons, TheTouchAreaFollowsTheObjectsPositionTurnAndScale) {
    // At (2, 1), turned a quarter to the left, twice as wide along its own x: the local
    // rectangle x in [-1, 2], y in [-0.5, 0.5] covers world x in [1.5, 2.5], y in [-1, 5].
    const struct {
        // Points lie 0.1 inside or outside an edge, so rounding can't decide a case. For (2, 4.9),
        // undoing the position, turn and scale gives local x = 3.9 / 2 = 1.95, inside the limit of
        // 2; for (2, 5.1) it is 2.05, outside.
        engine::Vec2 point;
        bool inside;
    } cases[] = {
        {{2, 1}, true},    {{2, 4.9f}, true},  {{2, 5.1f}, false}, {{2, -0.9f}, true}, {{2, -1.1f}, false},
        {{1.6f, 3}, true}, {{1.4f, 3}, false}, {{2.4f, 3}, true},  {{2.6f, 3}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(collider->Contains(c.point), c.inside) << c.point.x << "," << c.point.y;
}

}  // namespace
