#pragma once
// Small components for the demo scene that the runner plays when it is started without a
// level: something that turns every frame, something that counts ticks, something that
// blinks on a pausable wait. They show the engine and the timing at work.

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "game/timing/my_cont_time.hpp"
#include "game/timing/my_wfs.hpp"

namespace game {

// Turns its object about the picture's axis.
class DemoSpinner : public engine::Component {
  public:
    float DegreesPerSecond = 90;
    void Update() override;
};

// Counts the ticks of one period of the tick dispatcher while it is active.
class DemoTicker : public engine::Component {
  public:
    MyContTime::UpdateTime Period = MyContTime::UpdateTime::Scaled05;
    MyContTime::UpdateType UT = MyContTime::UpdateType::None;
    std::int32_t Ticks = 0;
    float LastDelta = 0;

    void OnEnable() override;
    void OnDisable() override;
    void Tick(float DeltaTime);
};

// Switches a target object on and off, waiting Interval seconds between switches.
class DemoBlinker : public engine::Component {
  public:
    engine::Ref<engine::GameObject> Target;
    float Interval = 0.5f;
    bool UnscaledTime = false;
    std::int32_t Blinks = 0;

    // The blinking routine ends with the object's deactivation; it starts again on activation.
    void OnEnable() override;
    void OnDisable() override;
    // Holds the blinking (the wait stops counting) or lets it go on.
    void PauseBlinking(bool pause);

  private:
    engine::Routine Blink();
    MyWFS* wait_ = nullptr;  // the wait under way, if any
    engine::RoutineId blink_;
};

}  // namespace game
