#include "engine/input/touch_input.hpp"

#include <algorithm>

#include "engine/camera/camera.hpp"
#include "engine/core/time.hpp"

namespace engine {

namespace {

TouchInput* CurrentTouch() {
    return Engine::HasCurrent() ? Engine::Current().FindModule<TouchInput>() : nullptr;
}

}  // namespace

TouchInput& TouchInput::Of(Engine& engine) {
    if (auto* input = engine.FindModule<TouchInput>()) return *input;
    return engine.AddModule(std::make_unique<TouchInput>());
}

void TouchInput::AddReceiver(TouchReceiver& receiver) {
    if (std::find(receivers_.begin(), receivers_.end(), &receiver) == receivers_.end())
        receivers_.push_back(&receiver);
}

void TouchInput::RemoveReceiver(TouchReceiver& receiver) {
    receivers_.erase(std::remove(receivers_.begin(), receivers_.end(), &receiver), receivers_.end());
}

void TouchInput::Play(TouchScript script) {
    // A finger the old script left down lifts without a click: the new script starts with it up.
    if (down_) {
        down_ = false;
        for (std::size_t i = 0; i < receivers_.size(); ++i) receivers_[i]->OnTouchCancelled();
    }
    script_ = std::move(script);
    next_ = 0;
    started_ = false;
}

void TouchInput::BeforeSceneUnload() {
    // A finger still down counts as lifted, so the next scene's first touch is a new one. (The
    // receivers are told by their own modules: what the finger held goes with the scene.)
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

void TouchInput::Deliver(const Touch& touch, bool world_units) {
    const Camera* camera = Camera::Main();
    if (world_units) {
        world_ = touch.point;
        screen_ = camera ? camera->WorldToScreen(touch.point) : touch.point;
    } else {
        screen_ = touch.point;
        world_ = camera ? camera->ScreenToWorld(touch.point) : touch.point;
    }
    // One finger: a second down is not a new touch, and an up with nothing down lifts nothing.
    TouchPhase phase = touch.phase;
    if ((phase == TouchPhase::Down && down_) || (phase == TouchPhase::Up && !down_)) phase = TouchPhase::Move;
    if (phase == TouchPhase::Down) {
        down_ = true;
        began_frame_ = Time::FrameCount();
    } else if (phase == TouchPhase::Up) {
        down_ = false;
        ended_frame_ = Time::FrameCount();
    }
    Tell({phase, world_, screen_});
}

void TouchInput::Tell(const TouchEvent& touch) {
    // By index: what a receiver sets off (a button's actions) may add another receiver.
    for (std::size_t i = 0; i < receivers_.size(); ++i) receivers_[i]->OnTouch(touch);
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
