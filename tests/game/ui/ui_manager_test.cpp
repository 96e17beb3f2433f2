// The message box and the waiting overlay on the ready-made box of content/scenes/parts: the
// buttons, their captions and colours, the answer and its waiting routine, the countdown and
// its rounding, and how the manager finds the box's parts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/sceneio/scene_file.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "game/ui/ui_manager.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using engine::GameObject;
using engine::ui::Button;
using engine::ui::Label;
using engine::ui::TextAlignment;
using game::UiManager;
using game::UiMsgResult;

// Each fixture test loads the box from its scene file into a fresh engine, drives it through
// UiManager and calls Click on Button components in place of real taps. The answer travels through
// the static UiMsgResult::Result, which all tests share, so SetUp resets it before loading. A
// started routine runs at once to its first wait and then moves on only when the test runs frames,
// which lets checks fall between a click and the waiting routine's next look. Overlay tests fix
// the frame length and read the counter frame by frame. The last two tests build small boxes of
// their own from scene text.
const std::filesystem::path kMsgBox =
    std::filesystem::path(LODESTONE_TEST_CONTENT_DIR) / "scenes/parts/MsgBox.json";

// Runs the box the way the game's services do: nested in a routine of its own.
class MsgBoxCaller : public engine::Component {
  public:
    bool done = false;
    // Starts at a value that is neither a button number, the background's 0 nor the unanswered -1,
    // so a routine that never finished can't pass for one that did.
    std::int32_t answer = -99;
    std::int64_t done_frame = -1;

    // The strings are taken by value so that the coroutine frame owns them through the whole wait.
    // Reference parameters would dangle, since the temporaries built for the call die at the end
    // of the statement that starts the routine.
    engine::Routine Ask(std::string msg, bool tap_to_close, std::string b1, std::string b2, std::string b3) {
        co_await UiManager::_CI->SyncShowMsgToUser(msg, TextAlignment::Justified, tap_to_close, b1, b2, b3,
                                                   "", "", "008005");
        done = true;
        answer = UiMsgResult::Result;
        done_frame = engine::Time::FrameCount();
    }
};

class MsgBox : public ::testing::Test {
  protected:
    void SetUp() override {
        // The answer is static and outlives each test's engine, so one left by an earlier test has
        // to be cleared here.
        UiMsgResult::Result = -1;
        ui = LoadBox();
        ASSERT_NE(ui, nullptr);
        manager = ui->GetComponent<UiManager>();
        box = ui->FindChild("MsgShow");
        hang = ui->FindChild("WaitingHang");
        ASSERT_TRUE(manager && box && hang);
        // The caller sits on an object of its own, outside the box's tree, so it survives when a
        // test destroys ui.
        caller = &GameObject::Create("Caller").AddComponent<MsgBoxCaller>();
    }

    // Fails with ADD_FAILURE and a null result because gtest's ASSERT macros work only in
    // functions returning void; the caller asserts on the pointer.
    GameObject* LoadBox() {
        engine::SceneContents contents;
        std::string error;
        if (!engine::ReadSceneFile(kMsgBox, contents, &error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        // Ownership of the root passes to the engine, and the returned pointer is only borrowed.
        // at(0) throws if the scene file holds no root object.
        return &engine.AdoptRoot(std::move(contents.roots.at(0)));
    }

    // Paths are relative to MsgShow, not to the scene root, and parts are found while the box is
    // still hidden.
    GameObject& Part(const char* path) const {
        GameObject* g = box->FindChild(path);
        EXPECT_NE(g, nullptr) << path;
        return *g;
    }
    // The Label sits on the button object itself, so its Owner() also tells whether that button is
    // shown.
    Label& ButtonLabel(int n) const {
        return *Part(("Btns/Btn" + std::to_string(n)).c_str()).GetComponent<Label>();
    }
    void Click(const char* path) const { Part(path).GetComponent<Button>()->Click(); }
    Label& Counter() const { return *hang->FindChild("Counter")->GetComponent<Label>(); }

    void ShowThreeButtons(std::string_view col1, std::string_view col2, std::string_view col3) {
        manager->ShowMsgToUser("Rate?", TextAlignment::Justified, false, "[c][FF1900]NEVER![-][/c]", "Later",
                               "Sure", col1, col2, col3);
    }

    // Declared before the engine so that it is already capturing when SetUp loads the box, and is
    // destroyed only after the engine. Swapping the two would change both.
    testsupport::LogCapture log;
    engine::Engine engine;
    // These pointers are borrowed from objects the engine owns; don't use ui, manager, box or hang
    // once ui has been destroyed.
    GameObject* ui = nullptr;
    UiManager* manager = nullptr;
    GameObject* box = nullptr;
    GameObject* hang = nullptr;
    MsgBoxCaller* caller = nullptr;
};

TEST_F(MsgBox, TheReadyMadeBoxIsFoundWholeAndStartsHidden) {
    // An empty log means the manager found its parts without complaint. front() is evaluated only
    // when the check fails, so it never runs on an empty list.
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().message;
    EXPECT_EQ(UiManager::_CI.Get(), manager);
    EXPECT_EQ(manager->MsgShowLabel->Owner().Name(), "Text");
    EXPECT_EQ(manager->ColliderMsg->Owner().Name(), "BgCollider");
    EXPECT_EQ(manager->MsgBtn1->Owner().Name(), "Btn1");
    EXPECT_EQ(manager->MsgBtn3->Owner().Name(), "Btn3");
    EXPECT_EQ(manager->WaitingHangCounter->Owner().Name(), "Counter");
    EXPECT_FALSE(box->ActiveSelf());
    EXPECT_FALSE(hang->ActiveSelf());
}

TEST_F(MsgBox, CaptionsColoursAndShadows) {
    ShowThreeButtons("", "000000", "008005");
    EXPECT_TRUE(box->ActiveInHierarchy());
    // A caption's own markup is kept as it is and keeps the shadow; "000000" is no colour.
    EXPECT_EQ(ButtonLabel(1).Text, "[c][FF1900]NEVER![-][/c]");
    EXPECT_TRUE(ButtonLabel(1).EffectShadow);
    EXPECT_EQ(ButtonLabel(2).Text, "Later");
    EXPECT_TRUE(ButtonLabel(2).EffectShadow);
    EXPECT_EQ(ButtonLabel(3).Text, "[c][008005]Sure[-][/c]");
    EXPECT_FALSE(ButtonLabel(3).EffectShadow);
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(ButtonLabel(n).Owner().ActiveInHierarchy()) << n;

    // "000000" and the empty colour give one and the same button, whatever was there before.
    for (const char* none : {"", "000000"}) {
        // The first pass follows a green, shadowless third button left by the call above, so the
        // plain caption and the shadow must both be restored, not merely left alone.
        ShowThreeButtons("008005", "008005", none);
        EXPECT_EQ(ButtonLabel(3).Text, "Sure") << none;
        EXPECT_TRUE(ButtonLabel(3).EffectShadow) << none;
    }
}

TEST_F(MsgBox, MessageTextAlignmentAndBackgroundFollowTheCall) {
    ShowThreeButtons("", "", "");
    // A reference to the live label, so the checks further down see what each later call wrote.
    const auto& text = *manager->MsgShowLabel;
    EXPECT_EQ(text.Text, "Rate?");
    EXPECT_EQ(text.Alignment, TextAlignment::Justified);
    EXPECT_FALSE(manager->ColliderMsg->Enabled());

    for (const TextAlignment alignment : {TextAlignment::Justified, TextAlignment::Left}) {
        // Sets the opposite state first: centred text, three buttons and a background that doesn't
        // close. The short forms must then overwrite all of it.
        manager->ShowMsgToUser("before", TextAlignment::Center, false, "A", "B", "C", "", "", "");
        if (alignment == TextAlignment::Justified)
            manager->ShowMsgJustified("Collect 3 Stars to unlock next stage.");
        else
            manager->ShowMsgLeft("Collect 3 Stars to unlock next stage.");
        EXPECT_EQ(text.Text, "Collect 3 Stars to unlock next stage.");
        EXPECT_EQ(text.Alignment, alignment);
        EXPECT_TRUE(manager->ColliderMsg->Enabled());
        for (int n = 1; n <= 3; ++n) EXPECT_FALSE(ButtonLabel(n).Owner().ActiveSelf()) << n;
    }

    manager->ShowMsgAboutUs();
    EXPECT_EQ(text.Alignment, TextAlignment::Left);
    EXPECT_EQ(std::count(text.Text.begin(), text.Text.end(), '\n'), 4) << "five lines";
    EXPECT_NE(text.Text.find("Lodestone Games"), std::string::npos);
}

TEST_F(MsgBox, EachButtonReportsItsNumberAndClosesTheBox) {
    for (int n = 1; n <= 3; ++n) {
        ShowThreeButtons("", "", "");
        // From the second round on this also proves that showing the box clears the previous
        // button's number.
        EXPECT_EQ(UiMsgResult::Result, -1);
        Click(("Btns/Btn" + std::to_string(n)).c_str());
        EXPECT_EQ(UiMsgResult::Result, n);
        EXPECT_FALSE(box->ActiveSelf());
    }
}

TEST_F(MsgBox, TheBackgroundClosesOnlyTapToCloseMessages) {
    ShowThreeButtons("", "", "");
    Click("BgCollider");
    // Click reaches the button directly even though its collider is disabled, and the answer still
    // stays at -1.
    EXPECT_EQ(UiMsgResult::Result, -1);
    EXPECT_TRUE(box->ActiveSelf());

    manager->ShowMsgJustified("Sorry...");
    Click("BgCollider");
    EXPECT_EQ(UiMsgResult::Result, 0);
    EXPECT_FALSE(box->ActiveSelf());
}

TEST_F(MsgBox, ShowingTheBoxOrWakingItsResultClearsAnOldAnswer) {
    UiMsgResult::Result = 3;
    // Activates the object without the manager, so the reset seen next comes from the box's own
    // component.
    box->SetActive(true);
    EXPECT_EQ(UiMsgResult::Result, -1);
    box->GetComponent<UiMsgResult>()->PressedMe(2);
    EXPECT_EQ(UiMsgResult::Result, 2);
    EXPECT_FALSE(box->ActiveSelf());
    manager->ShowMsgLeft("again");
    EXPECT_EQ(UiMsgResult::Result, -1);
}

TEST_F(MsgBox, TheWaitEndsInTheFirstFrameWithAnAnswerAndNeverInTheFrameItShows) {
    UiMsgResult::Result = 1;  // an old answer does not count
    caller->StartRoutine(caller->Ask("No buttons", true, "", "", ""));
    // Checked before any frame has run: empty captions hide their buttons as soon as the routine
    // starts.
    for (int n = 1; n <= 3; ++n) EXPECT_FALSE(ButtonLabel(n).Owner().ActiveSelf()) << n;
    engine.RunFrames(3);
    EXPECT_FALSE(caller->done);

    Click("BgCollider");  // a tap anywhere on the background
    EXPECT_FALSE(caller->done);
    // The click only stores the answer; the routine sees it in the next frame. If the count reads
    // 3 at the click, done_frame must be 4.
    const std::int64_t answered_in = engine::Time::FrameCount() + 1;
    engine.Frame();
    EXPECT_TRUE(caller->done);
    EXPECT_EQ(caller->answer, 0);
    EXPECT_EQ(caller->done_frame, answered_in);
}

TEST_F(MsgBox, ASecondMessageKeepsTheWaitGoingUntilItIsAnswered) {
    caller->StartRoutine(caller->Ask("First", false, "A", "B", "C"));
    engine.Frame();
    // Answered and at once replaced, before the waiting routine looked: it keeps waiting.
    Click("Btns/Btn1");
    // Showing the second message resets the stored 1 to -1 before the routine resumes, so the
    // first answer is lost to it. The lone caption is the second one, and its button still answers
    // 2, its fixed number.
    manager->ShowMsgToUser("Second", TextAlignment::Left, false, "", "Ok", "", "", "", "");
    engine.RunFrames(2);
    EXPECT_FALSE(caller->done);
    EXPECT_TRUE(box->ActiveSelf());
    EXPECT_EQ(manager->MsgShowLabel->Text, "Second");

    Click("Btns/Btn2");
    engine.Frame();
    EXPECT_TRUE(caller->done);
    EXPECT_EQ(caller->answer, 2);
}

TEST_F(MsgBox, TheWaitEndsUnansweredWhenTheBoxIsGone) {
    caller->StartRoutine(caller->Ask("Rate?", false, "No", "Later", "Sure"));
    engine.Frame();
    engine::Destroy(ui);  // a scene load, say, while the caller lives on
    engine.RunFrames(2);
    EXPECT_TRUE(caller->done);
    // The -1 shows that the routine ran to its end and copied the unanswered result, as the field
    // began at -99.
    EXPECT_EQ(caller->answer, -1);
    EXPECT_TRUE(log.Contains("went away unanswered"));
}

// ---- the waiting overlay ---------------------------------------------------------------------

// Readings of the overlay after each step: the counter's text, or "-" while it is hidden, and
// "off" once the overlay is hidden.
std::vector<std::string> Readings(engine::Engine& engine, GameObject& hang, Label& counter, int frames) {
    std::vector<std::string> out;
    // The state is read before the exit test, so the result holds frames + 1 entries, the first
    // taken before any frame runs.
    for (int i = 0;; ++i) {
        if (!hang.ActiveSelf())
            out.push_back("off");
        else
            out.push_back(counter.Owner().ActiveSelf() ? counter.Text : "-");
        if (i == frames) return out;
        engine.Frame();
    }
}

using Strings = std::vector<std::string>;

TEST_F(MsgBox, TheCountdownRoundsHalvesToEvenAndHidesAfterZero) {
    // A quarter second is exact in binary, so the timer lands precisely on the halves and on zero;
    // a step such as 0.1 would blur the rounding cases.
    static_cast<engine::FixedClock&>(engine.GetClock()).SetFrameSeconds(0.25);
    // Ties go to the even number: 2.5 and 1.5 both show 2, and 0.5 shows 0. So 2 lasts five
    // readings, and the overlay goes off in the frame the timer reaches 0.
    manager->StartRoutine(manager->SyncEnableWaitingHang(3, false, true));
    // Timer: 3, 2.75, 2.5, 2.25, 2, 1.75, 1.5, 1.25, 1, 0.75, 0.5, 0.25, 0.
    EXPECT_EQ(Readings(engine, *hang, Counter(), 13),
              (Strings{"3", "3", "2", "2", "2", "2", "2", "1", "1", "1", "0", "0", "off", "off"}));
    EXPECT_FALSE(Counter().Owner().ActiveSelf());
}

TEST_F(MsgBox, TheCounterIsWrittenOnlyWhenItsNumberChanges) {
    static_cast<engine::FixedClock&>(engine.GetClock()).SetFrameSeconds(0.25);
    manager->StartRoutine(manager->SyncEnableWaitingHang(2, false, true));
    Counter().Text = "mark";  // 2 -> 1.75 still shows 2
    engine.Frame();
    EXPECT_EQ(Counter().Text, "mark");
    // The timer passes 1.5, which still rounds to 2, and reaches 1.25, where the number becomes 1
    // and the mark is overwritten.
    engine.RunFrames(2);  // 1.25
    EXPECT_EQ(Counter().Text, "1");
}

TEST_F(MsgBox, TheCountdownRunsOnScaledOrRealTime) {
    static_cast<engine::FixedClock&>(engine.GetClock()).SetFrameSeconds(0.25);
    engine::Time::SetTimeScale(2);
    // The second argument picks real time: at scale 2 a frame still takes 0.25 off here, while the
    // scaled countdown below loses 0.5 a frame.
    manager->StartRoutine(manager->SyncEnableWaitingHang(1, true, true));  // 1, 0.75, 0.5, 0.25, 0
    EXPECT_EQ(Readings(engine, *hang, Counter(), 4), (Strings{"1", "1", "0", "0", "off"}));
    manager->StartRoutine(manager->SyncEnableWaitingHang(1, false, true));  // 1, 0.5, 0
    EXPECT_EQ(Readings(engine, *hang, Counter(), 2), (Strings{"1", "0", "off"}));
    // The scale is set through a static call, so it is put back for the tests that follow.
    engine::Time::SetTimeScale(1);
}

TEST_F(MsgBox, ACountdownOfNothingShowsNothing) {
    for (float timer : {0.0f, -2.0f}) {
        manager->StartRoutine(manager->SyncEnableWaitingHang(timer, false, true));
        // No frame has run yet, so the routine must turn down a zero or negative time on its very
        // first step.
        EXPECT_FALSE(hang->ActiveSelf()) << timer;
        EXPECT_FALSE(Counter().Owner().ActiveSelf()) << timer;
    }
}

TEST_F(MsgBox, WithoutACounterTheOverlayWaitsItsTimeAndTheCounterStaysHidden) {
    static_cast<engine::FixedClock&>(engine.GetClock()).SetFrameSeconds(0.25);
    manager->StartRoutine(manager->SyncEnableWaitingHang(1, false, false));
    EXPECT_EQ(Readings(engine, *hang, Counter(), 5), (Strings{"-", "-", "-", "-", "off", "off"}));

    manager->EnableWaitingHang(true);
    EXPECT_TRUE(hang->ActiveSelf());
    manager->EnableWaitingHang(false);
    EXPECT_FALSE(hang->ActiveSelf());
}

TEST_F(MsgBox, TheNewestManagerIsTheOneCallersReach) {
    GameObject* second = LoadBox();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(UiManager::_CI.Get(), second->GetComponent<UiManager>());
    engine::Destroy(second);
    engine.Frame();
    // The pointer ends up empty and doesn't fall back to the first manager, although that one is
    // still alive.
    EXPECT_FALSE(UiManager::_CI);
}

// ---- finding the parts -----------------------------------------------------------------------

GameObject* AdoptText(engine::Engine& engine, const char* text) {
    engine::SceneContents contents;
    std::string error;
    EXPECT_TRUE(engine::ReadSceneText(text, "box", contents, &error)) << error;
    // A text without roots gives null, which the tests assert on before using the object.
    return contents.roots.empty() ? nullptr : &engine.AdoptRoot(std::move(contents.roots[0]));
}

TEST(MsgBoxParts, NamesAreFoundInAnyLetterCaseAndAtAnyDepth) {
    engine::Engine engine;
    testsupport::LogCapture log;
    GameObject* ui = AdoptText(engine, R"({"format": 1, "objects": [
      {"name": "Ui", "components": [{"type": "UiManager", "MsgShowGo": "Ui/Box", "WaitingHangGo": "Ui/Hang"}],
       "children": [
         {"name": "Hang", "active": false, "components": [{"type": "Label", "Text": "on the overlay"}]},
         {"name": "Box", "active": false, "components": [{"type": "UiMsgResult"}], "children": [
           {"name": "Panel", "children": [
             {"name": "Msg", "components": [{"type": "Label"}]},
             {"name": "bgCOLLIDER", "components": [{"type": "WidgetCollider"}]},
             {"name": "BTNS", "children": [
               {"name": "Row", "children": [
                 {"name": "btn1", "components": [{"type": "Label"}]},
                 {"name": "BTN2", "components": [{"type": "Label"}]}]},
               {"name": "bTn3", "components": [{"type": "Label"}]}]}]}]}]}]})");
    ASSERT_NE(ui, nullptr);
    const auto* m = ui->GetComponent<UiManager>();
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().message;
    EXPECT_EQ(m->WaitingHangCounter->Owner().Name(), "Hang");  // the overlay itself comes first
    EXPECT_EQ(m->MsgShowLabel->Owner().Name(), "Msg");
    EXPECT_EQ(m->ColliderMsg->Owner().Name(), "bgCOLLIDER");
    EXPECT_EQ(m->MsgBtn1->Owner().Name(), "btn1");
    EXPECT_EQ(m->MsgBtn2->Owner().Name(), "BTN2");
    EXPECT_EQ(m->MsgBtn3->Owner().Name(), "bTn3");
}

TEST(MsgBoxParts, MissingPartsAreReportedAndTheRestStillWorks) {
    engine::Engine engine;
    testsupport::LogCapture log;
    // This box carries no UiMsgResult component, so the -1 expected at the end can come only from
    // ShowMsgToUser itself.
    UiMsgResult::Result = 3;
    GameObject* ui = AdoptText(engine, R"({"format": 1, "objects": [
      {"name": "Ui", "components": [{"type": "UiManager", "MsgShowGo": "Ui/Box"}], "children": [
        {"name": "Box", "active": false, "children": [
          {"name": "Text", "components": [{"type": "Label"}]},
          {"name": "Btns", "children": [{"name": "Btn1", "components": [{"type": "Label"}]}]}]}]}]})");
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(log.Contains("has no \"BgCollider\" with a WidgetCollider"));
    EXPECT_TRUE(log.Contains("has no \"Btn2\" with a Label"));
    EXPECT_TRUE(log.Contains("has no \"Btn3\" with a Label"));
    // The three errors are the background and the two buttons; leaving WaitingHangGo unset adds
    // none.
    EXPECT_EQ(log.Messages(engine::LogKind::Error).size(), 3u);  // no overlay is no fault

    auto* m = ui->GetComponent<UiManager>();
    // Passes captions for two buttons that don't exist, and the next call switches an overlay that
    // isn't there; both must pass over the gaps and leave the first button working.
    m->ShowMsgToUser("Still shown", TextAlignment::Left, true, "Ok", "No", "Maybe", "", "", "");
    m->EnableWaitingHang(true);
    engine.Frame();
    EXPECT_TRUE(ui->FindChild("Box")->ActiveSelf());
    EXPECT_EQ(ui->FindChild("Box/Btns/Btn1")->GetComponent<Label>()->Text, "Ok");
    EXPECT_EQ(UiMsgResult::Result, -1);
}

}  // namespace
