/*
 * Drives three components by time: one turns by the frame's duration, one is called by the tick
 * dispatcher between enabling and disabling, and one runs a routine that toggles its target. The
 * blinker's routine lends its current wait to the component through wait_, which is how a pause
 * reaches it.
 */
#include "game/demo/demo_components.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/reflect/type_registry.hpp"
#include "game/demo/register_types.hpp"

namespace game {

namespace {

void DeclareDemoSpinner(engine::TypeBuilder<DemoSpinner>& t) {
    t.Field("DegreesPerSecond", &DemoSpinner::DegreesPerSecond);
}

void DeclareDemoTicker(engine::TypeBuilder<DemoTicker>& t) {
    t.Field("Period", &DemoTicker::Period);
    t.Field("Ticks", &DemoTicker::Ticks);
}

void DeclareDemoBlinker(engine::TypeBuilder<DemoBlinker>& t) {
    t.Field("Target", &DemoBlinker::Target);
    t.Field("Interval", &DemoBlinker::Interval);
    t.Field("UnscaledTime", &DemoBlinker::UnscaledTime);
    t.Operation("PauseBlinking", &DemoBlinker::PauseBlinking);
}

}  // namespace

void RegisterDemoComponentTypes() {
    engine::RegisterComponent<DemoSpinner>("DemoSpinner", &DeclareDemoSpinner);
    engine::RegisterComponent<DemoTicker>("DemoTicker", &DeclareDemoTicker);
    engine::RegisterComponent<DemoBlinker>("DemoBlinker", &DeclareDemoBlinker);
}

void DemoSpinner::Update() {
    // Scaling by the frame time keeps the speed independent of the frame rate: 90 degrees a second
    // over a 0.02 second frame is 1.8 degrees.
    GetTransform().Rotate({0, 0, DegreesPerSecond * engine::Time::DeltaTime()});
}

void DemoTicker::OnEnable() {
    MyContTime::Subscribe(engine::Bind<&DemoTicker::Tick>(this), Period, UT);
}

void DemoTicker::OnDisable() {
    // Names the same method, object and UT as the subscription did.
    MyContTime::UnSubscribe(engine::Bind<&DemoTicker::Tick>(this), UT);
}

void DemoTicker::Tick(float DeltaTime) {
    ++Ticks;
    LastDelta = DeltaTime;
}

void DemoBlinker::OnEnable() {
    // A routine that outlived a mere disabling is kept, so enabling again does not start a second
    // one toggling the same target.
    if (!engine::Engine::Current().Routines().IsRunning(blink_)) blink_ = StartRoutine(Blink());
}

void DemoBlinker::OnDisable() {
    // Disabling alone keeps the routine; deactivation ends it and its wait with it.
    if (!Owner().ActiveInHierarchy()) wait_ = nullptr;
}

void DemoBlinker::PauseBlinking(bool pause) {
    if (wait_) wait_->PauseThisWait(pause);
}

engine::Routine DemoBlinker::Blink() {
    for (;;) {
        // The wait lives in the routine's own frame, so wait_ must be cleared before it is
        // destroyed. Building it anew each round also picks up changes to Interval and
        // UnscaledTime.
        MyWFS wait(Interval, UnscaledTime);
        wait_ = &wait;
        co_await wait.WFS();
        wait_ = nullptr;
        if (engine::GameObject* target = Target.Get()) {
            target->SetActive(!target->ActiveSelf());
            ++Blinks;
        }
        if (Interval <= 0) co_await engine::NextFrame{};  // never spin within one frame
    }
}

}  // namespace game
