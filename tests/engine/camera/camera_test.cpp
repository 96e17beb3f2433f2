// The camera: screen pixels and viewport points mapped onto the 9:16 view, and which camera
// is the main one.
#include <gtest/gtest.h>

#include "engine/camera/camera.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/transform.hpp"

namespace camera_test {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// Checks a camera's pixel-to-world mapping in both directions, and which camera Main() picks as
// cameras come, go and switch off. Both tests make the engine before the first GameObject::Create,
// which takes no engine argument. Main() is asked again after each change, so its answer has to
// follow the current state.
TEST(Cameras, ScreenPixelsMapOntoTheNineBySixteenView) {
    engine::Engine engine;
    GameObject& g = GameObject::Create("Main Camera");
    g.GetTransform().SetPosition({1, 2, -10});
    auto& camera = g.AddComponent<engine::Camera>();  // size 5: 10 high, 5.625 wide
    // 1920 pixels cover 10 units, so one unit is 192 pixels. Pixel (0, 0) is the bottom-left
    // corner: x = 1 - 5.625 / 2, y = 2 - 5 = -3.
    const struct {
        Vec2 screen;
        Vec2 world;
    } cases[] = {
        {{540, 960}, {1, 2}},
        {{0, 0}, {1 - 2.8125f, -3}},
        {{1080, 1920}, {1 + 2.8125f, 7}},
        {{1080, 0}, {1 + 2.8125f, -3}},
    };
    for (const auto& c : cases) {
        const Vec2 world = camera.ScreenToWorld(c.screen);
        EXPECT_NEAR(world.x, c.world.x, 1e-4f) << c.screen.x << "," << c.screen.y;
        EXPECT_NEAR(world.y, c.world.y, 1e-4f) << c.screen.x << "," << c.screen.y;
        const Vec2 back = camera.WorldToScreen(world);
        EXPECT_NEAR(back.x, c.screen.x, 1e-2f);
        EXPECT_NEAR(back.y, c.screen.y, 1e-2f);
    }
}

TEST(Cameras, TheMainCameraIsTheTaggedOneElseTheFirstEnabled) {
    engine::Engine engine;
    EXPECT_EQ(engine::Camera::Main(), nullptr);
    auto& first = GameObject::Create("A").AddComponent<engine::Camera>();
    EXPECT_EQ(engine::Camera::Main(), &first);
    GameObject& tagged = GameObject::Create("B");
    tagged.SetTag("MainCamera");
    auto& main = tagged.AddComponent<engine::Camera>();
    EXPECT_EQ(engine::Camera::Main(), &main);
    main.SetEnabled(false);
    EXPECT_EQ(engine::Camera::Main(), &first);
    // The component stays enabled here; its inactive object alone rules it out.
    first.Owner().SetActive(false);
    EXPECT_EQ(engine::Camera::Main(), nullptr);
}

}  // namespace camera_test
