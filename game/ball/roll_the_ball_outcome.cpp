// The level's end: reaching the goal (stars counted and stored, the next level unlocked, the
// goal swelling) and the ball's death (in a trap or a black hole).

#include <algorithm>

#include "engine/core/time.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/render/renderers.hpp"
#include "game/ball/btn_actives_fwd.hpp"
#include "game/ball/level_properties.hpp"
#include "game/ball/roll_the_ball.hpp"
#include "game/progress/level_control.hpp"
#include "game/progress/sts.hpp"
#include "game/progress/values_to_save.hpp"
#include "game/shared/my_utilities.hpp"

namespace game {

using engine::GameObject;

// Counts pickups without a cap; GoalReached limits the total once the abilities' stars are added.
void RollTheBall::AddStar() {
    ++StarsGotHere;
}

void RollTheBall::GoalReached() {
    // PullUpTheGoal doubles as a latch: a second call returns before the stars and the ad counter
    // are added again, and BallDied checks it too, so a ball that has arrived can no longer die.
    if (PullUpTheGoal) return;
    PullUpTheGoal = true;
    ValuesToSave* record = STS::VS();
    if (record) record->PassedLevelFromLastAd += 1;

    StarsGotHere += LevelProperties::StarsFromAbilities(BtnActivesAbilities::All);
    // Arriving is worth at least one star: 0 collected with 0 from abilities stores 1, while 3
    // collected with 2 more stores 3.
    StarsGotHere = std::clamp(StarsGotHere, 1, 3);
    const int level = LevelControl::CurrentLevelIndex();
    STS::SetLevelStar(level, StarsGotHere, 0);
    if (LevelControl::IsThereNextLevel()) STS::SetLevelStar(level + 1, 0, 0);
    // The record only moves forward, so replaying an earlier level leaves it as it is.
    if (record && LevelControl::LevelIndexByName(record->MaxLevelPassed) < level)
        record->MaxLevelPassed = LevelControl::CurrentLevel();

    if (!GameJustEnded.Empty()) {
        GameEnded = true;
        GameJustEnded(static_cast<std::int16_t>(StarsGotHere));
    }
    if (Goal)
        if (GameObject* victory = MyUtilities::GetChildByName(Goal.Get(), "VictoryParticle"))
            victory->SetActive(true);
}

void RollTheBall::GrowGoal() {
    // Tested before the growth, so the factor ends at the first value at or past 1.68.
    if (GoalFactorScale >= 1.68f) return;
    GoalFactorScale += 0.5f * engine::Time::DeltaTime();
    // Multiplies the stored GoalScale rather than the current scale, so the growth does not
    // compound from frame to frame.
    if (Goal) Goal->GetTransform().SetLocalScale(GoalScale * GoalFactorScale);
}

void RollTheBall::BallDied(DieMethod DM) {
    if (PullUpTheGoal || Died) return;
    LockMovement = true;
    Died = true;
    GameObject* ball = ActualBall.Get();
    switch (DM) {
        case DieMethod::BlackHole:
            if (ball)
                if (auto* sprite = ball->GetComponent<engine::SpriteRenderer>())
                    sprite->Color = engine::ColorRGBA{1, 0, 0, 1};
            StartRoutine(ChangeBallGoalScale(0.23f, 1.5f));
            break;
        case DieMethod::ByLaserTrap:
        case DieMethod::ByMagnetTrap:
            if (ball) {
                if (auto* collider = ball->GetComponent<engine::physics::Collider2D>())
                    collider->SetEnabled(false);
                if (auto* renderer = ball->GetComponent<engine::Renderer>()) renderer->SetEnabled(false);
                // The object itself stays active, since an inactive parent would hide the
                // DieByMagnet child as well.
                for (const auto& child : ball->Children()) child->SetActive(child->Name() == "DieByMagnet");
            }
            break;
    }
    if (!GameJustEnded.Empty()) {
        GameEnded = true;
        // Wins report 1 to 3, so 10 cannot be mistaken for a star count.
        GameJustEnded(10);
    }
}

engine::Routine RollTheBall::ChangeBallGoalScale(float scale, float time) {
    if (!(time > 0)) {
        // No time to take: the rate would be infinite and the scale lost, so it is set at once.
        if (ActualBall && scale != 1)
            ActualBall->GetTransform().SetLocalScale(ActualBall->GetTransform().LocalScale() * scale);
        co_return;
    }
    float cur = 1;
    const float rate = (scale - 1) / time;
    // This is the distance still to go, and its product with sign stays positive until the target
    // is crossed, whether shrinking or growing. For scale 0.23 over 1.5 seconds it starts at 0.77
    // and falls by about 0.513 a second. The last step is not clamped, so the final scale can pass
    // the target by part of a frame's change.
    float checker = 1 - scale;
    const float sign = 1 - scale;
    const engine::Vec3 base = ActualBall ? ActualBall->GetTransform().LocalScale() : engine::Vec3(1, 1, 1);
    while (checker * sign > 0) {
        const float dt = engine::Time::DeltaTime();
        checker += rate * dt;
        cur += rate * dt;
        if (ActualBall) ActualBall->GetTransform().SetLocalScale(base * cur);
        co_await engine::NextFrame{};
    }
}

}  // namespace game
