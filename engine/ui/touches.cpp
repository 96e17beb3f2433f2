#include "engine/ui/touches.hpp"

#include "engine/core/game_object.hpp"
#include "engine/ui/button.hpp"

namespace engine::ui {

namespace {

// Depth-first in hierarchy order: a later widget is drawn over an earlier one, so the last
// match is the one on top.
void FindButtons(const GameObject& g, Vec2 point, Button*& found) {
    if (!g.ActiveInHierarchy()) return;
    for (Button* button : g.GetComponents<Button>()) {
        if (!button->IsInteractable()) continue;
        for (const WidgetCollider* collider : g.GetComponents<WidgetCollider>())
            if (collider->Enabled() && collider->Contains(point)) {
                found = button;
                break;
            }
    }
    for (const auto& child : g.Children()) FindButtons(*child, point, found);
}

}  // namespace

WidgetTouches& WidgetTouches::Of(Engine& engine) {
    if (auto* found = engine.FindModule<WidgetTouches>()) return *found;
    WidgetTouches& touches = engine.AddModule(std::make_unique<WidgetTouches>(engine));
    TouchInput::Of(engine).AddReceiver(touches);
    return touches;
}

Button* WidgetTouches::ButtonAt(Vec2 world_point) const {
    Button* found = nullptr;
    for (const auto& root : engine_->Roots()) FindButtons(*root, world_point, found);
    return found;
}

void WidgetTouches::OnTouch(const TouchEvent& touch) {
    last_hit_point_ = Vec3(touch.world, 0.0f);
    switch (touch.phase) {
        case TouchPhase::Down:
            pressed_ = ButtonAt(touch.world);
            if (pressed_) pressed_->Press();
            break;
        case TouchPhase::Move:
            break;
        case TouchPhase::Up: {
            const Ref<Button> button = pressed_;
            pressed_ = {};
            if (!button) break;
            button->Release();
            // The release may have hidden or destroyed things: look again before clicking.
            if (button && ButtonAt(touch.world) == button.Get()) button->Click();
            break;
        }
    }
}

void WidgetTouches::OnTouchCancelled() {
    if (const Ref<Button> button = pressed_; button) {
        pressed_ = {};
        button->Release();
    }
}

void WidgetTouches::BeforeSceneUnload() {
    // The widgets under the finger go with the scene.
    pressed_ = {};
}

}  // namespace engine::ui
