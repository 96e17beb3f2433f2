#pragma once
// Instantiate_CP: a timed spawner. It copies its template GO at one of its spawn points at a
// time, at a fixed or random interval, until its count runs out, and takes its own copies back
// when they touch it again (a falling block that reaches a collecting trigger on the spawner).
//
// The wait between two spawns can be paused and resumed by ToggleStopStart; the count and the
// records of used points are kept meanwhile and across a deactivation, so a spawner switched
// off and on again goes on with the spawns it has left.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/physics/contact_listener.hpp"
#include "game/timing/my_wfs.hpp"

namespace game {

class Instantiate_CP : public engine::Component, public engine::physics::ContactListener2D {
  public:
    engine::Ref<engine::GameObject> GO;                       // what is spawned (a template, usually)
    std::vector<engine::Ref<engine::GameObject>> StartPoses;  // spawn points: position and rotation
    bool DontAllowSamePos = false;  // keep a point out of use for HowManyInARow spawns
    int HowManyInARow = 1;
    int CountInst = 1000000000;  // spawns left
    bool StartInstantOnEnable = true;
    float Delay = 0;           // scaled seconds from activation to the first spawn
    bool ConstantTime = true;  // IntervalTime, or a draw between IntervalTimeR1 and IntervalTimeR2
    float IntervalTime = 2;
    float IntervalTimeR1 = 1;
    float IntervalTimeR2 = 3;

    bool ok = false;                                     // usable, and spawning allowed
    bool stoped = false;                                 // paused by ToggleStopStart
    bool isInsting = false;                              // the spawning routine runs
    std::vector<engine::Ref<engine::GameObject>> insts;  // copies made and not taken back
    std::map<int, int> InARow;  // spawn point index -> the spawn number of its last recorded use
    int counting = 0;           // spawns made so far
    std::optional<MyWFS> mwfs;  // the wait between two spawns, while one runs

    // Starts spawning, when usable and not spawning already.
    void StartInstNow();
    // Pauses or resumes the wait between two spawns.
    void ToggleStopStart();

    // Whether a spawner set up like this can spawn at all.
    static bool IsUsable(const Instantiate_CP& c);
    // Why a spawner as read from a level cannot work, or "" when it can.
    static std::string MissingReferences(const Instantiate_CP& c);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCollisionEnter2D(const engine::physics::Collision2D& collision) override;
    void OnTriggerEnter2D(engine::physics::Collider2D& other) override;

  private:
    engine::Routine StartAfterDelay();
    engine::Routine Spawning();
    // The index of the spawn point for spawn number `counting`.
    int ChoosePoint();
    void TakeBack(engine::GameObject& other);
};

}  // namespace game
