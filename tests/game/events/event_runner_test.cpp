// The lifecycle event runner and the trigger operations: the order of the moments, delays in
// scaled and unscaled time, self-deactivation, the "Player" filter on trigger moments, the
// conditions of EventOperations, message fan-out down a subtree, Disabler, SetScaleTo1, and
// action lists refused at load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/physics3d.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/sceneio/scene_file.hpp"
#include "game/events/event_runner.hpp"
#include "game/events/trigger_operations.hpp"
#include "tests/game/events/events_probe.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_types.hpp"

namespace testsupport {

// The journal is one function-local static shared by every test in the program, so entries outlive
// a test until something clears it. Callers get a reference and may clear it in place.
std::vector<std::string>& EventsJournal() {
    static std::vector<std::string> journal;
    return journal;
}

// The names given here are the ones that action lists and message senders use to find an
// operation, so they must match the strings "Hit", "Ping" and "Take" used in the tests below.
void RegisterEventsTestTypes() {
    engine::RegisterComponent<EventsProbe>("EventsTest.Probe", [](engine::TypeBuilder<EventsProbe>& t) {
        t.Operation("Hit", &EventsProbe::Hit);
        t.Operation("Ping", &EventsProbe::Ping);
        t.Operation("Take", &EventsProbe::Take);
    });
}

}  // namespace testsupport

namespace {

using engine::GameObject;
using engine::Vec3;
using game::EventOperations;
using game::EventRunner;
using testsupport::EventsJournal;
using testsupport::EventsProbe;
using Journal = std::vector<std::string>;

// Members are initialised in declaration order, so the engine is constructed before
// GameObject::Create and AddComponent run for the probe. The probe members are references only;
// the fixture does not own the object.
struct EventsWorld : ::testing::Test {
    engine::Engine engine;
    testsupport::LogCapture log;
    GameObject& probe_object = GameObject::Create("Probe");
    EventsProbe& probe = probe_object.AddComponent<EventsProbe>();

    EventsWorld() { EventsJournal().clear(); }

    // Appends a call of the probe's Hit to the list, which later shows in the journal as "Probe:"
    // plus the text. A failed ASSERT_TRUE leaves only this helper, so the calling test carries on
    // with the action absent.
    void Call(engine::ActionList& list, const std::string& what) {
        ASSERT_TRUE(list.Add(probe, "Hit", {what}));
    }
    void RunSeconds(double real_seconds) {
        // Steps are counted at 45 frames per real second whatever the time scale, and adding 0.5
        // before the cast rounds to the nearest frame: 0.2 s gives 9 frames, 2 s gives 90.
        engine.RunFrames(static_cast<std::int64_t>(real_seconds * 45.0 + 0.5));
    }
};

// An EventRunner on an object that is made outside the world and set up by `edit` first.
EventRunner& MakeRunner(engine::Engine& engine, const std::function<void(EventRunner&)>& edit,
                        GameObject** out = nullptr) {
    // The object stays detached until its lists and delays are filled in, because adoption already
    // runs the awake and enable moments. Settings made afterwards would miss them.
    auto object = GameObject::CreateDetached("Runner");
    auto& runner = object->AddComponent<EventRunner>();
    edit(runner);
    // Only the owning pointer moves, not the object, so the runner reference taken above stays
    // valid after adoption and can be returned.
    GameObject& g = engine.AdoptRoot(std::move(object));
    if (out) *out = &g;
    return runner;
}

TEST_F(EventsWorld, MomentsRunInLifeOrderEngineEventBeforeToolkitActions) {
    GameObject* g = nullptr;
    EventRunner& r = MakeRunner(
        engine,
        [&](EventRunner& r) {
            // The two awake lists are filled in the opposite order to the one expected below, so
            // the result reflects the runner's own order and not the order of these calls.
            Call(r.DoOnAwakeED, "awake ED");
            Call(r.DoOnAwake, "awake");
            Call(r.DoOnEnable, "enable");
            Call(r.DoOnStart, "start");
            Call(r.DoOnDisable, "disable");
        },
        &g);
    // No frame has run yet: awake and enable happen inside the adoption itself, while start waits
    // for the first frame.
    EXPECT_EQ(EventsJournal(), (Journal{"Probe:awake", "Probe:awake ED", "Probe:enable"}));
    engine.Frame();
    EXPECT_EQ(EventsJournal().back(), "Probe:start");

    // Switching the object off runs no deactivation actions; switching the component alone does.
    EventsJournal().clear();
    g->SetActive(false);
    EXPECT_TRUE(EventsJournal().empty());
    g->SetActive(true);
    // The object is active again here, so this switches off the component alone. The journal then
    // holds one enable from the reactivation and one disable from this call, with no second awake.
    r.SetEnabled(false);
    EXPECT_EQ(EventsJournal(), (Journal{"Probe:enable", "Probe:disable"}));
}

TEST_F(EventsWorld, DestructionActionsRunAtOnceOrNever) {
    for (const float delay : {0.0f, 1.0f}) {
        EventsJournal().clear();
        GameObject* g = nullptr;
        MakeRunner(
            engine,
            [&](EventRunner& r) {
                r.DestroyDelay = delay;
                Call(r.DoOnDestroy, "gone");
            },
            &g);
        engine::Destroy(g);
        // Two seconds outlast the one-second delay, so an empty journal in that case means the
        // action was dropped and not merely late.
        RunSeconds(2);
        EXPECT_EQ(EventsJournal(), delay > 0 ? Journal{} : Journal{"Probe:gone"}) << delay;
    }
}

TEST_F(EventsWorld, DelaysCountScaledOrRealTimeAndDieWithTheObject) {
    engine::Time::SetTimeScale(0.5f);
    GameObject* g = nullptr;
    MakeRunner(
        engine,
        [&](EventRunner& r) {
            // One second of scaled time at scale 0.5 takes two real seconds, so the journal is
            // still empty after 1.9 s and filled after 2.1 s.
            r.EnableDelay = 1;
            Call(r.DoOnEnable, "late");
        },
        &g);
    RunSeconds(1.9);
    EXPECT_TRUE(EventsJournal().empty());
    RunSeconds(0.2);
    EXPECT_EQ(EventsJournal(), (Journal{"Probe:late"}));

    // A deactivation cancels a pending delay.
    EventsJournal().clear();
    g->SetActive(false);
    // Reactivation starts a fresh delay and the next line cancels it. The 3 real seconds that
    // follow are 1.5 scaled ones, long enough for a surviving delay to show.
    g->SetActive(true);
    g->SetActive(false);
    RunSeconds(3);
    EXPECT_TRUE(EventsJournal().empty());
    // The scale is set through a static function and not on this fixture's engine, so it is put
    // back before the test ends.
    engine::Time::SetTimeScale(1);
}

TEST_F(EventsWorld, SelfDeactivationAfterThePeriodInItsOwnTime) {
    struct Case {
        bool scaled;
        double off_after;  // real seconds at time scale 0.5
    };
    // A period of 2 at scale 0.5 lasts 4 real seconds in scaled time and 2 in unscaled time. Each
    // case is checked 0.1 s before and 0.1 s after that moment.
    for (const Case c : {Case{true, 4.0}, Case{false, 2.0}}) {
        engine::Time::SetTimeScale(0.5f);
        GameObject* g = nullptr;
        MakeRunner(
            engine,
            [&](EventRunner& r) {
                r.CanBeEnabledForPeriod = 2;
                r.UseScaledTime = c.scaled;
            },
            &g);
        RunSeconds(c.off_after - 0.1);
        EXPECT_TRUE(g->ActiveSelf()) << c.scaled;
        RunSeconds(0.2);
        EXPECT_FALSE(g->ActiveSelf()) << c.scaled;
        engine::Time::SetTimeScale(1);
    }
}

TEST_F(EventsWorld, SetDisablingTimeWaitsForTheNextActivation) {
    GameObject* g = nullptr;
    EventRunner& r = MakeRunner(
        engine, [](EventRunner& r) { r.CanBeEnabledForPeriod = 1; }, &g);
    // The current activation already counts down its 1 s and ends on time. The new 3 s applies
    // from the SetActive(true) below, hence still on at 2.8 s and off at 3.1 s.
    r.SetDisablingTime(3);
    RunSeconds(1.1);
    EXPECT_FALSE(g->ActiveSelf());
    g->SetActive(true);
    RunSeconds(2.8);
    EXPECT_TRUE(g->ActiveSelf());
    RunSeconds(0.3);
    EXPECT_FALSE(g->ActiveSelf());
}

TEST_F(EventsWorld, OnlyPlayerObjectsRunTheTriggerMomentsEachAfterItsOwnDelay) {
    engine::physics::Install3D(engine);
    MakeRunner(engine, [&](EventRunner& r) {
        r.PEnTDelay = 1;
        Call(r.DoOnEnterTr, "enter");
        Call(r.DoOnExitTr, "exit");
        r.Owner().AddComponent<engine::physics::SphereCollider3D>().IsTrigger = true;
    });
    GameObject& visitor = GameObject::Create("Visitor");
    visitor.AddComponent<engine::physics::SphereCollider3D>();
    const auto pass = [&](const char* tag) {
        visitor.SetTag(tag);
        visitor.GetTransform().SetPosition(Vec3(0, 0, 0));
        RunSeconds(0.2);
        visitor.GetTransform().SetPosition(Vec3(5, 0, 0));
        RunSeconds(0.2);
    };
    // The visitor is moved away before the first frame, so the first contact happens inside a
    // pass, with the tag that pass has set.
    visitor.GetTransform().SetPosition(Vec3(5, 0, 0));
    engine.Frame();
    pass("Untagged");
    // This wait exceeds the one-second enter delay, so an entry wrongly accepted from the untagged
    // visitor would have reached the journal by now.
    RunSeconds(1.5);
    EXPECT_TRUE(EventsJournal().empty());

    pass("Player");  // enters at 0, leaves at 0.2 s
    pass("Player");  // enters again at 0.4 s, inside the first delay
    // Time is now 0.8 s after the first entry. Both exits have run, while the entries fall due at
    // 1.0 s and 1.4 s: leaving does not cancel a pending entry, and a second entry does not
    // restart the first.
    EXPECT_EQ(EventsJournal(), (Journal{"Probe:exit", "Probe:exit"}));
    RunSeconds(0.4);  // 1.2 s after the first entry, 0.8 s after the second
    EXPECT_EQ(EventsJournal(), (Journal{"Probe:exit", "Probe:exit", "Probe:enter"}));
    RunSeconds(0.4);
    EXPECT_EQ(EventsJournal().size(), 4u);
}

TEST(EventOperationsConditions, TagsArePartsOfTheTextAndLayersBitsOfTheMask) {
    struct Case {
        bool use_tag, use_layer;
        const char* tag;
        int layer;
        bool fires;
    };
    // A tag matches by case-sensitive text, so "Ball" fires and "ballgoal" does not. Layer numbers
    // wrap at 32, so layer 40 tests bit 8 and fires. With both checks on, both must pass; with
    // neither on, anything fires.
    const Case cases[] = {
        {true, false, "BallGoal", 0, true},  {true, false, "MovableWood", 0, true},
        {true, false, "Ball", 0, true},      {true, false, "Untagged", 0, false},
        {true, false, "ballgoal", 0, false}, {false, false, "Anything", 31, true},
        {false, true, "Untagged", 8, true},  {false, true, "Untagged", 9, false},
        {false, true, "Untagged", 40, true}, {true, true, "BallGoal", 9, false},
    };
    EventOperations ops;
    ops.LayerToActiveTrigger = engine::LayerMask(1u << 8);
    for (const Case& c : cases) {
        ops.UseTag = c.use_tag;
        ops.UseLayer = c.use_layer;
        EXPECT_EQ(ops.CheckConditions(c.tag, c.layer), c.fires) << c.tag << " " << c.layer;
    }
}

TEST_F(EventsWorld, EventOperationsFiresOnItsKindOfContactToolkitActionFirst) {
    engine::physics::Install3D(engine);
    GameObject& gate = GameObject::Create("Gate");
    gate.AddComponent<engine::physics::SphereCollider3D>().IsTrigger = true;
    auto& ops = gate.AddComponent<EventOperations>();
    // The visitor starts inside the gate, so the first three frames bring an entry, which must
    // leave the journal empty. Moving it out then gives the exit that fires both lists.
    ops.EventKind = EventOperations::EventsKind::TriggerExit;
    Call(ops.Order2, "second");
    Call(ops.Order, "first");
    GameObject& visitor = GameObject::Create("Visitor");
    visitor.AddComponent<engine::physics::SphereCollider3D>();
    visitor.GetTransform().SetPosition(Vec3(0, 0, 0));
    engine.RunFrames(3);
    EXPECT_TRUE(EventsJournal().empty());
    visitor.GetTransform().SetPosition(Vec3(5, 0, 0));
    engine.RunFrames(3);
    EXPECT_EQ(EventsJournal(), (Journal{"Probe:first", "Probe:second"}));
}

TEST_F(EventsWorld, MessagesGoDepthFirstAndPassObjectsWithoutReceivers) {
    // A -> [B -> [X (no receiver) -> [D]], C]
    GameObject& a = GameObject::Create("A");
    auto& sender = a.AddComponent<game::SendMessageToGrandChildrens>();
    GameObject& b = GameObject::Create("B");
    GameObject& x = GameObject::Create("X");
    GameObject& d = GameObject::Create("D");
    GameObject& c = GameObject::Create("C");
    b.SetParent(&a);
    x.SetParent(&b);
    d.SetParent(&x);
    c.SetParent(&a);
    // X is left out on purpose: the message has to pass through it to reach D. D coming before C
    // also tells depth-first from breadth-first order.
    for (GameObject* g : {&a, &b, &d, &c}) g->AddComponent<EventsProbe>();

    sender.SendTextMessage("Ping");
    EXPECT_EQ(EventsJournal(), (Journal{"A:ping", "B:ping", "D:ping", "C:ping"}));
    EventsJournal().clear();
    sender.AlsoSendToSelfScrips = false;
    sender.SendObjectiveMessage("Take", &probe_object);
    EXPECT_EQ(EventsJournal(), (Journal{"B:took Probe", "D:took Probe", "C:took Probe"}));
    EventsJournal().clear();
    // An operation that no receiver knows is skipped quietly, with neither a journal entry nor an
    // error in the log.
    sender.SendTextMessage("NoSuchOperation");
    EXPECT_TRUE(EventsJournal().empty());
    EXPECT_TRUE(log.Messages(engine::LogKind::Error).empty()) << log.All();
}

TEST_F(EventsWorld, DisablerTogglesItsOwnFlagAndSetScaleTo1HoldsTheWorldScale) {
    GameObject& parent = GameObject::Create("Parent");
    GameObject& child = GameObject::Create("Child");
    child.SetParent(&parent);
    auto& disabler = child.AddComponent<game::Disabler>();
    // With the parent off, the child is inactive in the world although its own flag is on. A
    // toggle based on the world state would switch the flag on again and fail the first check.
    parent.SetActive(false);
    disabler.ToggleDisableEnable();
    EXPECT_FALSE(child.ActiveSelf());
    disabler.ToggleDisableEnable();
    EXPECT_TRUE(child.ActiveSelf());
    parent.SetActive(true);

    parent.GetTransform().SetLocalScale(Vec3(2, 2, 2));
    GameObject& held = GameObject::Create("Held");
    held.SetParent(&parent, false);
    // Switched off before the component is added, so that the scale is set by the activations in
    // the loop.
    held.SetActive(false);
    held.AddComponent<game::SetScaleTo1>();
    // Under a parent scaled by 2, a world scale of 1 needs a local scale of 0.5. The second round
    // shows that reactivation does not halve it again to 0.25.
    for (int i = 0; i < 2; ++i) {
        held.SetActive(true);
        EXPECT_NEAR(held.GetTransform().LocalScale().x, 0.5f, 1e-6f);
        EXPECT_NEAR(held.GetTransform().LossyScale().y, 1.0f, 1e-6f);
        held.SetActive(false);
    }
}

TEST(EventsSceneFile, AnActionListThatDoesNotFitItsTargetIsRefusedAtLoad) {
    engine::Engine engine;
    struct Case {
        const char* call;
        const char* says;
    };
    // Each entry fails differently: an operation the target does not offer, an argument of the
    // wrong type, and more arguments than the operation takes. The second string is what the error
    // must mention.
    const Case cases[] = {
        {R"({"target": "Level/Door", "operation": "Open"})", "Open"},
        {R"({"target": "Level/Door", "component": "EventRunner", "operation": "SetDisablingTime", "args": ["soon"]})",
         "args[0]"},
        {R"({"target": "Level/Door", "component": "TimelineTools", "operation": "PauseRoutines", "args": [1, 2]})",
         "PauseRoutines"},
    };
    for (const Case& c : cases) {
        const std::string scene = std::string(R"({"format": 1, "objects": [{"name": "Level", "children": [
            {"name": "Door", "components": [{"type": "TimelineTools"}, {"type": "EventRunner",
              "DoOnEnable": [)") + c.call +
                                  "]}]}]}]}";
        engine::SceneContents contents;
        std::string error;
        // The text is passed in directly, so "Bad.json" serves as the name to report. The error
        // must lead from file to object path to field to the faulty part, all on one line.
        EXPECT_FALSE(engine::ReadSceneText(scene, "Bad.json", contents, &error)) << c.call;
        for (const char* part : {"Bad.json", "Level/Door", "DoOnEnable", c.says})
            EXPECT_NE(error.find(part), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

}  // namespace
