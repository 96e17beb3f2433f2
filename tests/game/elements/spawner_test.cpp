// The timed spawner: its usable set-ups, copies at the spawn points up to the count with a wait
// after each, the choice of points that keeps recent ones out of use, the pause between two
// spawns, its copies taken back on touch, and spawning again after it is switched off and on.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/reflect/instantiate.hpp"
#include "engine/sceneio/scene_file.hpp"
#include "game/elements/spawner.hpp"
#include "game/elements/teleporter.hpp"
#include "game/elements/traps.hpp"
#include "game/shared/my_math.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using game::Instantiate_CP;

constexpr float kFrame = 1.0f / 45.0f;

struct Spawner : ::testing::Test {
    engine::Engine engine;
    testsupport::LogCapture log;
    std::unique_ptr<GameObject> block;  // the template: kept out of the world, as a scene's are
    std::vector<GameObject*> points;

    Spawner() {
        game::MyMath::SysRand().Seed(7);
        block = GameObject::CreateDetached("Block");
        block->SetTag("MovableWood");
        block->AddComponent<engine::physics::Rigidbody2D>();
        block->AddComponent<engine::physics::BoxCollider2D>().Size = Vec2(0.4f, 0.4f);
        engine::physics::Install(engine);
        for (int i = 0; i < 3; ++i) {
            auto& p = GameObject::Create("Point" + std::to_string(i));
            p.GetTransform().SetPosition(Vec3(static_cast<float>(i) - 1, 4, 0));
            p.GetTransform().SetEulerAngles(Vec3(0, 0, 30.0f * static_cast<float>(i)));
            points.push_back(&p);
        }
    }

    // A spawner set up by `edit` (by default: the block, the first point, every 2 s), put in the
    // world as a level's would be, with a collecting trigger 1 unit across at the origin.
    Instantiate_CP& Make(const std::function<void(Instantiate_CP&)>& edit = {}, bool trigger = true) {
        auto object = GameObject::CreateDetached("Spawner");
        object->AddComponent<engine::physics::Rigidbody2D>().BodyType =
            engine::physics::RigidbodyType2D::Static;
        auto& box = object->AddComponent<engine::physics::BoxCollider2D>();
        box.Size = Vec2(1, 1);
        box.IsTrigger = trigger;
        auto& s = object->AddComponent<Instantiate_CP>();
        s.GO = block.get();
        s.StartPoses = {points[0]};
        if (edit) edit(s);
        engine.AdoptRoot(std::move(object));
        return s;
    }

    void Seconds(float s) {
        for (int i = 0, n = static_cast<int>(std::lround(s / kFrame)); i < n; ++i) engine.Frame();
    }
    // Runs frames until `spawner` has made `count` copies, at most `limit` seconds; the time taken.
    float UntilCount(const Instantiate_CP& spawner, int count, float limit) {
        float t = 0;
        while (spawner.counting < count && t < limit) {
            engine.Frame();
            t += kFrame;
        }
        return t;
    }
};

TEST_F(Spawner, OnlyAUsableSetUpSpawnsAndOneThatIsNotIsLoggedOnceAtCreation) {
    struct Case {
        const char* what;
        std::function<void(Instantiate_CP&)> edit;
        bool usable;
    };
    const Case cases[] = {
        {"the default", {}, true},
        {"no template", [](Instantiate_CP& s) { s.GO = nullptr; }, false},
        {"no spawn points", [](Instantiate_CP& s) { s.StartPoses.clear(); }, false},
        {"a fixed interval of 0", [](Instantiate_CP& s) { s.IntervalTime = 0; }, false},
        {"a fixed interval of 0.001", [](Instantiate_CP& s) { s.IntervalTime = 0.001f; }, false},
        {"random bounds that add up to 0.01",
         [](Instantiate_CP& s) {
             s.ConstantTime = false;
             s.IntervalTimeR1 = 0.005f;
             s.IntervalTimeR2 = 0.005f;
         },
         false},
        {"a random interval", [](Instantiate_CP& s) { s.ConstantTime = false; }, true},
    };
    for (const Case& c : cases) {
        log.Clear();
        Instantiate_CP& s = Make(c.edit);
        EXPECT_EQ(s.ok, c.usable) << c.what;
        EXPECT_EQ(log.Messages(engine::LogKind::Error),
                  c.usable ? std::vector<std::string>{} : std::vector<std::string>{"err"})
            << c.what;
        Seconds(0.5f);
        EXPECT_EQ(s.counting, c.usable ? 1 : 0) << c.what;
        EXPECT_EQ(s.isInsting, c.usable) << c.what;
        engine::Destroy(&s.Owner());
        engine.Frame();
    }
}

TEST_F(Spawner, ACountOfThreeMakesThreeCopiesAtTheirPointsEachFollowedByItsInterval) {
    Instantiate_CP& s = Make([&](Instantiate_CP& c) {
        c.CountInst = 3;
        c.StartPoses = {points[2]};
    });
    // The first at once, at the point's position and turn; the template itself stays out.
    ASSERT_EQ(s.insts.size(), 1u);
    GameObject& first = *s.insts[0];
    EXPECT_TRUE(first.ActiveInHierarchy());
    EXPECT_EQ(first.Tag(), "MovableWood");
    EXPECT_NEAR(first.GetTransform().Position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(first.GetTransform().Position().y, 4.0f, 1e-5f);
    EXPECT_NEAR(first.GetTransform().EulerAngles().z, 60.0f, 1e-3f);
    EXPECT_FALSE(block->InWorld());

    EXPECT_NEAR(UntilCount(s, 2, 5), 2.0f, 2 * kFrame);
    EXPECT_NEAR(UntilCount(s, 3, 5), 2.0f, 2 * kFrame);
    EXPECT_EQ(s.CountInst, 0);
    // The last copy is followed by one more interval before the routine ends.
    Seconds(1.9f);
    EXPECT_TRUE(s.isInsting);
    Seconds(0.2f);
    EXPECT_FALSE(s.isInsting);
    EXPECT_FALSE(s.mwfs.has_value());
    Seconds(4);
    EXPECT_EQ(s.counting, 3);
}

TEST_F(Spawner, NoCountAndIntervalsOfZeroOrBelowNeitherSpinNorBurst) {
    Instantiate_CP& none = Make([](Instantiate_CP& c) { c.CountInst = 0; });
    EXPECT_FALSE(none.isInsting);
    EXPECT_EQ(none.counting, 0);

    // Random intervals that are mostly at or below zero: still one spawn a frame at most.
    Instantiate_CP& fast = Make([](Instantiate_CP& c) {
        c.ConstantTime = false;
        c.IntervalTimeR1 = -5;
        c.IntervalTimeR2 = 5.1f;
    });
    EXPECT_TRUE(fast.ok);
    for (int frame = 1; frame <= 20; ++frame) {
        engine.Frame();
        EXPECT_LE(fast.counting, frame + 1);
    }
    EXPECT_GT(fast.counting, 1);
}

TEST_F(Spawner, PointsUsedLatelyAreKeptOutOfUseUnlessThereIsOnlyOne) {
    // The rule on: a point is not used twice in a row (an escape after n + 1 unlucky draws is
    // rare, about one spawn in 81); off: a third of the spawns repeat. The copies are plain
    // markers, so that none moves off its point.
    const auto marker = GameObject::CreateDetached("Marker");
    struct Case {
        bool dont_allow;
        int most_repeats, fewest_repeats;
    };
    for (const Case c : {Case{true, 30, 0}, Case{false, 300, 60}}) {
        Instantiate_CP& s = Make([&](Instantiate_CP& sp) {
            sp.GO = marker.get();
            sp.StartPoses = {points[0], points[1], points[2]};
            sp.DontAllowSamePos = c.dont_allow;
            sp.IntervalTime = 0.002f;  // one spawn a frame
            sp.CountInst = 300;
        });
        Seconds(310 * kFrame);
        ASSERT_EQ(s.insts.size(), 300u);
        int repeats = 0;
        std::set<float> xs;
        for (std::size_t i = 0; i < s.insts.size(); ++i) {
            const float x = s.insts[i]->GetTransform().Position().x;
            xs.insert(x);
            if (i > 0 && x == s.insts[i - 1]->GetTransform().Position().x) ++repeats;
        }
        EXPECT_EQ(xs.size(), 3u);
        EXPECT_LE(repeats, c.most_repeats) << c.dont_allow;
        EXPECT_GE(repeats, c.fewest_repeats) << c.dont_allow;
        if (c.dont_allow) {
            ASSERT_EQ(s.InARow.size(), 3u);
            for (const auto& [k, last] : s.InARow) EXPECT_LE(last, 300);
        } else {
            EXPECT_TRUE(s.InARow.empty());
        }
        engine::Destroy(&s.Owner());
        for (auto& copy : s.insts) engine::Destroy(copy.Get());
        engine.Frame();
    }

    // A single point with the rule on is always used.
    Instantiate_CP& one = Make([](Instantiate_CP& sp) {
        sp.DontAllowSamePos = true;
        sp.HowManyInARow = 1;
        sp.IntervalTime = 0.002f;
        sp.CountInst = 5;
    });
    Seconds(10 * kFrame);
    EXPECT_EQ(one.counting, 5);
    EXPECT_TRUE(one.InARow.empty());
}

TEST_F(Spawner, PausingBetweenTwoSpawnsDelaysTheNextByThePause) {
    Instantiate_CP& s = Make();
    Seconds(1);
    s.ToggleStopStart();
    EXPECT_TRUE(s.stoped);
    EXPECT_TRUE(s.mwfs->Paused);
    Seconds(5);
    EXPECT_EQ(s.counting, 1);
    s.ToggleStopStart();
    EXPECT_NEAR(UntilCount(s, 2, 3), 1.0f, 2 * kFrame);
}

TEST_F(Spawner, ItsOwnCopiesAreTakenBackOnTouchAndOthersAreLeftAlone) {
    for (const bool trigger : {true, false}) {
        Instantiate_CP& s = Make(
            [&](Instantiate_CP& c) {
                c.CountInst = 1;
                c.StartPoses = {points[1]};  // right above the spawner
            },
            trigger);
        ASSERT_EQ(s.insts.size(), 1u);
        const engine::Ref<GameObject> copy = s.insts[0];
        // The same block dropped by someone else, after it.
        GameObject& foreign = engine::Instantiate(*block, Vec3(0, 6, 0), engine::Quat(1, 0, 0, 0));
        Seconds(1.5f);  // both fall onto the spawner
        EXPECT_EQ(copy.Get(), nullptr) << trigger;
        EXPECT_TRUE(s.insts.empty()) << trigger;
        EXPECT_FALSE(foreign.MarkedForDestroy()) << trigger;
        engine::Destroy(&foreign);
        engine::Destroy(&s.Owner());
        engine.Frame();
    }
}

TEST_F(Spawner, SwitchedOffItStopsAndSwitchedOnItGoesOnAfterItsDelay) {
    Instantiate_CP& s = Make([](Instantiate_CP& c) {
        c.Delay = 1;
        c.CountInst = 4;
    });
    EXPECT_EQ(s.counting, 0);
    EXPECT_NEAR(UntilCount(s, 1, 3), 1.0f, 2 * kFrame);
    EXPECT_NEAR(UntilCount(s, 2, 3), 2.0f, 2 * kFrame);

    // Off during the wait: the wait is stopped and the routine ends.
    Seconds(1);
    s.Owner().SetActive(false);
    EXPECT_FALSE(s.ok);
    EXPECT_FALSE(s.isInsting);
    EXPECT_FALSE(s.mwfs.has_value());
    Seconds(5);
    EXPECT_EQ(s.counting, 2);

    // On again: the delay first, then the two spawns left, and the records kept.
    s.Owner().SetActive(true);
    EXPECT_TRUE(s.ok);
    EXPECT_NEAR(UntilCount(s, 3, 3), 1.0f, 2 * kFrame);
    EXPECT_NEAR(UntilCount(s, 4, 3), 2.0f, 2 * kFrame);
    EXPECT_EQ(s.insts.size(), 4u);
    Seconds(5);
    EXPECT_EQ(s.counting, 4);

    // Switched off before its delay has run out, it never spawns.
    Instantiate_CP& late = Make([](Instantiate_CP& c) { c.Delay = 1; });
    Seconds(0.5f);
    late.SetEnabled(false);
    late.SetEnabled(true);
    Seconds(0.7f);
    EXPECT_EQ(late.counting, 0);
    Seconds(0.5f);
    EXPECT_EQ(late.counting, 1);
}

}  // namespace

namespace {

// A small level: a template block with a part of its own and a reference out to the level, a
// spawner over a collecting trigger, and its spawn point above.
constexpr const char* kScene = R"({"format": 1,
 "objects": [{"name": "Level", "children": [
   {"name": "Point", "transform": {"position": [0, 3], "rotation": 90}},
   {"name": "Spawner", "components": [
     {"type": "Rigidbody2D", "BodyType": "Static"},
     {"type": "BoxCollider2D", "IsTrigger": true, "Size": [2, 1]},
     {"type": "Instantiate_CP", "GO": {"template": "Block"}, "StartPoses": ["Level/Point"],
      "IntervalTime": 0.5, "CountInst": 2}]}]}],
 "templates": [{"name": "Block", "active": false, "components": [
     {"type": "Rigidbody2D"},
     {"type": "BoxCollider2D", "Size": [0.5, 0.5]},
     {"type": "LaserTrap", "FireGO": {"template": "Block/Fire"}, "Active": false},
     {"type": "Teleporter", "Destination": "Level/Point"}],
   "children": [{"name": "Fire", "components": [{"type": "LineRenderer"}]}]}]})";

std::string SceneWith(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(SpawnerScene, CopiesOfAFileTemplateFallFromTheirPointWithTheirReferencesAndAreTakenBack) {
    engine::Engine engine;
    engine::physics::Install(engine);
    engine::SceneContents contents;
    std::string error;
    ASSERT_TRUE(engine::ReadSceneText(kScene, "Spawn.json", contents, &error)) << error;
    GameObject& level = engine.AdoptRoot(std::move(contents.roots[0]));
    auto& spawner = *level.FindChild("Spawner")->GetComponent<Instantiate_CP>();
    ASSERT_EQ(spawner.insts.size(), 1u);
    GameObject& copy = *spawner.insts[0];

    EXPECT_TRUE(copy.ActiveInHierarchy());
    EXPECT_EQ(copy.Name(), "Block(Clone)");
    EXPECT_NEAR(copy.GetTransform().EulerAngles().z, 90.0f, 1e-3f);
    EXPECT_EQ(copy.GetComponent<game::LaserTrap>()->FireGO.Get(), copy.FindChild("Fire"));
    EXPECT_EQ(copy.GetComponent<game::Teleporter>()->Destination.Get(), level.FindChild("Point"));
    auto* body = copy.GetComponent<engine::physics::Rigidbody2D>();
    EXPECT_NEAR(body->Position().y, 3.0f, 1e-4f);
    engine.Frame();  // the body keeps the point's turn as it falls
    EXPECT_NEAR(copy.GetTransform().EulerAngles().z, 90.0f, 1e-2f);
    EXPECT_LT(body->Position().y, 3.0f);
    const engine::Ref<GameObject> first = &copy;
    for (int i = 0; i < 45 && first; ++i) engine.Frame();
    EXPECT_EQ(first.Get(), nullptr) << "fell into the spawner and was taken back";
    EXPECT_FALSE(contents.templates[0]->ActiveSelf()) << "the template is left as it was";
}

TEST(SpawnerScene, ASpawnerWithoutTemplateOrPointsIsRefusedWithTheFieldNamed) {
    engine::Engine engine;
    const std::string scene = kScene;
    struct Case {
        std::string from, to, message;
    };
    const Case cases[] = {
        {R"("GO": {"template": "Block"}, )", "", "Instantiate_CP: GO (what is spawned) is not set"},
        {R"("GO": {"template": "Block"})", R"("GO": null)",
         "Instantiate_CP: GO (what is spawned) is not set"},
        {R"(["Level/Point"])", "[]", "Instantiate_CP: StartPoses (the spawn points) is empty"},
        {R"(["Level/Point"])", R"(["Level/Point", null])",
         "Instantiate_CP: StartPoses[1] (a spawn point) is not set"},
    };
    for (const Case& c : cases) {
        engine::SceneContents contents;
        std::string error;
        EXPECT_FALSE(engine::ReadSceneText(SceneWith(scene, c.from, c.to), "Spawn.json", contents, &error))
            << c.message;
        EXPECT_NE(error.find("Spawn.json: "), std::string::npos) << error;
        EXPECT_NE(error.find("Level/Spawner"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
