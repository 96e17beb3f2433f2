#pragma once
// ObstacleDetector: a trigger that rides with the goal ball and counts the walls it overlaps,
// so that pass-wall can tell whether the ball is inside a wall. It counts only while detecting
// (pass-wall on) and only colliders on LayersToDetect.

#include "engine/core/component.hpp"
#include "engine/core/layers.hpp"
#include "engine/core/ref.hpp"
#include "engine/physics/contact_listener.hpp"

namespace game {

class ObstacleDetector : public engine::Component, public engine::physics::ContactListener2D {
  public:
    static engine::Ref<ObstacleDetector> _CI;

    engine::LayerMask LayersToDetect;
    bool activeDetecting = false;
    int Count = 0;

    // Starts or stops counting, from zero.
    static void Detecting(bool Start);
    // The ball is inside a wall: an instance exists and counts one or more.
    static bool IsOnObstacle();

    void Awake() override;
    void OnDisable() override;
    void OnTriggerEnter2D(engine::physics::Collider2D& other) override;
    void OnTriggerExit2D(engine::physics::Collider2D& other) override;
};

}  // namespace game
