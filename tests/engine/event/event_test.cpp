// Event identity and firing rules.
#include "engine/event/event.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.hpp"

namespace {

// Checks when two callbacks count as equal, and which entries an event calls, in what order, while
// its list changes. The listeners append a line to this shared log when called, so comparing the
// log with a list of strings checks who ran, with what argument and in what order at once. The log
// outlives a single test and is therefore cleared before each one, and again between firings that
// are compared separately. Plain listeners, a free function and engine objects serve as targets,
// the last to show what happens when a target dies while still listed.
std::vector<std::string> g_calls;

struct Listener {
    std::string name;
    // event and other stay null until a test sets them, which has to happen before RemoveOther or
    // AddOther is fired.
    engine::Event<int>* event = nullptr;
    Listener* other = nullptr;
    void OnA(int v) { g_calls.push_back(name + ".A" + std::to_string(v)); }
    void OnB(int v) { g_calls.push_back(name + ".B" + std::to_string(v)); }
    void RemoveOther(int v) {
        g_calls.push_back(name + ".remove" + std::to_string(v));
        event->Remove(engine::Bind(other, &Listener::OnA));
    }
    void AddOther(int v) {
        g_calls.push_back(name + ".add" + std::to_string(v));
        event->Add(engine::Bind(other, &Listener::OnB));
    }
};

void Free(int v) {
    g_calls.push_back("free" + std::to_string(v));
}

class Events : public ::testing::Test {
  protected:
    void SetUp() override { g_calls.clear(); }
    using V = std::vector<std::string>;
    engine::Event<int> ev;
    Listener x{"x"}, y{"y"};
};

TEST_F(Events, IdentityIsTargetAndMethod) {
    EXPECT_EQ(engine::Bind(&x, &Listener::OnA), engine::Bind(&x, &Listener::OnA));
    EXPECT_FALSE(engine::Bind(&x, &Listener::OnA) == engine::Bind(&x, &Listener::OnB));
    EXPECT_FALSE(engine::Bind(&x, &Listener::OnA) == engine::Bind(&y, &Listener::OnA));
    EXPECT_EQ(engine::Callback<int>(&Free), engine::Callback<int>(&Free));
}

TEST_F(Events, FiresInOrderOfAddingAndFreshCallbackRemovesTheLastEqualEntry) {
    ev.Add(engine::Bind(&x, &Listener::OnA));
    ev.Add(engine::Bind(&y, &Listener::OnA));
    ev.Add(&Free);
    ev.Add(engine::Bind(&x, &Listener::OnA));  // the same callback twice is called twice
    ev.Invoke(1);
    EXPECT_EQ(g_calls, (V{"x.A1", "y.A1", "free1", "x.A1"}));

    g_calls.clear();
    ev.Remove(engine::Bind(&x, &Listener::OnA));  // made afresh: takes the last one
    ev.Remove(engine::Bind(&x, &Listener::OnB));  // never added: nothing
    ev.Invoke(2);
    EXPECT_EQ(g_calls, (V{"x.A2", "y.A2", "free2"}));
    // Four entries less the one x.OnA that was taken out; the removal of a callback that was never
    // added changes nothing.
    EXPECT_EQ(ev.Count(), 3u);
}

TEST_F(Events, ChangesDuringFiringTakeEffectAtTheNextFiring) {
    x.event = &ev;
    x.other = &y;
    ev.Add(engine::Bind(&x, &Listener::RemoveOther));
    ev.Add(engine::Bind(&x, &Listener::AddOther));
    ev.Add(engine::Bind(&y, &Listener::OnA));
    ev.Invoke(1);
    EXPECT_EQ(g_calls, (V{"x.remove1", "x.add1", "y.A1"})) << "removed y.A still runs, added y.B not yet";
    g_calls.clear();
    // The list now starts as remove, add, y.B. The removal finds no y.A any more, and the add
    // appends a second y.B that has to wait for a third firing, so y.B2 is heard once.
    ev.Invoke(2);
    EXPECT_EQ(g_calls, (V{"x.remove2", "x.add2", "y.B2"}));
}

// Removed entries leave holes that are closed up later: whatever the order of removals, also
// during a firing, the rest keep their order and count.
TEST_F(Events, RemovalsInAnyOrderKeepTheOrderOfTheRest) {
    // The vector must be filled before the first Bind: the callbacks point at its elements, and
    // growing it afterwards could move them.
    std::vector<Listener> ls;
    for (const char* n : {"a", "b", "c", "d", "e", "f"}) ls.push_back(Listener{n});
    for (auto& l : ls) ev.Add(engine::Bind(&l, &Listener::OnA));
    ev.Remove(engine::Bind(&ls[1], &Listener::OnA));
    ev.Remove(engine::Bind(&ls[3], &Listener::OnA));
    EXPECT_EQ(ev.Count(), 4u);
    x.event = &ev;
    x.other = &ls[4];
    ev.Add(engine::Bind(&x, &Listener::RemoveOther));  // takes e out while firing
    ev.Invoke(1);
    // e is still heard because it stands before x in the list and has already run when x removes
    // it. b and d were taken out before the firing.
    EXPECT_EQ(g_calls, (V{"a.A1", "c.A1", "e.A1", "f.A1", "x.remove1"}));
    g_calls.clear();
    ev.Remove(engine::Bind(&ls[0], &Listener::OnA));
    ev.Invoke(2);
    EXPECT_EQ(g_calls, (V{"c.A2", "f.A2", "x.remove2"}));
    // c, f and x are left. The second RemoveOther looked for e, which was already gone, and so
    // changed nothing.
    EXPECT_EQ(ev.Count(), 3u);
    for (auto* l : {&ls[2], &ls[5]}) ev.Remove(engine::Bind(l, &Listener::OnA));
    ev.Remove(engine::Bind(&x, &Listener::RemoveOther));
    EXPECT_TRUE(ev.Empty());
}

TEST_F(Events, EmptyEventFiresNothing) {
    EXPECT_TRUE(ev.Empty());
    ev.Invoke(3);
    ev.Add(&Free);
    ev.Remove(&Free);
    EXPECT_TRUE(ev.Empty());
    EXPECT_TRUE(g_calls.empty());
}

// An engine object as target: the event holds it by handle and skips it once it is gone.
struct Node : engine::Object {
    explicit Node(std::string n) { SetName(std::move(n)); }
    engine::Event<int>* event = nullptr;
    // Points at the test's own unique_ptr, so that a callback can destroy another target in the
    // middle of a firing.
    std::unique_ptr<Node>* doomed = nullptr;
    void OnA(int v) { g_calls.push_back(Name() + ".A" + std::to_string(v)); }
    void DestroyDoomed(int v) {
        g_calls.push_back(Name() + ".destroy" + std::to_string(v));
        doomed->reset();
    }
};

static_assert(engine::HandleTarget<Node>, "engine objects are held by handle");
// The opposite case: Listener does not derive from engine::Object, so the concept must turn it
// down.
static_assert(!engine::HandleTarget<Listener>);

TEST_F(Events, DestroyedObjectTargetsAreSkippedEvenMidFiringAndDroppedAfter) {
    auto a = std::make_unique<Node>("a");
    auto b = std::make_unique<Node>("b");
    auto c = std::make_unique<Node>("c");
    a->doomed = &c;
    // The order matters: b is dead before the firing starts, while c stands behind a and is
    // destroyed by a's callback before its own turn comes. Free at the end shows that the firing
    // carries on past both.
    ev.Add(engine::Bind(b.get(), &Node::OnA));
    ev.Add(engine::Bind(a.get(), &Node::DestroyDoomed));
    ev.Add(engine::Bind<&Node::OnA>(c.get()));  // the direct form is checked the same way
    ev.Add(&Free);
    b.reset();  // forgot to remove itself
    ev.Invoke(1);
    EXPECT_EQ(g_calls, (V{"a.destroy1", "free1"})) << "c went during the firing it was still listed in";
    EXPECT_EQ(ev.Count(), 2u) << "the entries of b and c are gone";

    g_calls.clear();
    // doomed is already empty now, and resetting an empty unique_ptr does nothing, so a's callback
    // can run again.
    ev.Invoke(2);
    EXPECT_EQ(g_calls, (V{"a.destroy2", "free2"}));
}

TEST_F(Events, DirectAndPlainCallbacksOfOneTargetAndMethodAreEqual) {
    Node n("n");
    EXPECT_EQ(engine::Bind<&Node::OnA>(&n), engine::Bind(&n, &Node::OnA));
    EXPECT_EQ(engine::Bind<&Listener::OnA>(&x), engine::Bind(&x, &Listener::OnA));
    EXPECT_FALSE(engine::Bind<&Listener::OnA>(&x) == engine::Bind(&x, &Listener::OnB));
    ev.Add(engine::Bind<&Node::OnA>(&n));
    ev.Add(engine::Bind<&Listener::OnB>(&y));
    ev.Invoke(1);
    EXPECT_EQ(g_calls, (V{"n.A1", "y.B1"}));
    // Added in the direct form and removed in the plain one: this works only because the two forms
    // compare equal.
    ev.Remove(engine::Bind(&n, &Node::OnA));
    ev.Remove(engine::Bind(&y, &Listener::OnB));
    EXPECT_TRUE(ev.Empty());
}

}  // namespace
