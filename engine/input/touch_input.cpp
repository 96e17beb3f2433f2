#include "engine/input/touch_input.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/widgets.hpp"

namespace engine {

namespace {

// Depth-first in hierarchy order: a later widget is drawn over an earlier one, so the last
// match is the one on top.
void FindButtons(const GameObject& g, Vec2 point, ui::Button*& found) {
    if (!g.ActiveInHierarchy()) return;
    for (ui::Button* button : g.GetComponents<ui::Button>()) {
        if (!button->IsInteractable()) continue;
        for (const ui::WidgetCollider* collider : g.GetComponents<ui::WidgetCollider>())
            if (collider->Enabled() && collider->Contains(point)) {
                found = button;
                break;
            }
    }
    for (const auto& child : g.Children()) FindButtons(*child, point, found);
}

TouchInput* CurrentTouch() {
    return Engine::HasCurrent() ? Engine::Current().FindModule<TouchInput>() : nullptr;
}

}  // namespace

TouchInput& TouchInput::Of(Engine& engine) {
    if (auto* input = engine.FindModule<TouchInput>()) return *input;
    return engine.AddModule(std::make_unique<TouchInput>());
}

void TouchInput::Play(TouchScript script) {
    // A finger the old script left down lifts without a click: the new script starts with it up.
    if (down_) {
        down_ = false;
        if (const Ref<ui::Button> button = pressed_; button) {
            pressed_ = {};
            button->Release();
        }
    }
    script_ = std::move(script);
    next_ = 0;
    started_ = false;
}

void TouchInput::BeforeSceneUnload() {
    // The widgets under the finger go with the scene; a finger still down counts as lifted, so
    // the next scene's first touch is a new one.
    pressed_ = {};
    down_ = false;
}

void TouchInput::DeliverInput() {
    if (!Playing()) return;
    // The script's clock reads 0 in the first frame that plays it.
    const double now = Time::UnscaledTime();
    if (!started_) {
        start_time_ = now;
        started_ = true;
    }
    // A small allowance so that a touch at a whole number of frames is not put off by one
    // frame's rounding.
    constexpr double kSlack = 1e-9;
    while (next_ < script_.touches.size() && script_.touches[next_].time <= now - start_time_ + kSlack)
        Deliver(script_.touches[next_++], script_.world_units);
}

ui::Button* TouchInput::ButtonAt(Vec2 world_point) {
    ui::Button* found = nullptr;
    if (!Engine::HasCurrent()) return nullptr;
    for (const auto& root : Engine::Current().Roots()) FindButtons(*root, world_point, found);
    return found;
}

void TouchInput::Deliver(const Touch& touch, bool world_units) {
    const Camera* camera = Camera::Main();
    if (world_units) {
        world_ = touch.point;
        screen_ = camera ? camera->WorldToScreen(touch.point) : touch.point;
    } else {
        screen_ = touch.point;
        world_ = camera ? camera->ScreenToWorld(touch.point) : touch.point;
    }
    ui::UICamera::SetLastHitPoint(Vec3(world_, 0.0f));
    switch (touch.phase) {
        case TouchPhase::Down:
            if (down_) return;  // one finger: a second down is not a new touch
            down_ = true;
            began_frame_ = Time::FrameCount();
            pressed_ = ButtonAt(world_);
            if (pressed_) pressed_->Press();
            break;
        case TouchPhase::Move:
            break;
        case TouchPhase::Up: {
            if (!down_) return;
            down_ = false;
            ended_frame_ = Time::FrameCount();
            const Ref<ui::Button> button = pressed_;
            pressed_ = {};
            if (!button) break;
            button->Release();
            // The release may have hidden or destroyed things: look again before clicking.
            if (button && ButtonAt(world_) == button.Get()) button->Click();
            break;
        }
    }
}

bool Input::TouchDown() {
    const TouchInput* t = CurrentTouch();
    return t && t->Down();
}
bool Input::TouchBegan() {
    const TouchInput* t = CurrentTouch();
    return t && t->BeganThisFrame();
}
bool Input::TouchEnded() {
    const TouchInput* t = CurrentTouch();
    return t && t->EndedThisFrame();
}
Vec2 Input::TouchPosition() {
    const TouchInput* t = CurrentTouch();
    return t ? t->WorldPosition() : Vec2(0.0f);
}
Vec2 Input::TouchScreenPosition() {
    const TouchInput* t = CurrentTouch();
    return t ? t->ScreenPosition() : Vec2(0.0f);
}

}  // namespace engine
