#pragma once
// The test program's own component types (probes that record calls, fixtures for the scene
// reader), registered as the game's are: by explicit calls, one function per test file that
// declares some, each defined beside its classes.

namespace testsupport {

void RegisterButtonTestTypes();
void RegisterReflectTestTypes();
void RegisterSceneFileTestTypes();
void RegisterSceneIncludeTestTypes();
void RegisterSceneManagerTestTypes();
void RegisterMyUtilitiesTestTypes();
void RegisterEventsTestTypes();

// All of them; the test program's main calls it after game::RegisterGameTypes(). Only the first
// call does anything.
inline void RegisterTestTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterButtonTestTypes();
        RegisterReflectTestTypes();
        RegisterSceneFileTestTypes();
        RegisterSceneIncludeTestTypes();
        RegisterSceneManagerTestTypes();
        RegisterMyUtilitiesTestTypes();
        RegisterEventsTestTypes();
        return true;
    }();
}

}  // namespace testsupport
