#include "game/ball/ball_trigger.hpp"

#include "engine/physics/collider2d.hpp"
#include "engine/reflect/type_registry.hpp"

namespace game {

LODESTONE_REGISTER_COMPONENT(BallTrigger, "BallTrigger") {
    t.Field("OnBallEnter", &BallTrigger::OnBallEnter);
    t.Field("Once", &BallTrigger::Once);
}

void BallTrigger::OnTriggerEnter2D(engine::physics::Collider2D& other) {
    if (!other.Owner().CompareTag("BallGoal") || (Once && done_)) return;
    done_ = true;
    OnBallEnter.Invoke();
}

}  // namespace game
