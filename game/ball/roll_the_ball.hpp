#pragma once
// RollTheBall: the magnet the player drags, and the hub of a level. While the magnet is pressed
// it closes in on the finger at a limited rate inside the level's bounds and moves the goal ball
// by six times its own displacement (a step longer than kFreeStep ends at the first solid thing
// on its line, so a quick long drag never carries the ball through a wall); level elements push
// the ball through OtherForce and kill it through BallDied; the goal calls GoalReached. It also
// carries out the four abilities (speed modes, pass-wall, the explosion) and announces the
// level's end and the ability state through its two static events.
//
// One per level scene. A scene file that leaves out a reference the controller needs (the ball
// with its body, sprite and moving particle, the goal, the four bound markers each with an
// indicator child) is refused when it is read.
//
// The source is split by concern: roll_the_ball.cpp (creation, presses, the frame step),
// roll_the_ball_outcome.cpp (the level's end), roll_the_ball_abilities.cpp (the abilities).

#include <cstdint>
#include <map>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/layers.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/event/event.hpp"
#include "game/ball/static_values.hpp"
#include "game/shared/value_types.hpp"
#include "game/timing/my_cont_time.hpp"

namespace engine {
class ParticleSystem;
class SpriteRenderer;
namespace ui {
class TweenColor;
}
namespace physics {
class Rigidbody2D;
}
}  // namespace engine

namespace game {

class RollTheBall : public engine::Component {
  public:
    enum class DieMethod : std::int32_t { ByMagnetTrap = 0, ByLaserTrap = 1, BlackHole = 2 };
    using GameEnd = engine::Event<std::int16_t>;
    using Abilities = engine::Event<int>;

    // --- level data (scene file fields) ---------------------------------------------------------
    engine::Ref<engine::GameObject> ThisFirstPos;     // frame of the hint positions
    engine::Ref<engine::GameObject> ActualBall;       // the goal ball
    engine::Ref<engine::GameObject> Goal;             // has a child "VictoryParticle"
    engine::Ref<engine::GameObject> ParticleHinting;  // shown while a hint plays
    engine::LayerMask BangLayers;                     // searched by the explosion and magnet breaking
    engine::Ref<engine::GameObject> Toturial;         // may be absent
    float RollSpeed = 4;                              // approach rate of the magnet, per second
    engine::Ref<engine::GameObject> UpRestrict, DownRestrict, RightRestrict, LeftRestrict;

    // --- the program's state ---------------------------------------------------------------------
    static engine::Ref<RollTheBall> _CI;
    static GameEnd GameJustEnded;          // 1..3: won with that many stars; 10: the ball died
    static Abilities BallAbilitiesChange;  // the new AbilitiesState
    static MyBool LockMovement;            // the magnet does not follow the finger
    static bool LockedByHinting;           // a hint drives the magnet
    static bool HintingNormalized;         // the hint step moves at constant speed
    static float RollSpeedFactor;
    static bool PassObstacles;
    static StaticValues::BallSpeedMode BSM;
    static int AbilitiesState;  // bits 0/1/2: Zero/Normal/Fast; bit 10: pass-wall

    // --- instance state --------------------------------------------------------------------------
    MyContTime::UpdateType UT = MyContTime::UpdateType::None;
    int LayerBallGoal = -1000, LayerStaticObst = -1000, LayerPushableObst = -1000, LayerHitPlayer = -1000;
    bool IsClicking = false;
    float Up = 0, Down = 0, Right = 0, Left = 0;
    engine::Ref<engine::physics::Rigidbody2D> GoalBallRB;
    bool PullUpTheGoal = false;
    bool GameEnded = false;
    bool Died = false;
    engine::Vec3 GoalScale{1, 1, 1};
    float GoalFactorScale = 1;
    engine::Vec2 ForeignForces{0, 0};
    float ForeignForceFactor = 1;
    bool ThereIsForce = false;
    engine::Ref<engine::GameObject> MovingParticleTrans;
    engine::Ref<engine::ParticleSystem> MovingParticle;
    engine::ColorRGBA DefautColor;
    engine::Ref<engine::ui::TweenColor> TC;
    engine::Ref<engine::ui::TweenColor> ActiveSpritePassWall;
    bool ASPWGotColors = false;
    bool Check4ASPW = false;
    engine::ColorRGBA ASPWCol1, ASPWCol2;
    bool ASPWState = false;
    engine::Ref<engine::GameObject> UpRestPart, DownRestPart, RightRestPart, LeftRestPart;
    bool UpRestPartB = false, DownRestPartB = false, RightRestPartB = false, LeftRestPartB = false;
    bool isBanging = false;
    int StarsGotHere = 1;

    // --- presses, pushes, queries ----------------------------------------------------------------
    // The magnet's widget was pressed (true) or released (false); ignored while a hint drives.
    void OnPress(bool isPressed);
    // A push on the ball from a level element, applied once at the next frame.
    void OtherForce(engine::Vec2 force, bool AllowWhenLocked);
    void ChangeForeignForceFactor(float Factor);
    void ChangeRollSpeedFactor(float Factor);
    engine::Vec3 CurrentPos() const;
    engine::Vec3 CurrentPosLocal() const;
    engine::Vec3 LocalToWorld(engine::Vec3 Local) const;
    void HideToturial();
    // The moving particle's start colour by speed-mode index (0, 1, 2; white otherwise).
    void ChangeMovingParticleColor(std::int16_t index);
    void ResetAll();

    // --- the level's end -------------------------------------------------------------------------
    void GoalReached();
    void BallDied(DieMethod DM);
    void AddStar();
    // Scales the goal ball to `scale` times its size over about `time` seconds (a routine).
    engine::Routine ChangeBallGoalScale(float scale, float time);

    // --- abilities -------------------------------------------------------------------------------
    void ChangeBallSpeed(StaticValues::BallSpeedMode BS);
    // Switches pass-wall: 1 now on; -1 now off or refused for want of uses; 0 refused inside a
    // wall, or a JustDisable call.
    int TogglePassObstacles(int counter, engine::ui::TweenColor* ASTC, bool JustDisable);
    static bool CanPassObstacles() { return PassObstacles; }
    void CheckForASPWGotColors();
    void Bang();
    static bool IsBanging();
    void BreakMagnets(bool CompletelyRemove, bool JustReduceForce);

    // --- lifecycle -------------------------------------------------------------------------------
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    // What a scene file's controller lacks, or "" (run when the file is read).
    static std::string MissingReferences(const RollTheBall& c);
    // The program's state back to its start; run by every new Engine and after every Engine
    // (registered with the type).
    static void ResetStatics();

  private:
    void Check01(float DeltaTime);
    void MoveMagnet();
    // Clamps P into the bounds and shows the indicators of the bounds that held it.
    void ClampToBounds(engine::Vec3& P);
    void TurnMovingParticle(engine::Vec2 v);
    void MoveBallBy(engine::Vec2 displacement);
    // Longer steps than this (world units in one frame) stop at the first solid thing in the way.
    static constexpr float kFreeStep = 0.3f;
    // `move` from `from`, cut short where a long one would carry the ball through a wall.
    engine::Vec2 StopAtWalls(engine::Vec2 from, engine::Vec2 move) const;
    void GrowGoal();
    engine::Routine bang();
    engine::physics::Rigidbody2D* BallBody() const;
};

}  // namespace game
