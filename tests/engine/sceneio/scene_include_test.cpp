// Parts included by scenes: the part's roots come in with the overrides applied, references work
// on both sides of the include, the writer writes the include entry back (with the overrides
// that hold now), and every fault is one message naming the file, the object and the field.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/sceneio/scene_file.hpp"
#include "tests/engine/platform/temp_folder.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_types.hpp"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;

class IncludeBody : public engine::Component {
  public:
    // The default of 1 is what a part's first body has; the tests tell bodies apart by it.
    float Mass = 1;
};

// The three references cover the cases that an include makes hard: an object, a template that
// comes from the part, and a component that may lie on the other side of the include.
class IncludeProbe : public engine::Component {
  public:
    float Speed = 1;
    std::string Label = "x";
    engine::Ref<GameObject> Target;
    engine::Ref<GameObject> Prefab;
    engine::Ref<IncludeBody> Body;
};

// The declared name is also the key inside an override, as in "IncludeBody[1]": {"Mass": 7}.
void DeclareIncludeBody(engine::TypeBuilder<IncludeBody>& t) {
    t.Field("Mass", &IncludeBody::Mass);
}

void DeclareIncludeProbe(engine::TypeBuilder<IncludeProbe>& t) {
    t.Field("Speed", &IncludeProbe::Speed);
    t.Field("Label", &IncludeProbe::Label);
    t.Field("Target", &IncludeProbe::Target);
    t.Field("Prefab", &IncludeProbe::Prefab);
    t.Field("Body", &IncludeProbe::Body);
}

}  // namespace

// As these types are in the unnamed namespace above, only this file can register them. It must
// happen before any text that names them is read.
void testsupport::RegisterSceneIncludeTestTypes() {
    engine::RegisterComponent<IncludeBody>("IncludeBody", &DeclareIncludeBody);
    engine::RegisterComponent<IncludeProbe>("IncludeProbe", &DeclareIncludeProbe);
}

namespace {

// A scenes folder of its own, with the part files a test writes into it.
class SceneInclude : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Layers::ResetToDefaults();
        engine::Tags::ResetToDefaults();
        // This makes both scenes and parts. It must come before the first Part, as opening a file
        // for writing does not create its folder.
        fs::create_directories(scenes / "parts");
        // Shell has two roots, a template, and a child with two bodies of the same type. Its inner
        // paths, such as "Hud/Btn", start at the part's own roots. The masses of 1 and 2 are what
        // later overrides are measured against.
        Part("Shell", R"({"format": 1,
          "objects": [
            {"name": "Hud", "components": [{"type": "IncludeProbe", "Label": "hud", "Target": "Hud/Btn",
                                            "Prefab": {"template": "Spark"}}],
             "children": [{"name": "Btn", "transform": {"position": [1, 2]},
                           "components": [{"type": "IncludeBody"}, {"type": "IncludeBody", "Mass": 2}]}]},
            {"name": "Cam"}],
          "templates": [{"name": "Spark"}]})");
        // Small is the part that gets placed under a parent, where "Box/Inner" is no longer a path
        // from the top of the scene.
        Part("Small", R"({"format": 1, "objects": [
            {"name": "Box", "components": [{"type": "IncludeProbe", "Target": "Box/Inner"}],
             "children": [{"name": "Inner"}]}]})");
    }

    // The stream is a temporary, so the file is complete and closed when the statement ends and
    // can be read at once. A second call with the same name replaces the text, which the test of
    // depth uses.
    void Part(const std::string& name, const std::string& text) const {
        std::ofstream(scenes / "parts" / (name + ".json")) << text;
    }
    bool Read(const std::string& text, engine::SceneContents& out, std::string* error) const {
        // No level.json exists; the name is only for messages. The last argument is the folder
        // from which part names are resolved, and without it an include is refused.
        return engine::ReadSceneText(text, "level.json", out, error, scenes);
    }

    // This must be declared before scenes, which is built from it: members are initialized in the
    // order they are declared.
    platform_test::TempFolder temp;
    const fs::path scenes = temp / "scenes";
    engine::Engine engine;
    testsupport::LogCapture log;
};

// Only the top objects are searched, and null comes back when none has the name.
GameObject* RootOf(const engine::SceneContents& s, std::string_view name) {
    for (const auto& g : s.roots)
        if (g->Name() == name) return g.get();
    return nullptr;
}

// The index counts only components of type T, from 0, as the number in an override does. Past the
// last one the result is null.
template <class T>
T* Nth(GameObject* g, std::size_t n) {
    const auto all = g->GetComponents<T>();
    return n < all.size() ? all[n] : nullptr;
}

// Every object of the scene written out in full, to compare two reads.
std::string Expanded(const engine::SceneContents& s) {
    // The lists of plain pointers carry no record of what was included, unlike the SceneContents,
    // so this form of WriteSceneText writes the objects of a part in full. Two reads can then be
    // compared even if their include entries differ.
    std::vector<const GameObject*> roots, templates;
    for (const auto& g : s.roots) roots.push_back(g.get());
    for (const auto& g : s.templates) templates.push_back(g.get());
    return engine::WriteSceneText(roots, templates);
}

// References cross the include both ways: Level targets the part's "Hud/Btn", and the override
// gives Hud a body on "Level". The index in IncludeBody[1] picks the second body of Btn, and the
// include of Small has no overrides.
const char* const kLevel = R"({"format": 1, "objects": [
  {"name": "Level", "components": [{"type": "IncludeBody"}, {"type": "IncludeProbe", "Target": "Hud/Btn"}]},
  {"include": "parts/Shell", "overrides": {
     "Hud": {"IncludeProbe": {"Speed": 4, "Label": "mine", "Body": "Level"}},
     "Hud/Btn": {"active": false, "transform": {"position": [3, 4]}, "IncludeBody[1]": {"Mass": 7}}}},
  {"name": "Holder", "children": [{"include": "parts/Small"}]}
]})";

TEST_F(SceneInclude, PartObjectsComeInWithOverridesAndReferencesOnBothSides) {
    engine::SceneContents s;
    std::string error;
    ASSERT_TRUE(Read(kLevel, s, &error)) << error;
    // The include entry gives way to the part's two roots in its place, so the order is Level,
    // Hud, Cam, Holder. Box is not among them, as it hangs under Holder.
    ASSERT_EQ(s.roots.size(), 4u);
    EXPECT_EQ(s.roots[1]->Name(), "Hud");
    EXPECT_EQ(s.roots[2]->Name(), "Cam");
    ASSERT_EQ(s.templates.size(), 1u);  // the part's template came along

    GameObject* hud = RootOf(s, "Hud");
    GameObject* btn = hud->FindChild("Btn");
    auto* probe = hud->GetComponent<IncludeProbe>();
    EXPECT_EQ(probe->Speed, 4);
    EXPECT_EQ(probe->Label, "mine");
    EXPECT_EQ(probe->Target.Get(), btn);  // the part's own reference
    EXPECT_EQ(probe->Prefab.Get(), s.templates[0].get());
    EXPECT_EQ(probe->Body.Get(), RootOf(s, "Level")->GetComponent<IncludeBody>());  // the level's object
    EXPECT_FALSE(btn->ActiveSelf());
    // The override replaces the part's [1, 2]; with two numbers given, z is 0.
    EXPECT_EQ(btn->GetTransform().LocalPosition(), engine::Vec3(3, 4, 0));
    // The first body keeps its default, which shows that the override with index 1 touched nothing
    // else.
    EXPECT_EQ(Nth<IncludeBody>(btn, 0)->Mass, 1);
    EXPECT_EQ(Nth<IncludeBody>(btn, 1)->Mass, 7);
    // The level reaches into the part by path; a part under a parent resolves inside itself.
    EXPECT_EQ(RootOf(s, "Level")->GetComponent<IncludeProbe>()->Target.Get(), btn);
    GameObject* box = RootOf(s, "Holder")->FindChild("Box");
    ASSERT_NE(box, nullptr);
    // The path in the part is "Box/Inner", though from the top of the scene the object is at
    // Holder/Box/Inner.
    EXPECT_EQ(box->GetComponent<IncludeProbe>()->Target.Get(), box->FindChild("Inner"));
}

TEST_F(SceneInclude, WritingKeepsTheIncludeAndTheOverridesThatHoldNow) {
    engine::SceneContents first;
    std::string error;
    ASSERT_TRUE(Read(kLevel, first, &error)) << error;
    const std::string written = engine::WriteSceneText(first);
    EXPECT_NE(written.find(R"("include": "parts/Shell")"), std::string::npos) << written;
    EXPECT_NE(written.find(R"("IncludeBody[1]": {"Mass": 7})"), std::string::npos) << written;
    EXPECT_NE(written.find(R"("include": "parts/Small")"), std::string::npos) << written;
    // The quote before Btn matters: the override's key is "Hud/Btn", which this search passes
    // over, so only an object written out with that name would match.
    EXPECT_EQ(written.find("\"Btn\""), std::string::npos) << "expanded objects written: " << written;
    EXPECT_EQ(written.find("Spark"), std::string::npos) << "the part's template written: " << written;

    engine::SceneContents second;
    ASSERT_TRUE(Read(written, second, &error)) << error << "\n" << written;
    // Writing what was just read must give the same text, or a file would change each time it was
    // saved.
    EXPECT_EQ(engine::WriteSceneText(second), written);
    // Equal texts could still hide a value lost in both, so the objects themselves are compared
    // with those of the first read.
    EXPECT_EQ(Expanded(second), Expanded(first));

    // Changes made after reading become overrides; one put back to the part's value goes away.
    GameObject* hud = RootOf(second, "Hud");
    GameObject* btn = hud->FindChild("Btn");
    // One body leaves the part's value and the other returns to it: 9 differs from the part's 1
    // and needs an override, while 2 is what the part has, so the earlier override of 7 must go.
    Nth<IncludeBody>(btn, 0)->Mass = 9;
    Nth<IncludeBody>(btn, 1)->Mass = 2;
    RootOf(second, "Cam")->SetActive(false);
    // The part's own reference pointed at Btn. A changed reference has to be kept as an override
    // just like a number.
    hud->GetComponent<IncludeProbe>()->Target = hud;
    const std::string changed = engine::WriteSceneText(second);
    // The first body is written without an index; only later ones carry a number in brackets.
    EXPECT_NE(changed.find(R"("IncludeBody": {"Mass": 9})"), std::string::npos) << changed;
    EXPECT_EQ(changed.find("IncludeBody[1]"), std::string::npos) << changed;
    EXPECT_NE(changed.find(R"("Cam": {"active": false})"), std::string::npos) << changed;
    engine::SceneContents third;
    ASSERT_TRUE(Read(changed, third, &error)) << error << "\n" << changed;
    EXPECT_EQ(Expanded(third), Expanded(second));
    EXPECT_EQ(RootOf(third, "Hud")->GetComponent<IncludeProbe>()->Target.Get(), RootOf(third, "Hud"));
    // This has to be checked before the next step, which is expected to log.
    EXPECT_TRUE(log.Entries().empty());

    // A change no override can say (an object more) writes the part's objects in full.
    RootOf(third, "Cam")->AttachChild(GameObject::CreateDetached("Extra"));
    const std::string full = engine::WriteSceneText(third);
    EXPECT_EQ(full.find(R"("include": "parts/Shell")"), std::string::npos) << full;
    EXPECT_NE(full.find("\"Extra\""), std::string::npos) << full;
    // With the include gone, the part no longer brings in its template, so the scene must write
    // Spark itself or Hud's Prefab would have nothing to refer to.
    EXPECT_NE(full.find("Spark"), std::string::npos) << full;
    // Giving up an include changes how the file is built, so it must leave a message in the log.
    EXPECT_FALSE(log.Entries().empty());
    engine::SceneContents fourth;
    ASSERT_TRUE(Read(full, fourth, &error)) << error;
    EXPECT_EQ(Expanded(fourth), Expanded(third));
}

TEST_F(SceneInclude, PartsIncludePartsButNotInALoopNorTooDeep) {
    Part("Outer", R"({"format": 1, "objects": [
        {"name": "Frame", "children": [{"include": "parts/Small", "overrides": {"Box": {"IncludeProbe": {"Speed": 2}}}}]}]})");
    engine::SceneContents s;
    std::string error;
    // The path "Frame/Box/Inner" runs through an object that Outer itself included, so overrides
    // can reach more than one part deep.
    ASSERT_TRUE(Read(R"({"format": 1, "objects": [{"include": "parts/Outer",
                          "overrides": {"Frame/Box/Inner": {"active": false}}}]})",
                     s, &error))
        << error;
    GameObject* box = s.roots[0]->FindChild("Box");
    // Speed comes from Outer's override and the inactive Inner from the scene's, so both layers
    // hold at once.
    EXPECT_EQ(box->GetComponent<IncludeProbe>()->Speed, 2);
    EXPECT_FALSE(box->FindChild("Inner")->ActiveSelf());
    EXPECT_EQ(box->GetComponent<IncludeProbe>()->Target.Get(), box->FindChild("Inner"));

    Part("A", R"({"format": 1, "objects": [{"include": "parts/B"}]})");
    // The way back to A is under a child, so the loop must be found at any place in the tree, not
    // just among the roots.
    Part("B", R"({"format": 1, "objects": [{"name": "X", "children": [{"include": "parts/A"}]}]})");
    EXPECT_FALSE(Read(R"({"format": 1, "objects": [{"include": "parts/A"}]})", s, &error));
    // The message gives the whole chain in the order of the includes, starting and ending with the
    // part that repeats.
    EXPECT_NE(error.find("an include loop: parts/A -> parts/B -> parts/A"), std::string::npos) << error;

    // Each part includes the next, so D0 to D10 make a chain of 11 with no loop, which only the
    // limit of 8 can stop. The doubled braces are how fmt writes a single one.
    for (int i = 0; i < 10; ++i)
        Part(fmt::format("D{}", i),
             fmt::format(R"({{"format": 1, "objects": [{{"include": "parts/D{}"}}]}})", i + 1));
    Part("D10", R"({"format": 1, "objects": [{"name": "Bottom"}]})");
    EXPECT_FALSE(Read(R"({"format": 1, "objects": [{"include": "parts/D0"}]})", s, &error));
    EXPECT_NE(error.find("parts include parts deeper than 8 levels"), std::string::npos) << error;
    // Replacing D3 cuts the chain to four parts, D0 to D3. This passes only if the part is read
    // from disk again, since the old D3 would lead on to D4.
    Part("D3", R"({"format": 1, "objects": [{"name": "Bottom"}]})");
    EXPECT_TRUE(Read(R"({"format": 1, "objects": [{"include": "parts/D0"}]})", s, &error)) << error;
}

TEST_F(SceneInclude, FaultsAreOneMessageNamingTheFileTheObjectAndTheField) {
    Part(
        "Bad",
        R"({"format": 1, "objects": [{"name": "Hud", "components": [{"type": "IncludeProbe", "Speed": "x"}]}]})");
    // The file lies beside the scenes folder and really exists, so the cases that lead to it are
    // refused for where it is, not because nothing was found.
    std::ofstream(temp / "Outside.json") << R"({"format": 1, "objects": [{"name": "Secret"}]})";
    fs::create_directory_symlink(temp.Path(), scenes / "parts" / "up");  // up to the folder around scenes
    // Neither link shows in the part's name: "parts/Link" and "parts/up/Outside" have no "..", so
    // the reader has to look at where the path really ends.
    fs::create_symlink(temp / "Outside.json", scenes / "parts" / "Link.json");
    // Every case that adds to this must give the overrides object and then close the entry, the
    // list and the file with }]}.
    const std::string shell = R"({"format": 1, "objects": [{"include": "parts/Shell", "overrides": )";
    // Messages about a part's file hold its full path, which depends on the temporary folder and
    // so cannot be written into the cases.
    const std::string dir = (scenes / "parts").string();
    struct Case {
        std::string text;
        std::string message;
    };
    // A fault inside a part is told from the outside in: the scene and the place of the include,
    // then the part's file with its own object and field. A fault in an override belongs to the
    // scene, so it names the part and the path but not the part's file. IncludeBody[2] fails on an
    // object with two bodies, since they are 0 and 1.
    const std::vector<Case> cases = {
        {R"({"format": 1, "objects": [{"include": "parts/Nope"}]})",
         "level.json: objects[0]: include \"parts/Nope\": there is no part file " + dir + "/Nope.json"},
        {R"({"format": 1, "objects": [{"include": "../Outside"}]})",
         "level.json: objects[0]: include \"../Outside\": a part is named from the scenes folder"},
        {R"({"format": 1, "objects": [{"include": "/etc/passwd"}]})",
         "level.json: objects[0]: include \"/etc/passwd\": a part is named from the scenes folder"},
        {R"({"format": 1, "objects": [{"include": "parts/Link"}]})",
         "level.json: objects[0]: include \"parts/Link\": the part leads out of the scenes folder"},
        {R"({"format": 1, "objects": [{"include": "parts/up/Outside"}]})",
         "level.json: objects[0]: include \"parts/up/Outside\": the part leads out of the scenes folder"},
        {R"({"format": 1, "objects": [{"include": 3}]})",
         "level.json: objects[0]: include: expected a part name such as \"parts/LevelShell\", got 3"},
        {R"({"format": 1, "objects": [{"include": "parts/Small", "name": "X"}]})",
         "level.json: objects[0]: name: unknown key (an include has include, overrides)"},
        {R"({"format": 1, "objects": [{"name": "H", "children": [{"include": "parts/Bad"}]}]})",
         "level.json: H: children[0]: include \"parts/Bad\": " + dir +
             "/Bad.json: Hud: IncludeProbe.Speed: expected a number, got \"x\""},
        {R"({"format": 1, "templates": [{"name": "T", "children": [{"include": "parts/Small"}]}]})",
         "level.json: template T: children[0]: include \"parts/Small\": a template cannot include a part"},
        {shell + R"({"Hud/Nope": {"active": false}}}]})",
         "level.json: overrides of parts/Shell: Hud/Nope: parts/Shell has no object at this path"},
        {shell + R"({"Hud": {"IncludeProbe": {"Sped": 1}}}}]})",
         "level.json: overrides of parts/Shell: Hud: IncludeProbe.Sped: IncludeProbe has no field \"Sped\""},
        {shell + R"({"Hud": {"IncludeProbe": {"Speed": "fast"}}}}]})",
         "level.json: overrides of parts/Shell: Hud: IncludeProbe.Speed: expected a number, got \"fast\""},
        {shell + R"({"Hud": {"IncludeProbe": {"Target": "Nobody"}}}}]})",
         "level.json: overrides of parts/Shell: Hud: IncludeProbe.Target: no object at \"Nobody\""},
        {shell + R"({"Hud/Btn": {"active": 1}}}]})",
         "level.json: overrides of parts/Shell: Hud/Btn: active: expected true or false, got 1"},
        {shell + R"({"Hud/Btn": {"transform": {"position": "up"}}}}]})",
         "level.json: overrides of parts/Shell: Hud/Btn: transform.position: expected [x, y, z] or [x, y], "
         "got "
         "\"up\""},
        {shell + R"({"Hud/Btn": {"IncludeBody[2]": {"Mass": 1}}}}]})",
         "level.json: overrides of parts/Shell: Hud/Btn: IncludeBody[2]: the object has 2 IncludeBody "
         "(counted "
         "from 0)"},
        {shell + R"({"Hud/Btn": {"IncludeProbe": {}}}}]})",
         "level.json: overrides of parts/Shell: Hud/Btn: IncludeProbe: the object has no IncludeProbe"},
        {shell + R"({"Hud/Btn": {"Colour": {}}}}]})",
         "level.json: overrides of parts/Shell: Hud/Btn: Colour: no component type is called \"Colour\""},
        {shell + R"({"Hud/Btn": {"IncludeBody[x]": {}}}}]})",
         "level.json: overrides of parts/Shell: Hud/Btn: IncludeBody[x]: expected active, transform, or a "
         "component"},
        {R"({"format": 1, "objects": [{"include": "parts/Shell"}], "templates": [{"name": "Spark"}]})",
         "level.json: include \"parts/Shell\": its template \"Spark\" has the name of another template"},
    };
    // Parts are read along with the scene, so the count also catches objects of a part that was
    // read well before the scene itself failed.
    const std::size_t live_before = engine::HandleTable::LiveCount();
    for (const Case& c : cases) {
        engine::SceneContents out;
        std::string error;
        EXPECT_FALSE(Read(c.text, out, &error)) << c.text;
        EXPECT_EQ(error.substr(0, c.message.size()), c.message) << c.text;
        // The record of includes must be empty too, or a later write could name a part whose
        // objects were never kept.
        EXPECT_TRUE(out.roots.empty() && out.templates.empty() && out.includes.empty());
        EXPECT_EQ(engine::HandleTable::LiveCount(), live_before) << "objects left over from " << c.text;
    }

    // Text that does not come from a file has no scenes folder to find parts in.
    engine::SceneContents out;
    std::string error;
    // The call leaves out the scenes folder. Small does exist there, so the refusal is about the
    // text having no folder, not about a missing part.
    EXPECT_FALSE(engine::ReadSceneText(R"({"format": 1, "objects": [{"include": "parts/Small"}]})", "t.json",
                                       out, &error));
    EXPECT_EQ(
        error,
        "t.json: objects[0]: include \"parts/Small\": parts can be included only from a scene read from a "
        "file");
}

}  // namespace
