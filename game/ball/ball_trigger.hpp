#pragma once
// BallTrigger: how a level's data ties a place to what happens when the goal ball gets there.
// When a collider tagged "BallGoal" enters this object's trigger, OnBallEnter runs (the goal
// calls RollTheBall.GoalReached; a star calls AddStar and hides itself). With Once set it
// answers the first arrival only.

#include "engine/core/component.hpp"
#include "engine/physics/contact_listener.hpp"
#include "engine/reflect/action_list.hpp"

namespace game {

class BallTrigger : public engine::Component, public engine::physics::ContactListener2D {
  public:
    engine::ActionList OnBallEnter;
    bool Once = true;

    void OnTriggerEnter2D(engine::physics::Collider2D& other) override;

  private:
    bool done_ = false;
};

}  // namespace game
