/*
 * Keeps a running count of wall colliders from the physics trigger callbacks. Detecting() reaches
 * the instance through _CI, zeroes the count and sets the switch that both callbacks test, and
 * IsOnObstacle() reads the result.
 */
#include "game/ball/obstacle_detector.hpp"

#include "engine/physics/collider2d.hpp"
#include "engine/reflect/type_registry.hpp"
#include "game/ball/register_types.hpp"

namespace game {

namespace {

void DeclareObstacleDetector(engine::TypeBuilder<ObstacleDetector>& t) {
    t.Field("LayersToDetect", &ObstacleDetector::LayersToDetect);
}

}  // namespace

void RegisterObstacleDetectorTypes() {
    engine::RegisterComponent<ObstacleDetector>("ObstacleDetector", &DeclareObstacleDetector);
}

engine::Ref<ObstacleDetector> ObstacleDetector::_CI;

void ObstacleDetector::Detecting(bool Start) {
    if (ObstacleDetector* d = _CI.Get()) {
        d->Count = 0;
        d->activeDetecting = Start;
    }
}

bool ObstacleDetector::IsOnObstacle() {
    return _CI && _CI->Count > 0;
}

void ObstacleDetector::Awake() {
    _CI = this;
    activeDetecting = false;
    Count = 0;
}

void ObstacleDetector::OnDisable() {
    _CI = nullptr;
    Count = 0;
}

// Entry and exit apply the same test, so they pair up: overlapping two walls gives 2, and leaving
// one gives 1, still on an obstacle.
void ObstacleDetector::OnTriggerEnter2D(engine::physics::Collider2D& other) {
    if (activeDetecting && LayersToDetect.Contains(other.Owner().Layer())) ++Count;
}

void ObstacleDetector::OnTriggerExit2D(engine::physics::Collider2D& other) {
    if (activeDetecting && LayersToDetect.Contains(other.Owner().Layer())) --Count;
}

}  // namespace game
