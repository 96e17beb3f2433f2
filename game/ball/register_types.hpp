#pragma once
// The ball's and the level's component types and enumerations, registered for scene files and action lists.
// How a type is declared and registered: engine/reflect/type_registry.hpp.

namespace game {

// One per source file that declares types, defined beside its classes.
void RegisterStaticValuesTypes();
void RegisterLevelPropertiesTypes();
void RegisterRollTheBallTypes();
void RegisterBallTriggerTypes();
void RegisterObstacleDetectorTypes();
void RegisterBtnActivesTypes();

// Registers them all; game::RegisterGameTypes() calls it. Only the first call does anything.
inline void RegisterBallTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterStaticValuesTypes();
        RegisterLevelPropertiesTypes();
        RegisterRollTheBallTypes();
        RegisterBallTriggerTypes();
        RegisterObstacleDetectorTypes();
        RegisterBtnActivesTypes();
        return true;
    }();
}

}  // namespace game
