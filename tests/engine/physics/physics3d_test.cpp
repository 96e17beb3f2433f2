// 3D trigger volumes: enter, stay and exit in order on both sides however a volume leaves, the
// step after the 2D one, which pairs count, the sphere query with its mask and triggers, and the
// components from a scene file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/physics3d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/reflect/instantiate.hpp"
#include "engine/sceneio/scene_file.hpp"

namespace physics3d_test {

using engine::GameObject;
using engine::Vec3;
using namespace engine::physics;

std::vector<std::string> g_heard;

// Writes "<object> <event> <other object>".
class Listener3D : public engine::Component, public ContactListener3D {
  public:
    void OnTriggerEnter(Collider3D& other) override { Note("enter", other); }
    void OnTriggerStay(Collider3D& other) override { Note("stay", other); }
    void OnTriggerExit(Collider3D& other) override { Note("exit", other); }

  private:
    void Note(const char* what, Collider3D& other) {
        g_heard.push_back(Owner().Name() + " " + what + " " + other.Owner().Name());
    }
};

GameObject& Box3(const std::string& name, Vec3 at, Vec3 size, bool trigger, int layer = 0) {
    GameObject& g = GameObject::Create(name);
    g.SetLayer(layer);
    g.GetTransform().SetPosition(at);
    auto& box = g.AddComponent<BoxCollider3D>();
    box.Size = size;
    box.IsTrigger = trigger;
    return g;
}

GameObject& Sphere3(const std::string& name, Vec3 at, float radius, bool trigger = false, int layer = 0) {
    GameObject& g = GameObject::Create(name);
    g.SetLayer(layer);
    g.GetTransform().SetPosition(at);
    auto& sphere = g.AddComponent<SphereCollider3D>();
    sphere.Radius = radius;
    sphere.IsTrigger = trigger;
    return g;
}

std::vector<std::string> Of(const std::string& name) {
    std::vector<std::string> out;
    for (const auto& h : g_heard)
        if (h.rfind(name + " ", 0) == 0) out.push_back(h);
    return out;
}

TEST(Physics3DTest, EnterStayExitOnBothSidesHoweverTheVolumeLeaves) {
    const struct {
        const char* name;
        std::function<void(GameObject&)> leave;
        bool at_once;  // Exit before the next step
    } cases[] = {
        {"moves out", [](GameObject& g) { g.GetTransform().SetPosition(Vec3(0, 0, 9)); }, false},
        {"disabled", [](GameObject& g) { g.GetComponent<SphereCollider3D>()->SetEnabled(false); }, true},
        {"deactivated", [](GameObject& g) { g.SetActive(false); }, true},
        {"destroyed", [](GameObject& g) { engine::Destroy(&g); }, false},  // at the end of the frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_heard.clear();
        engine::Engine engine;
        engine::Time::SetFixedDeltaTime(1.0f / 45.0f);
        Physics3D& physics = Install3D(engine);
        Box3("Zone", {0, 0, 0}, {2, 2, 2}, true).AddComponent<Listener3D>();
        GameObject& probe = Sphere3("Probe", {0, 0, 1.4f}, 0.5f);  // into the box, whose face is at z = 1
        probe.AddComponent<Listener3D>();
        engine.RunFrames(3);
        EXPECT_EQ(physics.OverlappingPairCount(), 1u);
        c.leave(probe);
        if (c.at_once) {
            ASSERT_FALSE(g_heard.empty());
            EXPECT_EQ(Of("Zone").back(), "Zone exit Probe");
        }
        engine.RunFrames(2);
        // Enter, a Stay each step (one more when the leaving waits for the frame's end), Exit.
        for (const std::string& side : {std::string("Zone"), std::string("Probe")}) {
            const std::string other = side == "Zone" ? "Probe" : "Zone";
            const std::vector<std::string> heard = Of(side);
            ASSERT_GE(heard.size(), 4u);
            EXPECT_EQ(heard.front(), side + " enter " + other);
            for (std::size_t i = 1; i + 1 < heard.size(); ++i) EXPECT_EQ(heard[i], side + " stay " + other);
            EXPECT_EQ(heard.back(), side + " exit " + other);
            EXPECT_EQ(heard.size(), c.at_once || std::string(c.name) == "moves out" ? 4u : 5u);
        }
        EXPECT_EQ(physics.OverlappingPairCount(), 0u);
    }
}

// Two solid volumes, or two volumes of one object, make no events; a trigger meets triggers too.
TEST(Physics3DTest, OnlyPairsWithATriggerOnTwoObjectsCount) {
    g_heard.clear();
    engine::Engine engine;
    Physics3D& physics = Install3D(engine);
    Sphere3("SolidA", {0, 0, 0}, 1).AddComponent<Listener3D>();
    Sphere3("SolidB", {0.5f, 0, 0}, 1).AddComponent<Listener3D>();
    GameObject& both = Sphere3("Both", {10, 0, 0}, 1, true);
    both.AddComponent<BoxCollider3D>();  // its own trigger touches it: not a pair
    both.AddComponent<Listener3D>();
    Box3("Other", {11, 0, 0}, {1, 1, 1}, true).AddComponent<Listener3D>();
    engine.Frame();
    EXPECT_TRUE(Of("SolidA").empty());
    EXPECT_TRUE(Of("SolidB").empty());
    EXPECT_EQ(Of("Both"), std::vector<std::string>({"Both enter Other", "Both enter Other"}));  // two volumes
    EXPECT_EQ(physics.OverlappingPairCount(), 2u);
}

// The volumes are tested after the 2D step: a 2D body that arrives in a step enters then.
TEST(Physics3DTest, TestedAfterThe2DStep) {
    g_heard.clear();
    engine::Engine engine;
    engine::Time::SetFixedDeltaTime(1.0f / 45.0f);  // one step a frame
    Install3D(engine);
    Box3("Gate", {1, 0, 0}, {0.2f, 4, 4}, true).AddComponent<Listener3D>();
    GameObject& dart = Sphere3("Dart", {0, 0, 0}, 0.05f);
    auto& body = dart.AddComponent<Rigidbody2D>();
    body.SetGravityScale(0);
    body.SetVelocity({45, 0});  // one unit a step: at x = 1 after the first
    engine.Frame();
    EXPECT_EQ(Of("Gate"), std::vector<std::string>({"Gate enter Dart"}));
}

TEST(Physics3DTest, OverlapSphereKeepsToTheMaskAndLeavesTriggersOut) {
    engine::Engine engine;
    Physics3D& physics = Install3D(engine);
    GameObject& near_box = Box3("NearBox", {2, 0, 0}, {1, 1, 1}, false, 8);  // face at x = 1.5
    GameObject& far_box = Box3("FarBox", {3, 0, 0}, {1, 1, 1}, false, 8);    // face at x = 2.5
    GameObject& sphere = Sphere3("Ball", {0, 1.6f, 0}, 0.5f, false, 9);      // reaches y = 1.1
    GameObject& zone = Sphere3("Zone", {0, 0, 0}, 0.5f, true, 8);
    far_box.GetTransform().SetLocalScale(Vec3(3, 1, 1));  // now from x = 1.5 too
    const auto names = [&](Vec3 at, float radius, engine::LayerMask mask, bool triggers) {
        std::vector<std::string> out;
        for (Collider3D* c : physics.OverlapSphere(at, radius, mask, triggers))
            out.push_back(c->Owner().Name());
        return out;
    };
    using V = std::vector<std::string>;
    const engine::LayerMask layer8(1u << 8), layer9(1u << 9);
    EXPECT_EQ(names({0, 0, 0}, 1.5f, engine::LayerMask::Everything(), false),
              V({"NearBox", "FarBox", "Ball"}));
    EXPECT_EQ(names({0, 0, 0}, 1.5f, layer8, false), V({"NearBox", "FarBox"}));
    EXPECT_EQ(names({0, 0, 0}, 1.5f, layer8, true), V({"NearBox", "FarBox", "Zone"}));
    EXPECT_EQ(names({0, 0, 0}, 1.5f, layer9, false), V({"Ball"}));
    EXPECT_EQ(names({0, 0, 0}, 1.0f, engine::LayerMask::Everything(), false), V{});
    EXPECT_EQ(names({0, 0, 0}, -1.0f, engine::LayerMask::Everything(), true), V{});
    sphere.GetTransform().SetLocalScale(Vec3(1, 2, 1));  // radius 1: reaches y = 0.6
    EXPECT_EQ(names({0, 0, 0}, 1.0f, layer9, false), V({"Ball"}));
    near_box.SetActive(false);
    zone.GetComponent<SphereCollider3D>()->SetEnabled(false);
    EXPECT_EQ(names({0, 0, 0}, 1.5f, layer8, true), V({"FarBox"}));
}

// A copy of a trigger volume is a volume of its own, with the original's settings.
TEST(Physics3DTest, ACopyTakesItsOwnPlace) {
    g_heard.clear();
    engine::Engine engine;
    Physics3D& physics = Install3D(engine);
    GameObject& zone = Box3("Zone", {0, 0, 0}, {2, 2, 2}, true);
    zone.AddComponent<Listener3D>();
    Sphere3("Left", {-5, 0, 0}, 0.5f);
    Sphere3("Right", {5, 0, 0}, 0.5f);
    GameObject& copy = engine::Instantiate(zone, Vec3(5, 0, 0), engine::Quat(1, 0, 0, 0));
    zone.GetTransform().SetPosition(Vec3(-5, 0, 0));
    EXPECT_EQ(physics.VolumeCount(), 4u);
    EXPECT_EQ(copy.GetComponent<BoxCollider3D>()->Size, Vec3(2, 2, 2));
    EXPECT_TRUE(copy.GetComponent<BoxCollider3D>()->IsTrigger);
    engine.Frame();
    EXPECT_EQ(g_heard, std::vector<std::string>({"Zone enter Left", "Zone(Clone) enter Right"}));
}

TEST(Physics3DTest, VolumesFromASceneFile) {
    constexpr const char* kScene = R"({
      "format": 1,
      "objects": [
        {"name": "Zone", "components": [
          {"type": "BoxCollider3D", "Size": [4, 2, 6], "Center": [0, 1, 0], "IsTrigger": true}]},
        {"name": "Orb", "transform": {"position": [0, 2.5, 0]}, "components": [
          {"type": "SphereCollider3D", "Radius": 0.75}]}
      ]
    })";
    g_heard.clear();
    engine::Engine engine;
    Physics3D& physics = Install3D(engine);
    engine::SceneContents contents;
    std::string error;
    ASSERT_TRUE(engine::ReadSceneText(kScene, "volumes", contents, &error)) << error;
    for (auto& root : contents.roots) engine.AdoptRoot(std::move(root));
    auto* zone = engine.Find("Zone")->GetComponent<BoxCollider3D>();
    auto* orb = engine.Find("Orb")->GetComponent<SphereCollider3D>();
    ASSERT_TRUE(zone && orb);
    EXPECT_EQ(zone->Size, Vec3(4, 2, 6));
    EXPECT_EQ(zone->Center, Vec3(0, 1, 0));
    EXPECT_TRUE(zone->IsTrigger);
    EXPECT_EQ(orb->Radius, 0.75f);
    EXPECT_EQ(physics.VolumeCount(), 2u);
    engine.Frame();
    EXPECT_EQ(physics.OverlappingPairCount(), 1u);  // the box reaches y = 2, the orb down to 1.75
}

}  // namespace physics3d_test
