// The type registry: lookups, operations called by name with their arguments converted or
// refused, named messages, action lists, and the field walks behind copies.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/reflect/instantiate.hpp"
#include "engine/reflect/type_registry.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_types.hpp"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Value;

// The tests declare small component types, register them by name, and then find, call, message and
// copy them through the registry. Operations append a line to this shared list, so a test can
// check which ones ran, in what order and with which converted arguments. The fixture clears the
// list before each test and gives each test its own engine and log capture. The types must be
// registered through RegisterReflectTestTypes before lookups by name can find them.
std::vector<std::string> g_calls;

// The gap before Sleepy shows whether a name is turned into its value, 5, or wrongly into its
// position, 2.
enum class Mood : int { Calm = 0, Angry = 1, Sleepy = 5 };
class ReflectTarget : public engine::Component {
  public:
    int Hits = 0;
    int Total() const {  // the result is dropped when called by name
        g_calls.push_back("total " + std::to_string(Hits));
        return Hits;
    }
};

// A plain struct inside a component's list. Its Reflect function lets the field walk reach the
// reference in At, so a copy can redirect it.
struct Waypoint {
    Ref<GameObject> At;
    float Wait = 1;
    static void Reflect(engine::TypeBuilder<Waypoint>& t) {
        t.Field("At", &Waypoint::At);
        t.Field("Wait", &Waypoint::Wait);
    }
};

// Holds one field of each shape a copy must handle: a plain value, references to an object and to
// a component, a list of references, a list of structs and an action list. Its operations likewise
// differ in parameter types, so conversion and refusal can be tested per kind.
class ReflectProbe : public engine::Component {
  public:
    float Speed = 2;
    Ref<GameObject> Buddy;
    Ref<ReflectTarget> Aim;
    std::vector<Ref<GameObject>> Crowd;
    std::vector<Waypoint> Route;
    engine::ActionList OnDone;

    // The short parameter gives the range check something to refuse: 40000 does not fit.
    void Shout(const std::string& word, short times) {
        g_calls.push_back(word + "*" + std::to_string(times));
    }
    void Steer(float amount, Mood mood) {
        // to_string writes a float with six decimals, hence 2.000000 in the expected calls.
        g_calls.push_back(std::to_string(amount) + ":" + std::to_string(int(mood)));
    }
    void Poke(ReflectTarget* target) {
        // A null target is recorded and not followed.
        g_calls.push_back(target ? "poke" : "poke none");
        if (target) ++target->Hits;
    }
    void Mark(GameObject* who) { g_calls.push_back("mark " + (who ? who->Name() : std::string("none"))); }
    void Ping() { g_calls.push_back("ping " + Owner().Name()); }
};

// Derives from the probe: has its fields and operations, and one more of each.
class ReflectLoudProbe : public ReflectProbe {
  public:
    bool Loud = true;
    void Ping2() { g_calls.push_back("ping2"); }
};

// Has Ping too, but none of the probe's other operations.
class ReflectEcho : public engine::Component {
  public:
    void Ping() { g_calls.push_back("echo " + Owner().Name()); }
};

void DeclareReflectTarget(engine::TypeBuilder<ReflectTarget>& t) {
    t.Field("Hits", &ReflectTarget::Hits);
    t.Operation("Total", &ReflectTarget::Total);
}

// The order of these calls is the order in which AllFields lists them, which the lookup test
// compares.
void DeclareReflectProbe(engine::TypeBuilder<ReflectProbe>& t) {
    t.Field("Speed", &ReflectProbe::Speed);
    t.Field("Buddy", &ReflectProbe::Buddy);
    t.Field("Aim", &ReflectProbe::Aim);
    t.Field("Crowd", &ReflectProbe::Crowd);
    t.Field("Route", &ReflectProbe::Route);
    t.Field("OnDone", &ReflectProbe::OnDone);
    t.Operation("Shout", &ReflectProbe::Shout);
    t.Operation("Steer", &ReflectProbe::Steer);
    t.Operation("Poke", &ReflectProbe::Poke);
    t.Operation("Mark", &ReflectProbe::Mark);
    t.Operation("Ping", &ReflectProbe::Ping);
}

void DeclareReflectLoudProbe(engine::TypeBuilder<ReflectLoudProbe>& t) {
    // Links to the parent's type, which puts its fields ahead of Loud and makes its operations
    // reachable from here.
    t.Base<ReflectProbe>();
    t.Field("Loud", &ReflectLoudProbe::Loud);
    t.Operation("Ping2", &ReflectLoudProbe::Ping2);
}

void DeclareReflectEcho(engine::TypeBuilder<ReflectEcho>& t) {
    t.Operation("Ping", &ReflectEcho::Ping);
}

}  // namespace

// Defined outside the unnamed namespace so that other files can call it, while the types it
// registers stay private to this one.
void testsupport::RegisterReflectTestTypes() {
    // The name and value pairs are what the text argument "Sleepy" is matched against, and what
    // the refusal message lists.
    LODESTONE_REGISTER_ENUM(Mood, {"Calm", Mood::Calm}, {"Angry", Mood::Angry}, {"Sleepy", Mood::Sleepy});
    engine::RegisterComponent<ReflectTarget>("ReflectTarget", &DeclareReflectTarget);
    engine::RegisterComponent<ReflectProbe>("ReflectProbe", &DeclareReflectProbe);
    engine::RegisterComponent<ReflectLoudProbe>("ReflectLoudProbe", &DeclareReflectLoudProbe);
    engine::RegisterComponent<ReflectEcho>("ReflectEcho", &DeclareReflectEcho);
}

namespace {

// Each test starts with an empty call list and an engine of its own. The log capture is declared
// last, so it goes before the engine does.
class Reflect : public ::testing::Test {
  protected:
    void SetUp() override { g_calls.clear(); }
    engine::Engine engine;
    testsupport::LogCapture log;
};

std::vector<std::string> FieldNames(const engine::TypeInfo& t) {
    std::vector<std::string> out;
    for (const engine::Field* f : t.AllFields()) out.push_back(f->name);
    return out;
}

TEST_F(Reflect, FindsTypesByNameByClassAndByObject) {
    const engine::TypeInfo* probe = engine::TypeRegistry::Find("ReflectProbe");
    ASSERT_NE(probe, nullptr);
    // Compares pointers: lookups by name and by class must yield the same TypeInfo, not two equal
    // ones.
    EXPECT_EQ(probe, engine::TypeRegistry::Find<ReflectProbe>());
    EXPECT_EQ(engine::TypeRegistry::Find("NoSuchType"), nullptr);

    const engine::TypeInfo* loud = engine::TypeRegistry::Find("ReflectLoudProbe");
    ASSERT_NE(loud, nullptr);
    EXPECT_EQ(loud->Base(), probe);
    EXPECT_EQ(FieldNames(*loud),
              (std::vector<std::string>{"Speed", "Buddy", "Aim", "Crowd", "Route", "OnDone", "Loud"}));
    EXPECT_NE(loud->FindOperation("Shout"), nullptr);       // from the parent
    EXPECT_NE(loud->FindOperation("SetEnabled"), nullptr);  // every component has it
    // Inheritance goes one way, so the parent does not see an operation of its child.
    EXPECT_EQ(probe->FindOperation("Ping2"), nullptr);

    // The factory makes a component that knows its steps and copies.
    auto made = loud->Create();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(engine::TypeRegistry::Of(*made), loud);
    EXPECT_NE(made->Clone(), nullptr);
    // The general Component type can be found but not created.
    EXPECT_FALSE(engine::TypeRegistry::Find("Component")->CanCreate());
    EXPECT_FALSE(engine::TypeRegistry::Find("GameObject")->IsComponent());
}

TEST_F(Reflect, OperationsConvertTheirArguments) {
    auto& g = GameObject::Create("g");
    auto& probe = g.AddComponent<ReflectProbe>();
    auto& target = g.AddComponent<ReflectTarget>();
    const engine::TypeInfo& type = *engine::TypeRegistry::Find<ReflectProbe>();

    const std::vector<Value> shout{"hey", 3};
    const std::vector<Value> steer_by_name{2, "Sleepy"};  // a whole number passes as float
    const std::vector<Value> steer_by_number{0.5, 1};
    // Poke wants a ReflectTarget, and the object given is searched for one.
    const std::vector<Value> poke_via_object{&g};  // the object's ReflectTarget
    const std::vector<Value> mark_none{nullptr};
    EXPECT_TRUE(type.FindOperation("Shout")->Invoke(probe, shout));
    EXPECT_TRUE(type.FindOperation("Steer")->Invoke(probe, steer_by_name));
    EXPECT_TRUE(type.FindOperation("Steer")->Invoke(probe, steer_by_number));
    EXPECT_TRUE(type.FindOperation("Poke")->Invoke(probe, poke_via_object));
    EXPECT_TRUE(type.FindOperation("Mark")->Invoke(probe, mark_none));
    // Runs after Poke on purpose: Poke has raised Hits from 0 to 1, so Total records "total 1".
    // Its return value is dropped.
    EXPECT_TRUE(engine::TypeRegistry::Of(target)->FindOperation("Total")->Invoke(target, {}));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"hey*3", "2.000000:5", "0.500000:1", "poke", "mark none",
                                                 "total 1"}));
    EXPECT_EQ(target.Hits, 1);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(Reflect, OperationsRefuseArgumentsThatDoNotFit) {
    auto& g = GameObject::Create("g");
    auto& probe = g.AddComponent<ReflectProbe>();
    auto& echo = g.AddComponent<ReflectEcho>();
    const engine::TypeInfo& type = *engine::TypeRegistry::Find<ReflectProbe>();
    struct Case {
        const char* op;
        std::vector<Value> args;
        const char* message;
    };
    // Messages are matched as parts of the logged text, so most cases give only the piece that
    // tells the argument and the reason. The first one spells out the signature and the target as
    // well.
    const std::vector<Case> cases = {
        {"Shout",
         {"hey"},
         "ReflectProbe.Shout(string, int16) takes 2 arguments, got 1 (on ReflectProbe of \"g\"); not called"},
        {"Shout",
         {"hey", 40000},
         "ReflectProbe.Shout(string, int16): argument 2: expected a whole number from -32768 to 32767, got "
         "40000"},
        {"Shout", {3, 3}, "argument 1: expected a string, got 3"},
        {"Steer",
         {1.5, "Furious"},
         "argument 2: expected one of Calm, Angry, Sleepy or a number, got \"Furious\""},
        {"Poke", {&echo}, "argument 1: expected a ReflectTarget or its object, got ReflectEcho of \"g\""},
        {"Mark", {true}, "argument 1: expected a GameObject, got true"},
    };
    for (const Case& c : cases) {
        // Each case must log exactly one error, so entries of the previous case are dropped first.
        log.Clear();
        EXPECT_FALSE(type.FindOperation(c.op)->Invoke(probe, c.args)) << c.message;
        ASSERT_EQ(log.Messages(engine::LogKind::Error).size(), 1u) << c.message;
        EXPECT_NE(log.Messages(engine::LogKind::Error)[0].find(c.message), std::string::npos)
            << log.Messages(engine::LogKind::Error)[0];
    }
    // No method body ran, not even where the first argument fitted and only the second was
    // refused.
    EXPECT_TRUE(g_calls.empty());
    // A target of the wrong type is refused too.
    EXPECT_FALSE(type.FindOperation("Ping")->Invoke(echo, {}));
}

TEST_F(Reflect, NamedMessagesReachOnlyComponentsThatHaveTheOperation) {
    auto& g = GameObject::Create("g");
    g.AddComponent<ReflectProbe>();
    g.AddComponent<ReflectTarget>();  // no Ping: passed over
    g.AddComponent<ReflectEcho>();
    g.AddComponent<ReflectLoudProbe>();
    // The result counts the components that ran the operation: the probe, the echo and the loud
    // probe, which inherits Ping. They run in the order they were added.
    EXPECT_EQ(engine::SendMessage(g, "Ping"), 3);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"ping g", "echo g", "ping g"}));
    EXPECT_EQ(engine::SendMessage(g, "Nobody"), 0);
    EXPECT_TRUE(log.Entries().empty());

    // Arguments go along; a receiver they do not fit is logged and passed over.
    g_calls.clear();
    // Only the probe and the loud probe have Shout, so two of the four components answer.
    EXPECT_EQ(engine::SendMessage(g, "Shout", "yo", 2), 2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"yo*2", "yo*2"}));
    EXPECT_EQ(engine::SendMessage(g, "Shout", "yo"), 0);
    // One error for each of the two components whose Shout lacks its second argument. Components
    // without the operation log nothing.
    EXPECT_EQ(log.Messages(engine::LogKind::Error).size(), 2u);
}

TEST_F(Reflect, ActionListsRunInOrderAndSkipDestroyedTargets) {
    auto& a = GameObject::Create("a");
    auto& b = GameObject::Create("b");
    auto& door = GameObject::Create("door");
    auto& pa = a.AddComponent<ReflectProbe>();
    auto& pb = b.AddComponent<ReflectProbe>();
    engine::ActionList list;
    // b is added before a, so the expected calls show the order of the list and not that of the
    // objects.
    EXPECT_TRUE(list.Add(pb, "Ping"));
    EXPECT_TRUE(list.Add(door, "SetActive", {false}));
    EXPECT_TRUE(list.Add(pa, "Ping"));
    EXPECT_TRUE(list.Add(pb, "Shout", {"bye", 1}));
    // An action can itself send a message: this one reaches the probe on a, which gives the second
    // "ping a".
    EXPECT_TRUE(list.Add(a, "SendMessage", {"Ping"}));
    EXPECT_FALSE(list.Add(pa, "Fly"));                  // no such operation
    EXPECT_FALSE(list.Add(door, "SetActive", {"no"}));  // does not fit
    // The two refused entries are not stored: Add checks the operation and its arguments up front.
    EXPECT_EQ(list.Size(), 5u);

    list.Invoke();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"ping b", "ping a", "bye*1", "ping a"}));
    EXPECT_FALSE(door.ActiveSelf());

    engine::Destroy(&b);
    // The frame carries out the destruction asked for above, so the list then holds targets that
    // are gone.
    engine.Frame();
    g_calls.clear();
    list.Invoke();
    // The two entries for b's probe are skipped. The door entry still runs but records nothing,
    // which leaves Ping on a's probe and the message to a.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"ping a", "ping a"}));
}

TEST_F(Reflect, CopiesPointInsideTheCopiedSubtreeAndOutsideStays) {
    auto& outside = GameObject::Create("outside");
    auto& root = GameObject::Create("root");
    auto& child = root.AttachChild(GameObject::CreateDetached("child"));
    auto& target = child.AddComponent<ReflectTarget>();
    auto& probe = root.AddComponent<ReflectProbe>();
    probe.Buddy = &child;
    probe.Aim = &target;
    // Each list mixes a reference into the subtree with one out of it, so redirecting all of them
    // or none would both fail.
    probe.Crowd = {&child, &outside};
    probe.Route = {Waypoint{&child, 2}, Waypoint{&outside, 3}};
    ASSERT_TRUE(probe.OnDone.Add(target, "SetEnabled", {false}));
    ASSERT_TRUE(probe.OnDone.Add(probe, "Mark", {&child}));
    ASSERT_TRUE(probe.OnDone.Add(outside, "SetActive", {true}));

    // Copies root with its child. References to objects inside this pair must move to their
    // counterparts in the copy, and the reference to outside must stay.
    GameObject& copy = engine::Instantiate(root);
    GameObject* copy_child = copy.FindChild("child");
    auto* copy_probe = copy.GetComponent<ReflectProbe>();
    ASSERT_TRUE(copy_child && copy_probe);
    EXPECT_EQ(copy_probe->Buddy.Get(), copy_child);
    EXPECT_EQ(copy_probe->Aim.Get(), copy_child->GetComponent<ReflectTarget>());
    EXPECT_EQ(copy_probe->Crowd[0].Get(), copy_child);
    EXPECT_EQ(copy_probe->Crowd[1].Get(), &outside);
    // Reached through the list of structs, by way of the Reflect function of Waypoint.
    EXPECT_EQ(copy_probe->Route[0].At.Get(), copy_child);
    EXPECT_EQ(copy_probe->Route[1].At.Get(), &outside);
    const auto calls = copy_probe->OnDone.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].target.Get(), copy_child->GetComponent<ReflectTarget>());
    EXPECT_EQ(calls[1].target.Get(), copy_probe);
    // Arguments stored in an action are redirected as well, not just its target.
    EXPECT_EQ(calls[1].args[0].AsObject(), copy_child);
    EXPECT_EQ(calls[2].target.Get(), &outside);
    // The original still points at its own.
    EXPECT_EQ(probe.OnDone.Calls()[0].target.Get(), &target);
    EXPECT_EQ(probe.Buddy.Get(), &child);
}

// A copy made out of the world sleeps, already pointing at its own parts, until it is attached.
TEST_F(Reflect, ADetachedCopyWakesOnlyWhenAttached) {
    auto& root = GameObject::Create("root");
    root.AttachChild(GameObject::CreateDetached("child"));
    root.AddComponent<ReflectProbe>().Buddy = root.FindChild("child");

    std::unique_ptr<GameObject> copy = engine::InstantiateDetached(root);
    // Stays valid after the move below: moving the unique_ptr passes on ownership and leaves the
    // object where it is.
    auto* copy_probe = copy->GetComponent<ReflectProbe>();
    EXPECT_EQ(copy->Name(), "root(Clone)");
    EXPECT_FALSE(copy->InWorld());
    EXPECT_FALSE(copy_probe->Awoken());
    // The reference already leads into the copy before attaching, so code that runs on waking
    // finds its own child.
    EXPECT_EQ(copy_probe->Buddy.Get(), copy->FindChild("child"));
    // Attaching to a parent in the world brings the copy into it, and its components wake during
    // this call.
    GameObject& placed = root.AttachChild(std::move(copy));
    EXPECT_TRUE(placed.InWorld());
    EXPECT_TRUE(copy_probe->Awoken());
}

TEST_F(Reflect, CopyFieldsCopiesDeclaredFieldsOfOneType) {
    auto& g = GameObject::Create("g");
    auto& from = g.AddComponent<ReflectLoudProbe>();
    auto& to = g.AddComponent<ReflectLoudProbe>();
    from.Speed = 9;
    from.Loud = false;
    from.Buddy = &g;
    ASSERT_TRUE(from.OnDone.Add(g, "SetActive", {true}));
    EXPECT_TRUE(engine::CopyFields(from, to));
    EXPECT_EQ(to.Speed, 9);
    // Loud is the type's own field and Speed comes from the parent, so both levels are copied.
    EXPECT_FALSE(to.Loud);
    EXPECT_EQ(to.Buddy.Get(), &g);
    EXPECT_EQ(to.OnDone.Size(), 1u);

    auto& other = g.AddComponent<ReflectProbe>();
    // Both objects have the probe's fields, yet the copy is refused, logged once and leaves Speed
    // at its default of 2: the types must be the same, not just related.
    EXPECT_FALSE(engine::CopyFields(from, other));
    EXPECT_EQ(other.Speed, 2);
    EXPECT_EQ(log.Messages(engine::LogKind::Error).size(), 1u);
}

TEST_F(Reflect, LayersAndTagsHaveTheBuiltInNames) {
    // Layer and tag names are shared by the whole process, so the test starts from the defaults
    // whatever ran before.
    engine::Layers::ResetToDefaults();
    engine::Tags::ResetToDefaults();
    EXPECT_EQ(engine::Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(engine::Layers::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(engine::Layers::NameToLayer("UI"), 5);
    // An unknown name gives -1, since 0 is a real layer.
    EXPECT_EQ(engine::Layers::NameToLayer("Nope"), -1);
    EXPECT_EQ(engine::Layers::LayerToName(4), "Water");
    EXPECT_EQ(engine::Layers::LayerToName(3), "");
    // Layers run from 0 to 31, one per bit of the mask. 32 is out of range and has no name.
    EXPECT_EQ(engine::Layers::LayerToName(32), "");
    EXPECT_TRUE(engine::Tags::IsKnown("MainCamera"));
    EXPECT_FALSE(engine::Tags::IsKnown("BallGoal"));

    engine::Layers::SetName(9, "Ball");
    EXPECT_EQ(engine::Layers::NameToLayer("Ball"), 9);
    const auto mask = engine::LayerMask::FromNames({"Ball", "Water"});
    // Ball is layer 9 and Water layer 4, so the mask is 512 + 16 = 528.
    EXPECT_EQ(mask.value, (1u << 9) | (1u << 4));
    EXPECT_TRUE(mask.Contains(9));
    // Shifting a 32-bit value by 32 is undefined in C++, so this index must be answered without
    // such a shift.
    EXPECT_FALSE(mask.Contains(32));
    // Removes the name Ball again, so it does not reach later tests.
    engine::Layers::ResetToDefaults();
}

}  // namespace
