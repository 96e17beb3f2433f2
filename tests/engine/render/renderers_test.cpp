// The visual model: materials shared by name against a renderer's own copy, lines in local and
// world space, and scene files holding every kind of drawing (the camera and particle systems
// too).
#include <gtest/gtest.h>

#include <string>

#include "engine/camera/camera.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/transform.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/reflect/instantiate.hpp"
#include "engine/render/renderers.hpp"
#include "engine/sceneio/scene_file.hpp"

namespace {

using engine::ColorRGBA;
using engine::GameObject;
using engine::SpriteRenderer;
using engine::Vec2;
using engine::Vec3;

TEST(Materials, SharedByNameUntilARendererTakesItsOwnCopy) {
    engine::Engine engine;
    auto& a = GameObject::Create("BeltA").AddComponent<SpriteRenderer>();
    auto& b = GameObject::Create("BeltB").AddComponent<SpriteRenderer>();
    // Both renderers name the same material, so SharedMaterial() gives each of them one and the
    // same object. The name has to be set first, because it picks the material that the next line
    // writes to.
    a.MaterialName = b.MaterialName = "Belt";
    a.SharedMaterial().TextureScale = {4, 1};
    EXPECT_EQ(&a.SharedMaterial(), &b.SharedMaterial());
    EXPECT_EQ(b.DrawnMaterial().TextureScale, Vec2(4, 1));

    // The copy starts as the shared one and then goes its own way, both ways round.
    engine::Material& own = a.MaterialInstance();
    // Equal by value only, and only at this point: the writes below make the two differ.
    EXPECT_EQ(own, a.SharedMaterial());
    own.TextureOffset = {0.25f, 0};
    a.SharedMaterial().Color = {1, 0, 0, 1};
    EXPECT_EQ(&a.DrawnMaterial(), &own);
    EXPECT_EQ(a.DrawnMaterial().TextureOffset, Vec2(0.25f, 0));
    // The shared colour turned red after the copy was taken, so the copy still has the default
    // colour.
    EXPECT_EQ(a.DrawnMaterial().Color, ColorRGBA{});
    EXPECT_EQ(b.DrawnMaterial().TextureOffset, Vec2(0, 0));
    EXPECT_EQ(b.DrawnMaterial().Color, (ColorRGBA{1, 0, 0, 1}));
    EXPECT_EQ(&a.MaterialInstance(), &own) << "asking again gives the same copy";
    // HasMaterialInstance() only looks, whereas calling MaterialInstance() on b would make the
    // very copy whose absence is checked here.
    EXPECT_FALSE(b.HasMaterialInstance());

    // A copy of the object gets a copy of the copy.
    auto* copied = engine::Instantiate(a.Owner()).GetComponent<SpriteRenderer>();
    ASSERT_NE(copied, nullptr);
    // This has to come before the address check, since MaterialInstance() on an object without a
    // copy would make a new one and the addresses would differ anyway.
    ASSERT_TRUE(copied->HasMaterialInstance());
    EXPECT_NE(&copied->MaterialInstance(), &own);
    // The offset of 0.25 was set on the renderer's own copy alone and the shared material still
    // has 0, so this value can only have come from that copy.
    EXPECT_EQ(copied->DrawnMaterial().TextureOffset, Vec2(0.25f, 0));
}

TEST(Materials, EachWorldHasItsOwnLibrary) {
    {
        // The inner scope ends the first engine before the second starts, so a colour that
        // outlived its engine would show up under the same name.
        engine::Engine engine;
        engine::MaterialLibrary::Of(engine).Get("Glow").Color = {0, 0, 0, 1};
    }
    engine::Engine engine;
    EXPECT_EQ(engine::MaterialLibrary::Of(engine).Get("Glow").Color, ColorRGBA{});
}

TEST(LineRenderers, LocalPointsFollowTheObject) {
    engine::Engine engine;
    GameObject& g = GameObject::Create("Arc");
    g.GetTransform().SetPosition({10, 0, 0});
    auto& line = g.AddComponent<engine::LineRenderer>();
    // Growing the list creates the points; point 0 is never set and stays at the origin, which the
    // local-space check relies on.
    line.SetPositionCount(2);
    line.SetPosition(1, {1, 2, 0});
    // In world space, the mode the line starts in, the object's position of x = 10 adds nothing.
    EXPECT_EQ(line.WorldPosition(1), Vec3(1, 2, 0));
    line.UseWorldSpace = false;
    EXPECT_EQ(line.WorldPosition(0), Vec3(10, 0, 0));
    // Local point (1, 2, 0) plus the object's (10, 0, 0) gives (11, 2, 0).
    EXPECT_EQ(line.WorldPosition(1), Vec3(11, 2, 0));
    line.SetPositionCount(1);
    EXPECT_EQ(line.PositionCount(), 1);
}

TEST(RenderScenes, SceneFilesHoldEveryRenderer) {
    constexpr const char* kScene = R"({
      "format": 1,
      "objects": [
        {"name": "Cam", "components": [{"type": "Camera", "OrthographicSize": 8, "Aspect": 0.5,
                                        "ScreenSize": [720, 1440]}]},
        {"name": "Wall", "components": [
          {"type": "SpriteRenderer", "Shape": "Polygon", "Color": "#00FF0080", "SortingOrder": 3,
           "Points": [[0, 0], [1, 0], [0, 1]], "Picture": "pictures/wall.png", "MaterialName": "Stone"}]},
        {"name": "Arc", "components": [
          {"type": "LineRenderer", "Positions": [[0, 0, 0], [1, 1, 0]], "UseWorldSpace": false,
           "StartWidth": 0.2, "EndWidth": 0.05, "EndColor": "#0000FF"}]},
        {"name": "VictoryParticle", "active": false, "components": [
          {"type": "ParticleSystem", "StartColor": "#FFFF00", "EmissionEnabled": false, "PlayOnAwake": false,
           "SortingOrder": 7, "MaterialName": "Glow"}]}
      ]
    })";
    engine::SceneContents contents;
    std::string error;
    ASSERT_TRUE(engine::ReadSceneText(kScene, "render", contents, &error)) << error;
    // The scene is read, written and read again, and the checks below look at the second reading,
    // so a field dropped by either the reader or the writer fails the test.
    const std::string written = engine::WriteSceneText(contents);
    engine::SceneContents again;
    ASSERT_TRUE(engine::ReadSceneText(written, "written", again, &error)) << error;
    engine::Engine engine;
    // Each root is moved into the engine, which owns it from here on; the objects are then looked
    // up by name.
    for (auto& root : again.roots) engine.AdoptRoot(std::move(root));

    const auto* camera = engine.Find("Cam")->GetComponent<engine::Camera>();
    EXPECT_EQ(camera->OrthographicSize, 8);
    EXPECT_EQ(camera->ScreenSize, Vec2(720, 1440));
    const auto* wall = engine.Find("Wall")->GetComponent<SpriteRenderer>();
    EXPECT_EQ(wall->Shape, engine::SpriteShape::Polygon);
    // Eight hex digits carry alpha last: 80 is 128 of 255, about half opaque.
    EXPECT_EQ(wall->Color, (ColorRGBA{0, 1, 0, 128 / 255.0f}));
    EXPECT_EQ(wall->SortingOrder, 3);
    EXPECT_EQ(wall->Points.size(), 3u);
    EXPECT_EQ(wall->Picture, "pictures/wall.png");
    EXPECT_EQ(wall->MaterialName, "Stone");
    const auto* arc = engine.Find("Arc")->GetComponent<engine::LineRenderer>();
    EXPECT_FALSE(arc->UseWorldSpace);
    EXPECT_EQ(arc->PositionCount(), 2);
    EXPECT_FLOAT_EQ(arc->EndWidth, 0.05f);
    // Six digits leave alpha out, and it then reads as 1.
    EXPECT_EQ(arc->EndColor, (ColorRGBA{0, 0, 1, 1}));
    // The object is inactive in the file, so this also needs Find to return inactive objects.
    GameObject* victory = engine.Find("VictoryParticle");
    ASSERT_NE(victory, nullptr);
    const auto* particles = victory->GetComponent<engine::ParticleSystem>();
    EXPECT_FALSE(victory->ActiveSelf());
    EXPECT_EQ(particles->StartColor, (ColorRGBA{1, 1, 0, 1}));
    EXPECT_FALSE(particles->EmissionEnabled);
    EXPECT_FALSE(particles->IsPlaying());
    EXPECT_EQ(particles->SortingOrder, 7);
    EXPECT_EQ(particles->MaterialName, "Glow");
}

}  // namespace
