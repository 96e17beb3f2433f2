#pragma once
// LevelProperties: what a level allows and rewards: the stars it starts with, how many times
// each ability may be used, and the bonus stars kept for uses not spent. The ability buttons
// keep the budgets equal to the uses left, so the goal's bonus is counted from what remains.

#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "game/ball/btn_actives_fwd.hpp"

namespace game {

class LevelProperties : public engine::Component {
  public:
    static engine::Ref<LevelProperties> _CI;

    std::uint8_t StartingStars = 1;
    // Uses of each ability; 0 or less hides its button, 1000 or more is unlimited.
    std::int16_t X0 = -1;
    std::int16_t X2 = -1;
    std::int16_t PassWall = -1;
    std::int16_t Bang = -1;
    // Bonus-star thresholds: each entry t > 0 is one star while the ability's budget is >= t.
    std::vector<std::int16_t> X0Stars;
    std::vector<std::int16_t> X2Stars;
    std::vector<std::int16_t> PassWallStars;
    std::vector<std::int16_t> BangStars;

    // Bonus stars still to be had for one ability, or summed over all four (All); 0 without an
    // instance or for another value.
    static int StarsFromAbilities(BtnActivesAbilities ab);
    // Whether the ability (any, for All) has a threshold above 0.
    static bool HasStarsAbilities(BtnActivesAbilities ab);

    // The budget field of one ability (nullptr for All or another value).
    std::int16_t* Budget(BtnActivesAbilities ab);
    const std::vector<std::int16_t>* Thresholds(BtnActivesAbilities ab) const;

    void Awake() override;
    void OnDisable() override;
};

}  // namespace game
