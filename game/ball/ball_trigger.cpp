/*
 * Runs a level's action list when a collider tagged "BallGoal" enters the trigger, and remembers
 * the first arrival for Once.
 */
#include "game/ball/ball_trigger.hpp"

#include "engine/physics/collider2d.hpp"
#include "engine/reflect/type_registry.hpp"
#include "game/ball/register_types.hpp"

namespace game {

namespace {

void DeclareBallTrigger(engine::TypeBuilder<BallTrigger>& t) {
    t.Field("OnBallEnter", &BallTrigger::OnBallEnter);
    t.Field("Once", &BallTrigger::Once);
}

}  // namespace

void RegisterBallTriggerTypes() {
    engine::RegisterComponent<BallTrigger>("BallTrigger", &DeclareBallTrigger);
}

void BallTrigger::OnTriggerEnter2D(engine::physics::Collider2D& other) {
    if (!other.Owner().CompareTag("BallGoal") || (Once && done_)) return;
    // Set before the actions run, so an entry caused by them cannot run a Once list again.
    done_ = true;
    OnBallEnter.Invoke();
}

}  // namespace game
