#pragma once
// The scripted-event component types, registered for scene files and action lists. How a type
// is declared and registered: engine/reflect/type_registry.hpp.

namespace game {

// One per source file that declares types, defined beside its classes.
void RegisterEventRunnerTypes();
void RegisterTriggerOperationsTypes();
void RegisterTimelineToolsTypes();
void RegisterFollowersTypes();

// Registers them all; game::RegisterGameTypes() calls it. Only the first call does anything.
inline void RegisterEventsTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterEventRunnerTypes();
        RegisterTriggerOperationsTypes();
        RegisterTimelineToolsTypes();
        RegisterFollowersTypes();
        return true;
    }();
}

}  // namespace game
