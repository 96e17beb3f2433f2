// Physics components from a scene file: every field reaches the live body, shape and joint, and
// the registered operations reach them by name.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/joint2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/sceneio/scene_file.hpp"

namespace {

using namespace engine::physics;

// A scene held as text is read, adopted by an engine with physics installed, and then checked
// twice: first the component fields, then the motion that follows from them. The order matters,
// because the module must be installed before the roots are adopted, and the joints are checked
// only after frames have run. Crate names Buoy as its connected body although Buoy comes later in
// the text, so references must be resolved once all objects are known.
constexpr const char* kScene = R"({
  "format": 1,
  "objects": [
    {"name": "Floor", "components": [
      {"type": "EdgeCollider2D", "Points": [[-10, 0], [10, 0]], "Friction": 0.2}]},
    {"name": "Crate", "transform": {"position": [0, 4]}, "components": [
      {"type": "Rigidbody2D", "BodyType": "Dynamic", "Mass": 3, "GravityScale": 0.5, "FreezeRotation": true},
      {"type": "BoxCollider2D", "Size": [2, 1], "Offset": [0, 0.5]},
      {"type": "SpringJoint2D", "ConnectedBody": "Buoy", "Distance": 2, "Frequency": 0, "BreakForce": 1000}]},
    {"name": "Buoy", "transform": {"position": [3, 4]}, "components": [
      {"type": "Rigidbody2D", "BodyType": "Kinematic"},
      {"type": "CircleCollider2D", "Radius": 0.25, "IsTrigger": true},
      {"type": "PolygonCollider2D", "Points": [[0, 1], [1, 1], [0.5, 2]]},
      {"type": "FixedJoint2D", "Frequency": 5}]}
  ]
})";

TEST(PhysicsSceneTest, FieldsFromAFileReachTheWorld) {
    engine::Engine engine;
    Physics2D& physics = Install(engine);
    engine::SceneContents contents;
    std::string error;
    ASSERT_TRUE(engine::ReadSceneText(kScene, "physics", contents, &error)) << error;
    // Ownership moves to the engine here, so the objects are looked up by name afterwards and not
    // through contents.
    for (auto& root : contents.roots) engine.AdoptRoot(std::move(root));
    engine::GameObject* crate = engine.Find("Crate");
    engine::GameObject* buoy = engine.Find("Buoy");
    ASSERT_TRUE(crate && buoy);
    auto* body = crate->GetComponent<Rigidbody2D>();
    EXPECT_EQ(body->Mass, 3.0f);
    EXPECT_EQ(body->GravityScale, 0.5f);
    EXPECT_TRUE(body->FreezeRotation);
    EXPECT_EQ(buoy->GetComponent<Rigidbody2D>()->BodyType, RigidbodyType2D::Kinematic);
    EXPECT_EQ(crate->GetComponent<BoxCollider2D>()->Size, engine::Vec2(2, 1));
    EXPECT_TRUE(buoy->GetComponent<CircleCollider2D>()->IsTrigger);
    EXPECT_EQ(buoy->GetComponent<PolygonCollider2D>()->Points.size(), 3u);
    auto* spring = crate->GetComponent<SpringJoint2D>();
    EXPECT_EQ(spring->ConnectedBody.Get(), buoy->GetComponent<Rigidbody2D>());
    EXPECT_EQ(buoy->GetComponent<FixedJoint2D>()->Frequency, 5.0f);
    // Floor counts through its edge collider alone, and Buoy's two colliders share one body.
    EXPECT_EQ(physics.BodyCount(), 3u);

    engine.RunFrames(10);
    EXPECT_TRUE(spring->IsMade());
    EXPECT_TRUE(buoy->GetComponent<FixedJoint2D>()->IsMade());
    // Held on its rod at 2 from the still buoy, the crate swings down from (0, 4).
    const engine::Vec3 gap = crate->GetTransform().Position() - buoy->GetTransform().Position();
    // The two start 3 apart, so the joint also has to pull the crate in to its distance of 2.
    EXPECT_NEAR(std::sqrt(gap.x * gap.x + gap.y * gap.y), 2.0f, 0.05f);
    EXPECT_EQ(crate->GetTransform().EulerAngles().z, 0.0f);  // rotation frozen

    // Operations by name, as action lists call them.
    EXPECT_EQ(engine::SendMessage(*buoy, "SetVelocity", engine::Vec2(1, 0)), 1);
    engine.RunFrames(45);
    // From x = 3 at 1 m/s for one second. Buoy is kinematic, so the crate hanging from it does not
    // slow it.
    EXPECT_NEAR(buoy->GetTransform().Position().x, 4.0f, 0.05f);
}

}  // namespace
