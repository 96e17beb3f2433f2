// The lifecycle order: a recording component writes every callback it gets into a shared log.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using engine::Engine;
using engine::GameObject;

// Drives a real engine through object changes and whole frames, and compares the callbacks that
// arrive, in order, with an expected list. Recorder components, Quiet and PhaseModule append their
// entries to this one shared list, so the order between objects, components and modules shows as
// well. Tests call Take() between steps, so an expectation covers just what happened since the
// previous Take(). Most of the work is in choosing the frame length and the fixed step so that the
// number of FixedUpdate entries is known in advance.
std::vector<std::string> g_log;

class Recorder : public engine::Component {
  public:
    std::string id;
    // Gives entries such as "a:Update"; the expected lists depend on this exact form.
    void Note(const char* what) { g_log.push_back(id + ":" + what); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

// No per-frame steps: must never be visited by the frame loop.
class Quiet : public engine::Component {
  public:
    void Awake() override { g_log.push_back("quiet:Awake"); }
};

// Named before it joins, so that its Awake is recorded under its name.
Recorder& Rec(GameObject& g, std::string id) {
    auto r = engine::MakeComponent<Recorder>();
    r->id = std::move(id);
    // The object takes ownership, so the returned reference is good only until the component is
    // destroyed. The cast holds because the component was made as a Recorder just above.
    return static_cast<Recorder&>(g.AddComponent(std::move(r)));
}

class Lifecycle : public ::testing::Test {
  protected:
    // The list outlives a single test, so entries left by the test before must go first.
    void SetUp() override { g_log.clear(); }
    // Hands over the entries and leaves the list empty, so the next expectation starts from
    // nothing.
    std::vector<std::string> Take() { return std::exchange(g_log, {}); }
    Engine engine;
};

using V = std::vector<std::string>;

TEST_F(Lifecycle, AddingToActiveObjectAwakesAndEnablesAtOnceThenStartsBeforeFirstUpdate) {
    auto& g = GameObject::Create("g");
    Rec(g, "a");
    EXPECT_EQ(Take(), (V{"a:Awake", "a:OnEnable"}));
    // The default step of 0.02 s is shorter than a frame of 1/45 s (about 0.022 s), so without
    // this line a FixedUpdate would appear in the log.
    engine.TimeNow().fixed_delta_time = 1.0f;  // no fixed step in a 1/45 s frame
    engine.Frame();
    EXPECT_EQ(Take(), (V{"a:Start", "a:Update", "a:LateUpdate"}));
    engine.Frame();
    EXPECT_EQ(Take(), (V{"a:Update", "a:LateUpdate"}));
}

TEST_F(Lifecycle, FixedStepsFollowScaledTimeAndRunBeforeUpdate) {
    auto& g = GameObject::Create("g");
    Rec(g, "a");
    Take();
    static_cast<engine::FixedClock&>(engine.GetClock()).SetFrameSeconds(0.05);
    engine.Frame();  // 0.05 s: two fixed steps of 0.02
    EXPECT_EQ(Take(), (V{"a:Start", "a:FixedUpdate", "a:FixedUpdate", "a:Update", "a:LateUpdate"}));
    // The first frame left 0.05 - 2 * 0.02 = 0.01 s over. At scale 0 that rest doesn't grow, so no
    // fixed step comes due, while Update and LateUpdate still run.
    engine::Time::SetTimeScale(0);
    engine.Frame();
    EXPECT_EQ(Take(), (V{"a:Update", "a:LateUpdate"}));
}

TEST_F(Lifecycle, ActivatingParentWithInactiveChildSkipsThatChildsSubtree) {
    auto root = GameObject::CreateDetached("root");
    auto a = GameObject::CreateDetached("a");
    auto b = GameObject::CreateDetached("b");
    auto b1 = GameObject::CreateDetached("b1");
    Rec(*root, "root");
    Rec(*a, "a");
    Rec(*b, "b");
    Rec(*b1, "b1");
    // Switches off b itself. b1 keeps its own active flag and is held back just by its parent.
    b->SetActive(false);
    b->AttachChild(std::move(b1));
    GameObject& ra = root->AttachChild(std::move(a));
    GameObject& rb = root->AttachChild(std::move(b));
    // Must come before AdoptRoot, or the tree would wake on joining the engine.
    root->SetActive(false);
    GameObject& r = engine.AdoptRoot(std::move(root));
    EXPECT_TRUE(Take().empty()) << "an inactive root wakes nobody";

    r.SetActive(true);
    // Waking goes top-down, a parent's components before its children, and stops at b because b's
    // own flag is off; b1 below it isn't reached.
    EXPECT_EQ(Take(), (V{"root:Awake", "root:OnEnable", "a:Awake", "a:OnEnable"}));
    EXPECT_TRUE(ra.ActiveInHierarchy());
    EXPECT_FALSE(rb.ActiveInHierarchy());

    // The root is already active, so b and the waiting b1 wake at once, without a frame in
    // between.
    rb.SetActive(true);
    EXPECT_EQ(Take(), (V{"b:Awake", "b:OnEnable", "b1:Awake", "b1:OnEnable"}));

    // Deactivation runs bottom-up: last child first, the parent's own components last.
    r.SetActive(false);
    EXPECT_EQ(Take(), (V{"b1:OnDisable", "b:OnDisable", "a:OnDisable", "root:OnDisable"}));
    r.SetActive(true);  // awake only once
    // Switching the root off left b's own flag on, so b and b1 come back with the rest.
    EXPECT_EQ(Take(), (V{"root:OnEnable", "a:OnEnable", "b:OnEnable", "b1:OnEnable"}));
}

TEST_F(Lifecycle, DisabledComponentIsAwokenButNotEnabledOrStarted) {
    auto g = GameObject::CreateDetached("g");
    // Disabled while still detached, so the change itself causes no callback.
    Rec(*g, "a").SetEnabled(false);
    GameObject& live = engine.AdoptRoot(std::move(g));
    EXPECT_EQ(Take(), (V{"a:Awake"}));
    engine.Frame();
    EXPECT_TRUE(Take().empty());
    auto* a = live.GetComponent<Recorder>();
    // OnEnable comes inside this call, but Start waits for the next frame.
    a->SetEnabled(true);
    EXPECT_EQ(Take(), (V{"a:OnEnable"}));
    engine.Frame();
    // Only the first entry is compared: the fixed step has its default length here, so the rest of
    // the frame may hold a FixedUpdate too.
    EXPECT_EQ(Take().front(), "a:Start");
}

TEST_F(Lifecycle, DisablingComponentStopsItsStepsOnlyWhileDeactivatingObjectStopsAll) {
    auto& g = GameObject::Create("g");
    auto& a = Rec(g, "a");
    Rec(g, "b");
    engine.TimeNow().fixed_delta_time = 1.0f;
    engine.Frame();
    Take();
    a.SetEnabled(false);
    EXPECT_EQ(Take(), (V{"a:OnDisable"}));
    EXPECT_TRUE(g.ActiveInHierarchy());
    engine.Frame();
    EXPECT_EQ(Take(), (V{"b:Update", "b:LateUpdate"}));
    g.SetActive(false);
    EXPECT_EQ(Take(), (V{"b:OnDisable"})) << "an already disabled component hears nothing";
    a.SetEnabled(true);  // enabled, but its object is inactive: no callback yet
    EXPECT_TRUE(Take().empty());
    // The enabled flag set on a while the object was inactive takes effect now, and the two
    // components are enabled in the order they were added.
    g.SetActive(true);
    EXPECT_EQ(Take(), (V{"a:OnEnable", "b:OnEnable"}));
}

TEST_F(Lifecycle, DestructionDuringFrameHappensAtItsEndAndRefsReadAsNone) {
    auto& g = GameObject::Create("g");
    auto& child = GameObject::Create("child");
    child.SetParent(&g);
    Rec(g, "g");
    auto& c = Rec(child, "c");
    engine::Ref<GameObject> ref_g = &g;
    engine::Ref<Recorder> ref_c = &c;
    engine.TimeNow().fixed_delta_time = 1.0f;
    engine.Frame();
    Take();

    // Only marks the object; the removal waits for the end of the next frame.
    engine::Destroy(&g);
    engine::Destroy(&g);  // twice is harmless
    EXPECT_TRUE(ref_g) << "still there until the end of the frame";
    engine.Frame();
    // Marked objects still get their steps in this frame. Then the child goes before its parent,
    // and the whole subtree hears OnDisable before the first OnDestroy.
    EXPECT_EQ(Take(), (V{"g:Update", "c:Update", "g:LateUpdate", "c:LateUpdate", "c:OnDisable", "g:OnDisable",
                         "c:OnDestroy", "g:OnDestroy"}));
    EXPECT_FALSE(ref_g);
    EXPECT_FALSE(ref_c);
    EXPECT_EQ(engine.ObjectCount(), 0u);
#ifndef NDEBUG
    // Reaching through a dead ref is a bug: debug and sanitizer builds stop there.
    EXPECT_DEATH((void)ref_g->Name(), "target is gone");
    EXPECT_DEATH((void)(*ref_c).Name(), "target is gone");
#endif
}

TEST_F(Lifecycle, DestroyingOneComponentLeavesTheObject) {
    auto& g = GameObject::Create("g");
    auto& a = Rec(g, "a");
    Rec(g, "b");
    Take();
    engine::Destroy(&a);
    EXPECT_EQ(g.GetComponent<Recorder>()->id, "b") << "a component marked for destruction is not found";
    engine.Frame();
    const V log = Take();
    // Counted rather than compared in place, so the test doesn't fix whether OnDisable comes from
    // Destroy itself or at the end of the frame.
    EXPECT_EQ(std::count(log.begin(), log.end(), "a:OnDisable"), 1);
    EXPECT_EQ(log.back(), "a:OnDestroy");
    EXPECT_EQ(g.Components().size(), 1u);
}

// OnDestroy is the counterpart of Awake: an object that was inactive from before it joined has
// never awoken, so it is removed without a single callback.
TEST_F(Lifecycle, NeverAwokenObjectGetsNoOnDestroy) {
    auto g = GameObject::CreateDetached("g");
    g->SetActive(false);
    Rec(*g, "a");
    GameObject& live = engine.AdoptRoot(std::move(g));
    engine::Destroy(&live);
    engine.Frame();
    EXPECT_TRUE(Take().empty());
}

TEST_F(Lifecycle, ComponentsWithoutFrameStepsAreNotVisited) {
    // The step mask follows from which step methods a type overrides, and is known at compile
    // time. Quiet overrides just Awake, so its mask is empty.
    static_assert(engine::StepsOf<Quiet>() == engine::kStepNone);
    static_assert(engine::StepsOf<Recorder>() ==
                  (engine::kStepUpdate | engine::kStepLateUpdate | engine::kStepFixedUpdate));
    auto& g = GameObject::Create("g");
    EXPECT_EQ(g.AddComponent<Quiet>().Steps(), engine::kStepNone);
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateStepsFromNextFrame) {
    struct Adder : engine::Component {
        bool done = false;
        void Update() override {
            // Awake and OnEnable run inside this call, in the middle of the frame's Update. Start
            // is left for the next frame, and the steps with it.
            if (!done) Rec(Owner(), "late");
            done = true;
        }
    };
    auto& g = GameObject::Create("g");
    g.AddComponent<Adder>();
    engine.TimeNow().fixed_delta_time = 1.0f;
    engine.Frame();
    EXPECT_EQ(Take(), (V{"late:Awake", "late:OnEnable"})) << "no step before Start";
    engine.Frame();
    EXPECT_EQ(Take(), (V{"late:Start", "late:Update", "late:LateUpdate"}));
}

TEST_F(Lifecycle, ExceptionInOneComponentIsLoggedAndTheFrameGoesOn) {
    struct Thrower : engine::Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    testsupport::LogCapture capture;
    auto& g = GameObject::Create("g");
    g.AddComponent<Thrower>();
    // Added after the Thrower, so its Update comes later in the same frame and proves that the
    // loop went on past the exception.
    Rec(g, "after");
    engine.TimeNow().fixed_delta_time = 1.0f;
    engine.Frame();
    const auto errors = capture.Messages(engine::LogKind::Exception);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
    EXPECT_EQ(Take(),
              (V{"after:Awake", "after:OnEnable", "after:Start", "after:Update", "after:LateUpdate"}));
}

// Notes each of its frame phases; the first one it hears input in, it adds another module (as a
// component that installs its service from a callback would).
class PhaseModule : public engine::EngineModule {
  public:
    PhaseModule(Engine& engine, std::string id, bool adds)
        : engine_(engine), id_(std::move(id)), adds_(adds) {}
    void FixedStep(float) override { g_log.push_back(id_ + ":FixedStep"); }
    void DeliverInput() override {
        g_log.push_back(id_ + ":DeliverInput");
        // The flag is cleared as it is read, so one joiner is added however many frames follow.
        // The joiner gets false and adds none.
        if (std::exchange(adds_, false))
            engine_.AddModule(std::make_unique<PhaseModule>(engine_, "joiner", false));
    }
    void Animate() override { g_log.push_back(id_ + ":Animate"); }
    void Render() override { g_log.push_back(id_ + ":Render"); }

  private:
    // The engine owns its modules, so this reference is used only while the engine exists.
    Engine& engine_;
    std::string id_;
    bool adds_;
};

TEST_F(Lifecycle, ModulesAnimateAfterLateUpdateAndBeforeRenderAndOneAddedMidFrameJoinsAtOnce) {
    auto& g = GameObject::Create("g");
    Rec(g, "a");
    Take();
    engine.AddModule(std::make_unique<PhaseModule>(engine, "m", true));
    // One frame is exactly one fixed step of 0.02 s, so a:FixedUpdate and m:FixedStep appear once.
    static_cast<engine::FixedClock&>(engine.GetClock()).SetFrameSeconds(0.02);
    engine.Frame();
    // The joiner arrives during DeliverInput and still hears that phase, after m. It has no
    // FixedStep entry because that phase was already over.
    EXPECT_EQ(Take(),
              (V{"a:Start", "a:FixedUpdate", "m:FixedStep", "m:DeliverInput", "joiner:DeliverInput",
                 "a:Update", "a:LateUpdate", "m:Animate", "joiner:Animate", "m:Render", "joiner:Render"}));
}

}  // namespace
