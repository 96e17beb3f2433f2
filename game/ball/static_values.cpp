/*
 * Publishes the level's instance through _CI from Awake until OnDestroy, and registers the
 * component with its speed factor and speed modes. The goal ball is not stored here but looked up
 * through the ball controller.
 */
#include "game/ball/static_values.hpp"

#include "engine/reflect/type_registry.hpp"
#include "game/ads/ad_manager.hpp"
#include "game/ball/register_types.hpp"
#include "game/ball/roll_the_ball.hpp"
#include "game/progress/level_control.hpp"
#include "game/progress/sts.hpp"

namespace game {

namespace {

void DeclareStaticValues(engine::TypeBuilder<StaticValues>& t) {
    t.Field("SpeedFactorBall", &StaticValues::SpeedFactorBall);
}

}  // namespace

void RegisterStaticValuesTypes() {
    LODESTONE_REGISTER_ENUM(StaticValues::BallSpeedMode, {"Zero", StaticValues::BallSpeedMode::Zero},
                            {"Normal", StaticValues::BallSpeedMode::Normal},
                            {"Fast", StaticValues::BallSpeedMode::Fast});
    engine::RegisterComponent<StaticValues>("StaticValues", &DeclareStaticValues);
}

engine::Ref<StaticValues> StaticValues::_CI;

// Looked up on each call, so callers must be ready for nullptr while there is no controller or no
// ball.
engine::GameObject* StaticValues::PlayerTrans() {
    return RollTheBall::_CI ? RollTheBall::_CI->ActualBall.Get() : nullptr;
}

void StaticValues::Awake() {
    _CI = this;
    // Ads are wanted soon after a level starts: the next interstitial and a rewarded video for
    // the hint panel.
    if (AdManager* ads = AdManager::_CI.Get()) {
        ads->LoadInterstitialAdIfNeeded();
        ads->LoadRewardAd(false);
    }
}

void StaticValues::Start() {
    STS::SetLevelHasSeen(LevelControl::CurrentLevelIndex(), false);
}

void StaticValues::OnDestroy() {
    // Clears the reference only if it is still this instance, so a successor that woke first is
    // not unregistered.
    if (_CI.Get() == this) _CI = nullptr;
}

}  // namespace game
