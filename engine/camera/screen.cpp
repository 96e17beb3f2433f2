/*
 * Keeps one screen size per engine in state attached to it; only a size positive both ways
 * replaces the default, so the aspect division does not meet a zero height.
 */
#include "engine/camera/screen.hpp"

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
    if (!(pixels.x > 0) || !(pixels.y > 0)) return;
    engine.Attached<ScreenState>().size = pixels;
}

Vec2 Screen::SizeOf(Engine& engine) {
    return engine.Attached<ScreenState>().size;
}

}  // namespace engine
