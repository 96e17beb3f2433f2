#pragma once
// StaticValues: the per-level values that the ball's movement shares with the level elements:
// the ball's speed factor (set by the speed abilities) and the goal ball itself, which black
// holes follow. Coming alive it asks the ad controller to have ads ready and marks the level as
// seen.

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"

namespace game {

class StaticValues : public engine::Component {
  public:
    enum class BallSpeedMode : std::int32_t { Zero = 0, Normal = 1, Fast = 2 };

    // The level's instance; none while there is none.
    static engine::Ref<StaticValues> _CI;

    // How far the ball moves per unit of the magnet's displacement, before the controller's
    // factor of 6: 0 in slow motion, 1 normally, 2 at double speed.
    float SpeedFactorBall = 1;

    // The goal ball (the level's ball controller's ActualBall), or nullptr.
    static engine::GameObject* PlayerTrans();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

}  // namespace game
