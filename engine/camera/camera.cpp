/*
 * Registers the camera component's fields under their scene names, picks the camera that touches
 * and game code go through, and converts points between screen, viewport and world. The screen
 * conversions scale by ScreenSize and hand over to the viewport ones, which share the object's
 * position and ViewSize(), so each pair undoes the other. The screen size sits in state attached
 * to the engine, one per engine.
 */
#include "engine/camera/camera.hpp"

#include "engine/camera/register_types.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/reflect/type_registry.hpp"

namespace engine {

namespace {

void DeclareCamera(TypeBuilder<Camera>& t) {
    t.Field("OrthographicSize", &Camera::OrthographicSize);
    t.Field("Aspect", &Camera::Aspect);
    t.Field("ScreenSize", &Camera::ScreenSize);
    t.Field("Depth", &Camera::Depth);
}

}  // namespace

void camera::RegisterCameraTypes() {
    RegisterComponent<Camera>("Camera", &DeclareCamera);
}

namespace {

// Depth-first over the world; `tagged` asks for the "MainCamera" tag.
Camera* FindCamera(const GameObject& g, bool tagged) {
    // An inactive object hides its whole subtree, so the search need not go below it.
    if (!g.ActiveInHierarchy()) return nullptr;
    if (!tagged || g.CompareTag("MainCamera"))
        for (Camera* c : g.GetComponents<Camera>())
            if (c->Enabled()) return c;
    for (const auto& child : g.Children())
        if (Camera* c = FindCamera(*child, tagged)) return c;
    return nullptr;
}

}  // namespace

Camera* Camera::Main() {
    if (!Engine::HasCurrent()) return nullptr;
    // Two full passes: a tagged camera under the last root wins over an untagged one under the
    // first.
    for (bool tagged : {true, false})
        for (const auto& root : Engine::Current().Roots())
            if (Camera* c = FindCamera(*root, tagged)) return c;
    return nullptr;
}

Vec2 Camera::ViewportToWorld(Vec2 viewport) const {
    const Vec3 centre = GetTransform().Position();
    // With OrthographicSize 5 and Aspect 9/16 the view is 5.625 by 10, so viewport (1, 0.5) lands
    // 2.8125 units right of the centre.
    return Vec2(centre) + (viewport - Vec2(0.5f)) * ViewSize();
}

Vec2 Camera::WorldToViewport(Vec2 world) const {
    const Vec3 centre = GetTransform().Position();
    return (world - Vec2(centre)) / ViewSize() + Vec2(0.5f);
}

Vec2 Camera::ScreenToWorld(Vec2 screen) const {
    return ViewportToWorld(screen / ScreenSize);
}

Vec2 Camera::WorldToScreen(Vec2 world) const {
    return WorldToViewport(world) * ScreenSize;
}

}  // namespace engine

namespace engine {

namespace {

struct ScreenState {
    Vec2 size = Screen::kDefaultSize;
};

}  // namespace

Vec2 Screen::Size() {
    return Engine::HasCurrent() ? SizeOf(Engine::Current()) : kDefaultSize;
}

float Screen::Aspect() {
    const Vec2 size = Size();
    return size.x / size.y;
}

void Screen::SetSize(Engine& engine, Vec2 pixels) {
    // Written as negated comparisons so that NaN is turned away too.
    if (!(pixels.x > 0) || !(pixels.y > 0)) return;
    engine.Attached<ScreenState>().size = pixels;
}

Vec2 Screen::SizeOf(Engine& engine) {
    return engine.Attached<ScreenState>().size;
}

}  // namespace engine
