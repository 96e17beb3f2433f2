// Scene files: a file with every kind of value reads as written and writes back the same; a
// faulty file is refused whole with one message naming the file, the object and the field.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/sceneio/scene_file.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_types.hpp"

namespace {

// A game value type that reads and writes as a plain number.
struct Guarded {
    int stored = 0;
};

}  // namespace

// The specialization has to stand outside the unnamed namespace, in a scope that encloses engine,
// and before the Coins field is declared below, which is the first use of these traits.
template <>
struct engine::FieldTraits<Guarded> {
    using Plain = int;
    // Writing goes through ToPlain and reading through FromPlain, so the two must undo each other
    // or a scene would change when saved. As Plain is int, "many" is refused with the message for
    // a whole number.
    static int ToPlain(const Guarded& g) { return g.stored; }
    static void FromPlain(Guarded& g, int v) { g.stored = v; }
};

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vec3;

// The underlying type is fixed, so the enum can hold a number that has no name. The good file's
// template relies on this with the value 7.
enum class Kind : std::uint8_t { Small, Large };

class SceneIoBody : public engine::Component {
  public:
    float Mass = 1;
    // This is not declared as a field, so it is no part of the file and shows only what Push did
    // at run time.
    engine::Vec2 pushed{0, 0};
    // The pushes add up, so a call that ran twice would show in the sum.
    void Push(engine::Vec2 by) { pushed += by; }
};

// A record that is no component: it isn't registered below, and its fields are found through its
// own static Reflect. The defaults matter, as a key left out of a list entry keeps them.
struct Step {
    float Time = 0;
    Vec3 To{0, 0, 0};
    Ref<GameObject> Look;
    static void Reflect(engine::TypeBuilder<Step>& t) {
        t.Field("Time", &Step::Time);
        t.Field("To", &Step::To);
        t.Field("Look", &Step::Look);
    }
};

// One member for each kind of value a scene can hold. A default doubles as the value the writer
// leaves out, so changing one changes what is written.
class SceneIoProbe : public engine::Component {
  public:
    bool Flag = false;
    // The narrow type is there for its range: 300 must be refused, not wrapped to 44.
    std::int8_t Tiny = 0;
    std::uint16_t Count = 0;
    std::int64_t Big = 0;
    float Speed = 1;
    double Precise = 0;
    std::string Label = "x";
    engine::Vec2 Offset{0, 0};
    Vec3 Where{0, 0, 0};
    engine::Quat Turn{1, 0, 0, 0};
    engine::ColorRGBA Tint;
    Kind Size = Kind::Small;
    engine::LayerMask Hits;
    Guarded Coins;
    Ref<GameObject> Target;
    // A reference to a component, not an object. It can name just the object, or the object
    // together with the component, and either way the type found must be a SceneIoBody.
    Ref<SceneIoBody> Body;
    Ref<GameObject> Prefab;
    std::vector<int> Numbers;
    std::vector<Step> Steps;
    engine::ActionList OnDone;

    // An operation with an enum argument. It leaves a trace in Size, which the good file sets to
    // Large and its call sets back to Small.
    void Grow(Kind k) { Size = k; }
};

// The quoted names are the keys in the file and the words in the messages, such as
// SceneIoBody.Mass. Push is declared as an operation so that an action list can find it by name.
void DeclareSceneIoBody(engine::TypeBuilder<SceneIoBody>& t) {
    t.Field("Mass", &SceneIoBody::Mass);
    t.Operation("Push", &SceneIoBody::Push);
}

// A member without a line here would neither be read nor written, and its key would be refused as
// unknown.
void DeclareSceneIoProbe(engine::TypeBuilder<SceneIoProbe>& t) {
    t.Field("Flag", &SceneIoProbe::Flag);
    t.Field("Tiny", &SceneIoProbe::Tiny);
    t.Field("Count", &SceneIoProbe::Count);
    t.Field("Big", &SceneIoProbe::Big);
    t.Field("Speed", &SceneIoProbe::Speed);
    t.Field("Precise", &SceneIoProbe::Precise);
    t.Field("Label", &SceneIoProbe::Label);
    t.Field("Offset", &SceneIoProbe::Offset);
    t.Field("Where", &SceneIoProbe::Where);
    t.Field("Turn", &SceneIoProbe::Turn);
    t.Field("Tint", &SceneIoProbe::Tint);
    t.Field("Size", &SceneIoProbe::Size);
    t.Field("Hits", &SceneIoProbe::Hits);
    t.Field("Coins", &SceneIoProbe::Coins);
    t.Field("Target", &SceneIoProbe::Target);
    t.Field("Body", &SceneIoProbe::Body);
    t.Field("Prefab", &SceneIoProbe::Prefab);
    t.Field("Numbers", &SceneIoProbe::Numbers);
    t.Field("Steps", &SceneIoProbe::Steps);
    t.Field("OnDone", &SceneIoProbe::OnDone);
    t.Operation("Grow", &SceneIoProbe::Grow);
}

}  // namespace

// The types live in this file's unnamed namespace, so their registration must be here too, behind
// a function that other code can call. It has to run before a scene that names them is read.
void testsupport::RegisterSceneFileTestTypes() {
    // The names are listed in this order when a value is refused: "Huge" is not one of Small,
    // Large.
    LODESTONE_REGISTER_ENUM(Kind, {"Small", Kind::Small}, {"Large", Kind::Large});
    engine::RegisterComponent<SceneIoBody>("SceneIoBody", &DeclareSceneIoBody);
    engine::RegisterComponent<SceneIoProbe>("SceneIoProbe", &DeclareSceneIoProbe);
}

namespace {

const std::string kDataDir = LODESTONE_TEST_DATA_DIR;

class SceneIo : public ::testing::Test {
  protected:
    // The good file and the faulty ones name layers and tags, which are looked up among the
    // defaults set here.
    void SetUp() override {
        engine::Layers::ResetToDefaults();
        engine::Tags::ResetToDefaults();
    }
    engine::Engine engine;
    testsupport::LogCapture log;
};

// The first root with the name decides: with an empty rest it is returned itself, otherwise its
// child at that path. Null means that no root has the name.
GameObject* Find(const engine::SceneContents& s, std::string_view root, std::string_view rest = {}) {
    for (const auto& g : s.roots)
        if (g->Name() == root) return rest.empty() ? g.get() : g->FindChild(rest);
    return nullptr;
}

// What the good file says, checked on whatever was read from it.
void ExpectGoodScene(const engine::SceneContents& s) {
    // An ASSERT that fails leaves only this helper, and the calling test goes on after it.
    ASSERT_EQ(s.roots.size(), 1u);
    ASSERT_EQ(s.templates.size(), 1u);
    GameObject* level = Find(s, "Level");
    GameObject* ball = Find(s, "Level", "Ball");
    GameObject* door = Find(s, "Level", "Door");
    ASSERT_TRUE(level && ball && door);
    // Reading alone puts nothing in the world; that takes AdoptRoot.
    EXPECT_FALSE(level->InWorld());
    EXPECT_EQ(level->Tag(), "Finish");
    EXPECT_EQ(level->Layer(), 4);
    EXPECT_EQ(level->GetTransform().LocalPosition(), Vec3(1, 2, 0));
    EXPECT_EQ(level->GetTransform().LocalScale(), Vec3(2, 2, 1));
    // Angles pass through a quaternion and back, so they are compared with a tolerance, while
    // positions must match exactly.
    EXPECT_NEAR(level->GetTransform().LocalEulerAngles().z, 90, 1e-3);
    EXPECT_FALSE(door->ActiveSelf());
    EXPECT_NEAR(door->GetTransform().LocalEulerAngles().y, 73.7398, 1e-3);

    const auto* p = level->GetComponent<SceneIoProbe>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->Flag);
    EXPECT_EQ(p->Tiny, -5);
    EXPECT_EQ(p->Count, 65535);
    // The value is beyond 32 bits, so a reader that went through int would lose it.
    EXPECT_EQ(p->Big, -9000000000);
    EXPECT_EQ(p->Speed, 3.5f);
    // The comparison is exact on purpose: 0.1 taken through a float would no longer equal the
    // double 0.1.
    EXPECT_EQ(p->Precise, 0.1);
    EXPECT_EQ(p->Label, "hello \"level\"");
    EXPECT_EQ(p->Offset, engine::Vec2(0.25f, -1));
    EXPECT_EQ(p->Where, Vec3(1, 2, 3));
    EXPECT_NEAR(engine::EulerDegreesFromQuat(p->Turn).z, 45, 1e-3);
    EXPECT_EQ(p->Tint, (engine::ColorRGBA{1, 128 / 255.0f, 0, 128 / 255.0f}));
    EXPECT_EQ(p->Size, Kind::Large);
    // A mask has one bit for each layer, here 4 and 5, which gives 16 + 32 = 48.
    EXPECT_EQ(p->Hits.value, (1u << 4) | (1u << 5));
    EXPECT_EQ(p->Coins.stored, 12);
    EXPECT_EQ(p->Target.Get(), ball);
    const auto bodies = ball->GetComponents<SceneIoBody>();
    ASSERT_EQ(bodies.size(), 2u);
    // Ball has two bodies and the reference is to the second, so it must keep which one is meant
    // and not just the type.
    EXPECT_EQ(p->Body.Get(), bodies[1]);
    EXPECT_EQ(bodies[1]->Mass, 4);
    EXPECT_FALSE(bodies[1]->Enabled());
    EXPECT_EQ(p->Prefab.Get(), s.templates[0].get());
    // The numbers are unsorted to show that the list keeps its order.
    EXPECT_EQ(p->Numbers, (std::vector<int>{3, 1, 2}));
    ASSERT_EQ(p->Steps.size(), 2u);
    EXPECT_EQ(p->Steps[0].Look.Get(), door);
    EXPECT_EQ(p->Steps[1].Time, 2);
    EXPECT_EQ(p->Steps[1].To, Vec3(0));  // omitted: the record's default

    // The calls resolved: an object's own operation, a component's found by name, a named one.
    const auto calls = p->OnDone.Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].target.Get(), door);
    // Both bodies on Ball have a Push; a call that names only the object goes to the first of
    // them.
    EXPECT_EQ(calls[1].target.Get(), bodies[0]);
    EXPECT_EQ(calls[1].args[0].AsVec2(), engine::Vec2(1, 0));
    EXPECT_EQ(calls[2].target.Get(), p);
    EXPECT_EQ(calls[3].target.Get(), s.templates[0].get());

    // A template's reference to its own part.
    const auto* star = s.templates[0]->GetComponent<SceneIoProbe>();
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->Target.Get(), s.templates[0]->FindChild("Sparkle"));
    // 7 is neither Small nor Large. It must come through as a number, and as this check also runs
    // on the written copy, the writer has to keep it.
    EXPECT_EQ(static_cast<int>(star->Size), 7);
    EXPECT_EQ(s.templates[0]->FindChild("Sparkle")->Layer(), 3);
}

TEST_F(SceneIo, GoodFileReadsAsWrittenAndWritesBackTheSame) {
    engine::SceneContents first;
    std::string error;
    ASSERT_TRUE(engine::ReadSceneFile(kDataDir + "/scenes/SceneIoGood.json", first, &error)) << error;
    // The same expectations are used again on the copy read from the written text, so a value lost
    // by the writer fails there even if both texts agree.
    ExpectGoodScene(first);

    const std::string written = engine::WriteSceneText(first);
    engine::SceneContents second;
    ASSERT_TRUE(engine::ReadSceneText(written, "written.json", second, &error)) << error << "\n" << written;
    ExpectGoodScene(second);
    // The second text is compared with the first one written, not with the good file, whose layout
    // and spelled-out values the writer need not repeat.
    EXPECT_EQ(engine::WriteSceneText(second), written);
    EXPECT_TRUE(log.Entries().empty());

    // Defaults are left out, as a person would leave them out.
    EXPECT_NE(written.find(R"({"type": "SceneIoBody"})"), std::string::npos) << written;
    // The search also matches longer numbers, so a mass in the good file that starts with 1, such
    // as 10, would fail this too.
    EXPECT_EQ(written.find("\"Mass\": 1"), std::string::npos) << written;
}

TEST_F(SceneIo, CallsRunOnceTheSceneIsInTheWorld) {
    engine::SceneContents s;
    std::string error;
    ASSERT_TRUE(engine::ReadSceneFile(kDataDir + "/scenes/SceneIoGood.json", s, &error)) << error;
    // The pointer is taken before the root is moved. Only ownership changes hands, so it stays
    // good, while s.roots[0] is empty afterwards.
    auto* probe = s.roots[0]->GetComponent<SceneIoProbe>();
    GameObject& level = engine.AdoptRoot(std::move(s.roots[0]));
    // All four calls run. One of them targets a template that s still owns, so s must outlive this
    // line.
    probe->OnDone.Invoke();
    // Push ran once on the first body: (0, 0) plus (1, 0).
    EXPECT_EQ(level.FindChild("Ball")->GetComponent<SceneIoBody>()->pushed, engine::Vec2(1, 0));
    EXPECT_EQ(probe->Size, Kind::Small);
}

// A scene whose Ball object carries `ball`; Door has nothing.
std::string WithBall(const std::string& ball) {
    // The text goes in after "name": "Ball" and a comma, so it must be one or more whole keys with
    // no braces around them; an empty text would leave a stray comma. Door and Star are there to
    // be referred to.
    return R"({"format": 1, "objects": [{"name": "Level", "children": [{"name": "Ball", )" + ball +
           R"(}, {"name": "Door"}]}], "templates": [{"name": "Star"}]})";
}
std::string WithProbe(const std::string& fields) {
    // The body comes before the probe, so a case can refer to "Level/Ball" as an object that has a
    // SceneIoBody.
    return WithBall(R"("components": [{"type": "SceneIoBody"}, {"type": "SceneIoProbe", )" + fields + "}]");
}

TEST_F(SceneIo, FaultyFilesAreRefusedWholeWithOneMessage) {
    struct Case {
        std::string text;
        std::string message;
    };
    // Each text has one fault, so the message can be given in full. A place reads as file, object
    // path, component, then field, with list entries counted from 0: Steps[1].Time is in the
    // second step. Numbers are quoted as the double that was read, so the long Offset value
    // appears as 8.888888888888889e+49. A float ends near 3.4e38, which is why 1e39 and -4e38 are
    // refused.
    const std::vector<Case> cases = {
        {R"({"format": 1, "objects": [)", "bad.json: parse error at line 1, column 27"},
        {R"({"objects": []})", "bad.json: format: missing (this engine reads format 1)"},
        {R"({"format": 2, "objects": []})",
         "bad.json: format: version 2 is newer than this engine reads (1)"},
        {R"({"format": 1, "things": []})",
         "bad.json: things: unknown key (a scene file has format, objects, templates)"},
        {WithBall(R"("colour": 1)"),
         "bad.json: Level/Ball: colour: unknown key (an object has name, tag, layer, active, transform, "
         "components, "
         "children)"},
        {WithBall(R"("tag": "Hero")"),
         "bad.json: Level/Ball: tag: unknown tag \"Hero\" (tags come from project.json)"},
        {WithBall(R"("layer": "Lava")"),
         "bad.json: Level/Ball: layer: no layer is named \"Lava\" (layers come from project.json)"},
        {WithBall(R"("transform": {"position": [1, "a"]})"),
         "bad.json: Level/Ball: transform.position: expected [x, y, z] or [x, y], got [1,\"a\"]"},
        {WithBall(R"("components": [{"type": "Nope"}])"),
         "bad.json: Level/Ball: components[0]: no component type is called \"Nope\""},
        {WithBall(
             R"("children": [{"name": "Deep", "components": [{"type": "SceneIoProbe", "Speed": "fast"}]}])"),
         "bad.json: Level/Ball/Deep: SceneIoProbe.Speed: expected a number, got \"fast\""},
        {WithProbe(R"("Sped": 1)"),
         "bad.json: Level/Ball: SceneIoProbe.Sped: SceneIoProbe has no field \"Sped\""},
        {WithProbe(R"("Tiny": 300)"),
         "bad.json: Level/Ball: SceneIoProbe.Tiny: 300 does not fit a 8-bit integer (-128 to 127)"},
        // A double holds these, a float does not: read, they would be infinities that no file holds.
        {WithBall(R"("transform": {"position": [1, 1e39]})"),
         "bad.json: Level/Ball: transform.position: 1e+39 does not fit a float"},
        {WithBall(R"("transform": {"rotation": -4e38})"),
         "bad.json: Level/Ball: transform.rotation: -4e+38 does not fit a float"},
        {WithProbe(R"("Offset": [5.6, 88888888888888888888888888888888888888888888888880.3])"),
         "bad.json: Level/Ball: SceneIoProbe.Offset: 8.888888888888889e+49 does not fit a float"},
        {WithProbe(R"("Turn": {"x": 0, "y": 0, "z": 1e300, "w": 1})"),
         "bad.json: Level/Ball: SceneIoProbe.Turn: 1e+300 does not fit a float"},
        {WithProbe(R"("Tint": [1, 1, 1, 1e39])"),
         "bad.json: Level/Ball: SceneIoProbe.Tint: 1e+39 does not fit a float"},
        {WithProbe(R"("OnDone": [{"target": "Level/Ball", "operation": "Push", "args": [[1e39, 0]]}])"),
         "bad.json: Level/Ball: SceneIoProbe.OnDone[0].args[0]: 1e+39 does not fit a float"},
        {WithProbe(R"("Count": 1.5)"),
         "bad.json: Level/Ball: SceneIoProbe.Count: expected a whole number, got 1.5"},
        {WithProbe(R"("Coins": "many")"),
         "bad.json: Level/Ball: SceneIoProbe.Coins: expected a whole number, got \"many\""},
        {WithProbe(R"("Size": "Huge")"),
         "bad.json: Level/Ball: SceneIoProbe.Size: \"Huge\" is not one of Small, Large"},
        {WithProbe(R"("Hits": ["Water", "Lava"])"),
         "bad.json: Level/Ball: SceneIoProbe.Hits: no layer is named \"Lava\""},
        {WithProbe(R"("Target": "Level/Nobody")"),
         "bad.json: Level/Ball: SceneIoProbe.Target: no object at \"Level/Nobody\""},
        {WithProbe(R"("Body": "Level/Door")"),
         "bad.json: Level/Ball: SceneIoProbe.Body: \"Level/Door\" has no SceneIoBody"},
        {WithProbe(R"("Body": {"object": "Level/Ball", "component": "SceneIoProbe"})"),
         "bad.json: Level/Ball: SceneIoProbe.Body: expected a SceneIoBody, got a SceneIoProbe"},
        {WithProbe(R"("Prefab": {"template": "Moon"})"),
         "bad.json: Level/Ball: SceneIoProbe.Prefab: no template object at \"Moon\""},
        {WithProbe(R"("Steps": [{"Time": 1}, {"Time": null}])"),
         "bad.json: Level/Ball: SceneIoProbe.Steps[1].Time: expected a number, got null"},
        {WithProbe(R"("OnDone": [{"target": "Level/Door", "operation": "Open"}])"),
         "bad.json: Level/Ball: SceneIoProbe.OnDone[0].operation: neither \"Level/Door\" nor its components "
         "have an "
         "operation \"Open\""},
        {WithProbe(R"("OnDone": [{"target": "Level/Door", "operation": "SetActive"}])"),
         "bad.json: Level/Ball: SceneIoProbe.OnDone[0].args: GameObject.SetActive(bool) takes 1 argument, "
         "got 0"},
        {WithProbe(R"("OnDone": [{"target": "Level/Door", "operation": "SetActive", "args": ["yes"]}])"),
         "bad.json: Level/Ball: SceneIoProbe.OnDone[0].args[0]: expected true or false, got \"yes\""},
        {WithProbe(R"("OnDone": [{"target": "Level/Gone", "operation": "SetActive", "args": [true]}])"),
         "bad.json: Level/Ball: SceneIoProbe.OnDone[0].target: no object at \"Level/Gone\""},
        {R"({"format": 1, "templates": [{"name": "Star", "components": [{"type": "SceneIoBody", "Mass": []}]}]})",
         "bad.json: template Star: SceneIoBody.Mass: expected a number, got []"},
        {R"({"format": 1, "templates": [{"name": "Star"}, {"name": "Star"}]})",
         "bad.json: templates[1]: a second template named \"Star\""},
    };
    // The count is not tied to this fixture's engine, so it is compared with its value before the
    // loop, not with zero.
    const std::size_t live_before = engine::HandleTable::LiveCount();
    for (const Case& c : cases) {
        engine::SceneContents out;
        std::string error;
        EXPECT_FALSE(engine::ReadSceneText(c.text, "bad.json", out, &error)) << c.text;
        EXPECT_EQ(error.substr(0, c.message.size()), c.message) << c.text;
        // A parse error goes on with the parser's own words, so only its start is fixed. The other
        // messages must match to the last character.
        if (c.message.find("parse error") == std::string::npos) {
            EXPECT_EQ(error, c.message);
        }
        EXPECT_TRUE(out.roots.empty() && out.templates.empty());
        // The count is taken while out is still alive. Objects built before the fault was found
        // must already be gone, not merely left out of the result.
        EXPECT_EQ(engine::HandleTable::LiveCount(), live_before) << "objects left over from " << c.text;
    }
    // No read, however far it got, may have put an object into the engine.
    EXPECT_EQ(engine.ObjectCount(), 0u);
}

}  // namespace
