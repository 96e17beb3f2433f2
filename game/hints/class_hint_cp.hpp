#pragma once
// ClassHint_CP: the hint player of a level. It holds the level's recorded solution as a list of
// steps in hint groups and, when the level was restarted for a hint, replays every step up to
// the last one of the asked group without the player's hands: it locks the player out, drives
// the magnet toward each recorded point through the ball controller and presses ability buttons
// through CAN. Its signals (CAN, hintingEv, NextPos) are the ones the ball and its ability
// buttons listen to.
//
// One per level scene, on a root object of its own ("Hints"), after the level's objects.
// ShowHint carries the hint asked for across the scene reload: ResetWithHint sets it, the new
// scene's player reads it before its first frame, and the end of playback (or the player's
// deactivation after a started one) sets it back to 0.

#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/reflect/fwd.hpp"
#include "game/ball/hint_signals.hpp"

namespace game {

class RollTheBall;

// One step of a recorded solution.
struct ClHint {
    std::int16_t HintGroup = 1;  // the hint it belongs to; steps are stored by ascending group
    // Before the step: > 0 waits that many scaled seconds, 0 one frame, < 0 not at all.
    float Delay = 0;
    bool Move = true;  // a magnet move (true) or a button press (PressBtnIndex)
    // Moves: the target in the frame of the controller's ThisFirstPos; action 15: z is a factor.
    engine::Vec3 NextPos{0, 0, 0};
    float TimeTook = 0.3f;   // seconds the timed path takes; 0 (or a jump over 80 units/s): at once
    float Error = 0.005f;    // how near the magnet must come before the next step
    bool Normalize = false;  // at the controller's constant hint speed instead of a timed path
    // Presses: 0-3 the X0, X2, PassWall and Bang buttons; 10-12 magnet breaking; 15 the push
    // factor; anything else nothing.
    std::int16_t PressBtnIndex = 0;

    static void Reflect(engine::TypeBuilder<ClHint>& t);
};

class ClassHint_CP : public engine::Component, public HintSignals {
  public:
    // The player of the running level; none without one.
    static engine::Ref<ClassHint_CP> _CI;
    // The hint to replay at the next level start; 0: none. 1000 plays every step.
    static std::int16_t ShowHint;
    // How long one move may wait for the magnet to reach its target before playback gives up
    // (a magnet held at the level's bounds, a target it cannot reach), in scaled seconds.
    static constexpr double kApproachTimeLimit = 20.0;

    std::vector<ClHint> Hints{ClHint{}};  // the solution (level data)
    int AvailabeHint = 0;                 // hints of this level: the highest HintGroup, 0 for none
    bool HintShowed = false;              // playback was started in this scene
    int IndexCurHint = 0;                 // the step being played
    bool GameIsRunning = true;            // false once the level has ended

    // Restarts the running level at once, without an ad, to replay up to hintGroup.
    void ResetWithHint(std::int16_t hintGroup);
    // The playback routine; Hintingz starts it in place (for binding to a control).
    engine::Routine Hinting();
    void Hintingz();

    // Level-design tools, not used in play.
    // Appends a default step at the magnet's current (local) position.
    void SavePos();
    // Plays every step in place.
    void Testing();
    // Restarts the level at double speed and plays every step.
    void TestingX2();

    // Playback is under way (started and not yet ended).
    bool Playing() const { return playing_; }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The highest HintGroup of `steps`, 0 for none.
    static int HighestGroup(const std::vector<ClHint>& steps);
    // No player and no hint asked for, as at program start (registered with the type).
    static void ResetStatics();

  private:
    void OnGameJustEnded(std::int16_t State);
    // One move step; sets approach_failed_ when the magnet never arrives.
    engine::Routine PlayMove(ClHint h);
    void PlayAction(const ClHint& h);
    void EndPlayback();
    void ShowParticleHinting(bool show);

    bool listening_ = false;
    bool playing_ = false;
    bool approach_failed_ = false;
};

}  // namespace game
