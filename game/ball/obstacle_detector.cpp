#include "game/ball/obstacle_detector.hpp"

#include "engine/physics/collider2d.hpp"
#include "engine/reflect/type_registry.hpp"

namespace game {

LODESTONE_REGISTER_COMPONENT(ObstacleDetector, "ObstacleDetector") {
    t.Field("LayersToDetect", &ObstacleDetector::LayersToDetect);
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

void ObstacleDetector::OnTriggerEnter2D(engine::physics::Collider2D& other) {
    if (activeDetecting && LayersToDetect.Contains(other.Owner().Layer())) ++Count;
}

void ObstacleDetector::OnTriggerExit2D(engine::physics::Collider2D& other) {
    if (activeDetecting && LayersToDetect.Contains(other.Owner().Layer())) --Count;
}

}  // namespace game
