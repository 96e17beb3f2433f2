// Name lookups in the hierarchy (search order, letter case, the start object never matched),
// the layer-mask table, enumeration listings and the small random helpers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/platform/log.hpp"
#include "engine/reflect/type_registry.hpp"
#include "game/shared/my_math.hpp"
#include "game/shared/my_utilities.hpp"
#include "game/shared/random_source.hpp"
#include "tests/support/test_types.hpp"

namespace {

using engine::GameObject;
using game::MyUtilities;

// Returns the attached child itself, so calls can be nested to build a path downwards, as in
// Child(Child(parent, "A"), "A1").
GameObject& Child(GameObject& parent, const char* name) {
    return parent.AttachChild(GameObject::CreateDetached(name));
}

class MyUtilitiesHierarchy : public ::testing::Test {
  protected:
    // Built before each test body and destroyed after it. GameObject::Create does not name it, so
    // the tests that create objects use this fixture.
    engine::Engine engine;
};

TEST_F(MyUtilitiesHierarchy, DirectChildrenComeBeforeAnythingDeeper) {
    // Parent -> [A -> [X "Star1"], B "Star1"]
    auto& parent = GameObject::Create("Parent");
    // A comes first and already holds a deeper match, so a plain depth-first search would return
    // that one instead of the direct child.
    auto& a = Child(parent, "A");
    Child(a, "Star1");
    auto& b = Child(parent, "Star1");
    EXPECT_EQ(MyUtilities::GetChildByName(&parent, "Star1"), &b);
}

TEST_F(MyUtilitiesHierarchy, AnEarlierChildsWholeSubtreeComesBeforeALaterChilds) {
    // Parent -> [A -> [A1 -> [T "G1"]], B -> [U "G1"]]
    auto& parent = GameObject::Create("Parent");
    // The expected object lies three levels down, the one under B only two. A search level by
    // level would find B's first; this one checks the direct children and then goes through each
    // child's subtree in turn.
    auto& a1 = Child(Child(parent, "A"), "A1");
    auto& t = Child(a1, "G1");
    Child(Child(parent, "B"), "G1");
    EXPECT_EQ(MyUtilities::GetChildByName(&parent, "G1"), &t);
}

TEST_F(MyUtilitiesHierarchy, NamesIgnoreLetterCaseAndMayBeContained) {
    auto& ui = GameObject::Create("Ui");
    auto& panel = Child(ui, "Panel");
    Child(panel, "BtnDeep");
    auto& btns = Child(ui, "Btns");
    auto& btn1 = Child(btns, "Btn1");
    auto& inactive = Child(panel, "Hidden");
    // An inactive object must still be found; the last check in this test looks it up.
    inactive.SetActive(false);

    EXPECT_EQ(MyUtilities::GetChildByName(&ui, "btns"), &btns);
    // Without the extra argument the whole name has to match, and no object is called just "btn"
    // in any letter case.
    EXPECT_EQ(MyUtilities::GetChildByName(&ui, "BTN"), nullptr);
    EXPECT_EQ(MyUtilities::GetChildByName(&ui, "btn", true), &btns);  // a direct child first
    // Started from Btns, the search passes over the start object, although its own name contains
    // the text, and finds the child.
    EXPECT_EQ(MyUtilities::GetChildByName(&btns, "btn", true), &btn1);
    EXPECT_EQ(MyUtilities::GetChildByName(&ui, "HIDDEN"), &inactive);
}

TEST_F(MyUtilitiesHierarchy, GetChildByNameFindsNothingWithoutAMatchingDescendant) {
    // The start object carries the name searched for, so a search that included it would return it
    // here.
    auto& parent = GameObject::Create("Star1");
    EXPECT_EQ(MyUtilities::GetChildByName(&parent, "Star1"), nullptr);  // no children
    Child(parent, "Other");
    EXPECT_EQ(MyUtilities::GetChildByName(&parent, "Star1"), nullptr);  // never itself
    EXPECT_EQ(MyUtilities::GetChildByName(nullptr, "Star1"), nullptr);
}

// Unlike the search downwards, this one tests the start object first and then climbs from parent
// to parent.
TEST_F(MyUtilitiesHierarchy, GetParentByNameGoesUpFromTheObjectItself) {
    auto& level = GameObject::Create("Level");
    auto& stars = Child(level, "Stars");
    auto& star3 = Child(stars, "Star3");

    EXPECT_EQ(MyUtilities::GetParentByName(&star3, "stars"), &stars);
    EXPECT_EQ(MyUtilities::GetParentByName(&stars, "Stars"), &stars);
    EXPECT_EQ(MyUtilities::GetParentByName(&star3, "Star3"), &star3);
    // The root can be found when the climb reaches it from below; it is refused only as the
    // starting point, as the check further down shows.
    EXPECT_EQ(MyUtilities::GetParentByName(&star3, "LEVEL"), &level);
    EXPECT_EQ(MyUtilities::GetParentByName(&star3, "lev", true), &level);
    EXPECT_EQ(MyUtilities::GetParentByName(&star3, "Missing"), nullptr);
    // An object without a parent gives nothing, even when its own name matches.
    EXPECT_EQ(MyUtilities::GetParentByName(&level, "Level"), nullptr);
    EXPECT_EQ(MyUtilities::GetParentByName(nullptr, "Level"), nullptr);
}

TEST(MyUtilities, CheckLayerMask) {
    constexpr std::uint32_t k8and9 = (1u << 8) | (1u << 9);
    struct Case {
        // Either a layer number or, with from_mask set, a mask with that layer's single bit.
        int laye;
        std::uint32_t mask;
        // ignoring turns the answer round: the result is then true for layers that are not in the
        // mask.
        bool ignoring, from_mask, expected;
    };
    // Layer 9 becomes 1 << 9 = 512, which shares a bit with 768, the mask of layers 8 and 9; layer
    // 7 gives 128 and shares none. Layer numbers count modulo 32, so 40 acts as 8 and -1 as 31.
    const Case cases[] = {
        {9, k8and9, false, false, true},
        {9, k8and9, true, false, false},
        {7, k8and9, false, false, false},
        {7, k8and9, true, false, true},
        {512, k8and9, false, true, true},  // 512 is the single-bit mask of layer 9
        {512, k8and9, true, true, false},
        {128, k8and9, false, true, false},
        {128, k8and9, true, true, true},
        {40, 1u << 8, false, false, true},  // layer 40 tests bit 8
        {-1, 1u << 31, false, false, true},
        {static_cast<int>(1u << 31), 1u << 31, false, true, true},  // layer 31's mask, negative as an int
        {0, 0xFFFFFFFFu, false, true, false},                       // an empty mask names no layer
        {0, 0xFFFFFFFFu, true, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MyUtilities::CheckLayerMask(c.laye, c.mask, c.ignoring, c.from_mask), c.expected)
            << "laye " << c.laye << " ignoring " << c.ignoring << " from mask " << c.from_mask;
    // The same check with an engine mask object; left out, the two flags mean a layer number and
    // no inversion.
    const engine::LayerMask ball_layers(k8and9);
    EXPECT_TRUE(MyUtilities::CheckLayerMask(9, ball_layers));
    EXPECT_FALSE(MyUtilities::CheckLayerMask(9, ball_layers, true));
}

// The values are out of order, one is negative and two names share the value 2, so sorting and the
// handling of aliases both show.
enum class Probe : int { B = 5, A = -1, C = 2, Alias = 2 };

}  // namespace

// A specialization has to stand in a namespace that encloses the template's own, so the unnamed
// namespace is closed around it.
template <>
struct game::EnumValues<Probe> {
    // Listed in declaration order, 5, -1, 2, 2; putting them in order is left to EnumItems.
    static constexpr Probe Items[] = {Probe::B, Probe::A, Probe::C, Probe::Alias};
};

namespace {

TEST(MyUtilities, EnumItemsAscendByValueWithOneEntryPerName) {
    // C and Alias are equal values, so the comparison shows that both entries are kept but not
    // which of them comes first.
    EXPECT_EQ(MyUtilities::EnumItems<Probe>(),
              (std::vector<Probe>{Probe::A, Probe::C, Probe::Alias, Probe::B}));
    // Names are counted, not distinct values, of which there are three.
    EXPECT_EQ(MyUtilities::EnumCounter<Probe>(), 4);
}

TEST_F(MyUtilitiesHierarchy, DisableEnableObjectsSkipsMissingEntries) {
    auto& a = GameObject::Create("A");
    auto& b = GameObject::Create("B");
    auto& gone = GameObject::Create("Gone");
    // Made while the object still exists, so that it can be seen to become empty.
    engine::Ref<GameObject> gone_ref(&gone);
    engine::Destroy(&gone);
    // The frame lets the requested destruction take place; the reference has to test false before
    // it can serve as a missing entry.
    engine.Frame();
    ASSERT_FALSE(gone_ref);

    // The null stands in the middle, so stopping at it would leave b active.
    const std::vector<GameObject*> pointers{&a, nullptr, &b};
    MyUtilities::DisableEnableObjects(pointers, false);
    EXPECT_FALSE(a.ActiveSelf());
    EXPECT_FALSE(b.ActiveSelf());
    // b is not in this list and has to stay inactive.
    const std::vector<engine::Ref<GameObject>> refs{&a, gone_ref, nullptr};
    MyUtilities::DisableEnableObjects(refs, true);
    EXPECT_TRUE(a.ActiveSelf());
    EXPECT_FALSE(b.ActiveSelf());
    MyUtilities::DisableEnableObjects(std::vector<GameObject*>{}, true);
}

TEST(MyUtilities, RandomFromListsIsUniformOverAllElements) {
    game::MyMath::Seed(17);
    // Each of the three elements should come up about 1000 times in 3000 draws. Choosing a list
    // first and an element second would give 3 about 1500 times and the others 750.
    const std::vector<std::vector<int>> lists{{}, {1, 2}, {3}};
    std::map<int, int> counts;
    int out = -1;
    constexpr int kDraws = 3000;
    for (int i = 0; i < kDraws; ++i) {
        ASSERT_TRUE(MyUtilities::RandomFromLists(lists, out));
        ++counts[out];
    }
    ASSERT_EQ(counts.size(), 3u);
    // The standard deviation is about 26, so a margin of 150 tells the two ways of drawing apart
    // without being tight.
    for (const auto& [value, n] : counts) EXPECT_NEAR(n, kDraws / 3, 150) << value;

    // Missing lists count as empty.
    const std::vector<int> only{42};
    // This overload takes pointers to lists, and a null pointer stands for a missing one.
    const std::vector<const std::vector<int>*> with_missing{nullptr, &only, nullptr};
    ASSERT_TRUE(MyUtilities::RandomFromLists(with_missing, out));
    EXPECT_EQ(out, 42);

    const std::vector<const std::vector<int>*> all_missing{nullptr};
    EXPECT_FALSE(MyUtilities::RandomFromLists(all_missing, out));
    // On failure the output is reset to 0; it held 42 from the draw before.
    EXPECT_EQ(out, 0);
    // Set to another value again, so that the reset in the next call can be seen.
    out = 5;
    EXPECT_FALSE(MyUtilities::RandomFromLists(std::vector<std::vector<int>>{{}, {}}, out));
    EXPECT_EQ(out, 0);
    EXPECT_FALSE(MyUtilities::RandomFromLists(std::vector<std::vector<int>>{}, out));
}

TEST(MyUtilities, RandomColors) {
    // The colors are drawn from the engine's random source, which is seeded separately from
    // MyMath.
    game::EngineRandom::Seed(4);
    // Red rises from 0 to 1 while green and alpha fall from 1 to 0, and blue is the same at both
    // ends. With one weight w the result is w, 1 - w, 0.5, 1 - w, which the sums below rely on.
    const engine::ColorRGBA from{0, 1, 0.5f, 1}, to{1, 0, 0.5f, 0};
    for (int i = 0; i < 500; ++i) {
        const engine::ColorRGBA c = MyUtilities::RandomColor(from, to);
        ASSERT_GE(c.r, 0.0f);
        ASSERT_LE(c.r, 1.0f);
        ASSERT_FLOAT_EQ(c.r + c.g, 1.0f);  // one weight for every channel
        ASSERT_FLOAT_EQ(c.b, 0.5f);
        ASSERT_FLOAT_EQ(c.a, c.g);

        // The flag decides about alpha: false gives an opaque grey, true gives alpha the same
        // random value as the color channels.
        const engine::ColorRGBA grey = MyUtilities::RandomColor(false);
        ASSERT_EQ(grey.r, grey.g);
        ASSERT_EQ(grey.g, grey.b);
        ASSERT_GE(grey.r, 0.0f);
        ASSERT_LE(grey.r, 1.0f);
        ASSERT_EQ(grey.a, 1.0f);
        const engine::ColorRGBA fading = MyUtilities::RandomColor(true);
        ASSERT_EQ(fading.r, fading.a);
        ASSERT_EQ(fading.b, fading.a);
    }
}

}  // namespace

namespace {

class CopyProbe : public engine::Component {
  public:
    float Speed = 1;
    std::string Label = "default";
    std::vector<int> Steps;
    float Undeclared = 0;  // not a declared field: stays as it is
    // Holds the value Speed had when Awake ran; -1 means that it has not run.
    float SpeedAtAwake = -1;
    void Awake() override { SpeedAtAwake = Speed; }
};

// Not passed to RegisterComponent here, so it stands for a type whose fields the copy cannot know.
class Unregistered : public engine::Component {};

// The copy goes by this list. A field that is missing here is left out without an error, as
// Undeclared and SpeedAtAwake show.
void DeclareCopyProbe(engine::TypeBuilder<CopyProbe>& t) {
    t.Field("Speed", &CopyProbe::Speed);
    t.Field("Label", &CopyProbe::Label);
    t.Field("Steps", &CopyProbe::Steps);
}

}  // namespace

// CopyProbe is visible in this source alone, so its registration has to be defined here and
// offered under an outside name. It has to run before the tests that copy the component.
void testsupport::RegisterMyUtilitiesTestTypes() {
    engine::RegisterComponent<CopyProbe>("MyUtilitiesTest.CopyProbe", &DeclareCopyProbe);
}

namespace {

TEST_F(MyUtilitiesHierarchy, CopyComponentCopiesEveryDeclaredField) {
    auto& source_object = GameObject::Create("Source");
    auto& source = source_object.AddComponent<CopyProbe>();
    source.Speed = 4.5f;
    source.Label = "fast";
    source.Steps = {1, 2, 3};
    source.Undeclared = 9;

    // The first form copies into an existing component of the same type and answers whether it
    // could.
    auto& other = GameObject::Create("Other").AddComponent<CopyProbe>();
    EXPECT_TRUE(MyUtilities::CopyComponent(source, other));
    EXPECT_EQ(other.Speed, 4.5f);
    EXPECT_EQ(other.Label, "fast");
    EXPECT_EQ(other.Steps, (std::vector<int>{1, 2, 3}));
    // The source holds 9, so the 0 shows that only declared fields are carried over.
    EXPECT_EQ(other.Undeclared, 0);

    auto& target = GameObject::Create("Target");
    // The second form adds a new component to the object, fills it and returns it.
    CopyProbe* copy = MyUtilities::CopyComponent(source, target);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(target.GetComponent<CopyProbe>(), copy);
    EXPECT_EQ(copy->Label, "fast");
    // Awake ran while Speed still had its default of 1, so code in Awake cannot count on the
    // copied values.
    EXPECT_EQ(copy->SpeedAtAwake, 1.0f);  // added first, copied after
}

TEST_F(MyUtilitiesHierarchy, CopyComponentRefusesUnregisteredOrMismatchedTypes) {
    std::vector<std::string> errors;
    // Collects the error messages. The handler refers to the local list, so the old one is put
    // back before the test ends.
    auto previous = engine::SetLogHandler([&](engine::LogKind kind, std::string_view message) {
        if (kind == engine::LogKind::Error) errors.emplace_back(message);
    });
    auto& a = GameObject::Create("A");
    auto& probe = a.AddComponent<CopyProbe>();
    auto& plain = a.AddComponent<Unregistered>();
    auto& target = GameObject::Create("Target");
    // The target is passed as its base type, so the mismatch shows only when the call runs.
    EXPECT_FALSE(MyUtilities::CopyComponent(probe, static_cast<engine::Component&>(plain)));
    EXPECT_EQ(MyUtilities::CopyComponent(plain, target), nullptr);
    // The refusal has to come before a component is added, or the target would keep an empty one.
    EXPECT_TRUE(target.Components().empty());
    engine::SetLogHandler(std::move(previous));
    // One message for each refused call, and the second names the object that was to receive the
    // copy.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("Target"), std::string::npos);
}

}  // namespace
