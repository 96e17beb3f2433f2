/*
 * Turns presses, hints and pushes into the motion of the magnet and the goal ball. Awake caches
 * the ball's parts and registers the instance in _CI, OnEnable selects Normal speed, and Start
 * reads the bounds. Each Update either grows the goal or moves the held magnet, then spends
 * whatever push OtherForce has gathered and MoveMagnet has not used. Ball steps pass through
 * StopAtWalls before they reach the body. State shared with the abilities and hints is static, so
 * ResetAll and ResetStatics have to put it back.
 */
#include "game/ball/roll_the_ball.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/platform/log.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/render/renderers.hpp"
#include "engine/ui/widgets.hpp"
#include "game/ball/board_edges.hpp"
#include "game/ball/hint_signals.hpp"
#include "game/ball/level_properties.hpp"
#include "game/ball/register_types.hpp"
#include "game/ball/static_values.hpp"

namespace game {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::physics::Rigidbody2D;

namespace {

// The strings are the names by which scene files and action lists reach these members, so a
// renamed string no longer matches existing data. The check at the end returns the first problem
// as text, and an empty string means the component is accepted.
void DeclareRollTheBall(engine::TypeBuilder<RollTheBall>& t) {
    t.Field("ThisFirstPos", &RollTheBall::ThisFirstPos);
    t.Field("ActualBall", &RollTheBall::ActualBall);
    t.Field("Goal", &RollTheBall::Goal);
    t.Field("ParticleHinting", &RollTheBall::ParticleHinting);
    t.Field("BangLayers", &RollTheBall::BangLayers);
    t.Field("Toturial", &RollTheBall::Toturial);
    t.Field("RollSpeed", &RollTheBall::RollSpeed);
    t.Field("UpRestrict", &RollTheBall::UpRestrict);
    t.Field("DownRestrict", &RollTheBall::DownRestrict);
    t.Field("RightRestrict", &RollTheBall::RightRestrict);
    t.Field("LeftRestrict", &RollTheBall::LeftRestrict);
    t.Operation("OnPress", &RollTheBall::OnPress);
    t.Operation("GoalReached", &RollTheBall::GoalReached);
    t.Operation("BallDied", &RollTheBall::BallDied);
    t.Operation("AddStar", &RollTheBall::AddStar);
    t.Operation("HideToturial", &RollTheBall::HideToturial);
    t.Operation("Bang", &RollTheBall::Bang);
    t.Operation("BreakMagnets", &RollTheBall::BreakMagnets);
    t.Operation("ChangeBallSpeed", &RollTheBall::ChangeBallSpeed);
    t.Operation("ChangeForeignForceFactor", &RollTheBall::ChangeForeignForceFactor);
    t.Operation("ChangeRollSpeedFactor", &RollTheBall::ChangeRollSpeedFactor);
    t.Operation("ResetAll", &RollTheBall::ResetAll);
    t.Check([](const RollTheBall& c) {
        if (std::string missing = RollTheBall::MissingReferences(c); !missing.empty()) return missing;
        // The board's walls are those of the magnet's level object.
        const GameObject* level = &c.Owner();
        while (level->Parent()) level = level->Parent();
        return BorderOnPassWallLayer(*level);
    });
}

}  // namespace

// Static members outlive any one level, so the resets of RollTheBall and HintSignals are
// registered together with the type. A new static member needs its line in ResetStatics too.
void RegisterRollTheBallTypes() {
    engine::Engine::AddStaticsReset(&RollTheBall::ResetStatics);
    engine::Engine::AddStaticsReset(&HintSignals::ResetStatics);
    LODESTONE_REGISTER_ENUM(RollTheBall::DieMethod, {"ByMagnetTrap", RollTheBall::DieMethod::ByMagnetTrap},
                            {"ByLaserTrap", RollTheBall::DieMethod::ByLaserTrap},
                            {"BlackHole", RollTheBall::DieMethod::BlackHole});
    engine::RegisterComponent<RollTheBall>("RollTheBall", &DeclareRollTheBall);
}

engine::Ref<RollTheBall> RollTheBall::_CI;
RollTheBall::GameEnd RollTheBall::GameJustEnded;
RollTheBall::Abilities RollTheBall::BallAbilitiesChange;
MyBool RollTheBall::LockMovement;
bool RollTheBall::LockedByHinting = false;
bool RollTheBall::HintingNormalized = false;
float RollTheBall::RollSpeedFactor = 1;
bool RollTheBall::PassObstacles = false;
StaticValues::BallSpeedMode RollTheBall::BSM = StaticValues::BallSpeedMode::Zero;
int RollTheBall::AbilitiesState = 0;

void RollTheBall::ResetStatics() {
    _CI = nullptr;
    GameJustEnded = {};
    BallAbilitiesChange = {};
    LockMovement.ResetToFalse();
    LockedByHinting = false;
    HintingNormalized = false;
    RollSpeedFactor = 1;
    PassObstacles = false;
    BSM = StaticValues::BallSpeedMode::Zero;
    AbilitiesState = 0;
}

// Returns at the first gap found. The ball is tested for null before anything is looked up on it,
// and the later messages rely on that order to use its name.
std::string RollTheBall::MissingReferences(const RollTheBall& c) {
    const GameObject* ball = c.ActualBall.Get();
    if (!ball) return "ActualBall (the goal ball) is not set";
    if (!ball->GetComponent<Rigidbody2D>()) return "ActualBall \"" + ball->Name() + "\" has no Rigidbody2D";
    if (!ball->GetComponent<engine::SpriteRenderer>())
        return "ActualBall \"" + ball->Name() + "\" has no SpriteRenderer";
    const GameObject* particle = ball->FindChild("MovingParticle");
    if (!particle || !particle->GetComponent<engine::ParticleSystem>())
        return "ActualBall \"" + ball->Name() + "\" has no child \"MovingParticle\" with a ParticleSystem";
    if (!c.Goal) return "Goal is not set";
    const std::pair<const char*, const GameObject*> bounds[] = {{"UpRestrict", c.UpRestrict.Get()},
                                                                {"DownRestrict", c.DownRestrict.Get()},
                                                                {"RightRestrict", c.RightRestrict.Get()},
                                                                {"LeftRestrict", c.LeftRestrict.Get()}};
    for (const auto& [field, marker] : bounds) {
        if (!marker) return std::string(field) + " (a bound marker) is not set";
        // Awake takes child 0 of each marker as the indicator that ClampToBounds shows, hence the
        // demand for at least one child.
        if (marker->ChildCount() == 0)
            return std::string(field) + " \"" + marker->Name() + "\" has no child to show as its indicator";
    }
    return {};
}

// --- presses, pushes, queries --------------------------------------------------------------------

void RollTheBall::OnPress(bool isPressed) {
    // While a hint drives the magnet, presses and releases are both dropped, so IsClicking keeps
    // the value it had.
    if (!LockedByHinting) IsClicking = isPressed;
}

// Pushes add up until the next frame spends them. A force of 0.5 with factor 1 is stored as 0.1,
// and the sixfold step in Update turns that into 0.6 units of ball movement. A dead ball takes no
// push, and a locked one only takes those that ask for it with AllowWhenLocked.
void RollTheBall::OtherForce(Vec2 force, bool AllowWhenLocked) {
    if (Died || glm::dot(force, force) == 0.0f) return;
    if (LockMovement.Value() && !AllowWhenLocked) return;
    ThereIsForce = true;
    ForeignForces += ForeignForceFactor * force / 5.0f;
}

// Factors multiply, so a caller undoes its change by passing the inverse: 2 and later 0.5 lead
// back to 1. A factor of 0 cannot be undone this way and lasts until ResetAll.
void RollTheBall::ChangeForeignForceFactor(float Factor) {
    ForeignForceFactor *= Factor;
}

void RollTheBall::ChangeRollSpeedFactor(float Factor) {
    RollSpeedFactor *= Factor;
}

Vec3 RollTheBall::CurrentPos() const {
    return GetTransform().Position();
}

Vec3 RollTheBall::CurrentPosLocal() const {
    return GetTransform().LocalPosition();
}

// Without a ThisFirstPos frame the position is taken to be in world space already and is returned
// unchanged.
Vec3 RollTheBall::LocalToWorld(Vec3 Local) const {
    return ThisFirstPos ? ThisFirstPos->GetTransform().TransformPoint(Local) : Local;
}

void RollTheBall::HideToturial() {
    if (Toturial) Toturial->SetActive(false);
}

void RollTheBall::ChangeMovingParticleColor(std::int16_t index) {
    if (!MovingParticle) return;
    engine::ColorRGBA c{1, 1, 1, 1};
    switch (index) {
        case 0:
            c = engine::ColorRGBA{0x00 / 255.0f, 0x96 / 255.0f, 0xC3 / 255.0f, 1};
            break;  // #0096C3
        case 1:
            c = engine::ColorRGBA{0x84 / 255.0f, 0x84 / 255.0f, 0x84 / 255.0f, 1};
            break;  // #848484
        case 2:
            c = engine::ColorRGBA{0x8C / 255.0f, 0x3A / 255.0f, 0x05 / 255.0f, 1};
            break;  // #8C3A05
        default:
            break;
    }
    MovingParticle->StartColor = c;
}

// Puts input, locks, pushes and factors back to their starting values. It raises no event and
// leaves BSM alone; OnEnable sets the speed mode and announces the state.
void RollTheBall::ResetAll() {
    HintingNormalized = false;
    LockedByHinting = false;
    isBanging = false;
    IsClicking = false;
    LockMovement.ResetToFalse();
    PullUpTheGoal = false;
    GameEnded = false;
    ThereIsForce = false;
    ForeignForces = {0, 0};
    ForeignForceFactor = 1;
    RollSpeedFactor = 1;
    if (PassObstacles) TogglePassObstacles(0, nullptr, true);
    // Bit 1 alone means Normal speed. The JustDisable call above does not touch AbilitiesState, so
    // this assignment is what clears the pass-wall bit: 1026 becomes 2.
    AbilitiesState = 2;
}

// --- lifecycle -----------------------------------------------------------------------------------

void RollTheBall::Awake() {
    _CI = this;
    ResetAll();
    // The hint frame is moved to the magnet's starting place, so LocalToWorld measures hint
    // positions from there.
    if (ThisFirstPos) ThisFirstPos->GetTransform().SetPosition(GetTransform().Position());
    if (GameObject* ball = ActualBall.Get()) {
        GoalBallRB = ball->GetComponent<Rigidbody2D>();
        // Kept so that TogglePassObstacles can give the ball its own colour back when pass-wall
        // ends.
        if (const auto* sprite = ball->GetComponent<engine::SpriteRenderer>()) DefautColor = sprite->Color;
        TC = ball->GetComponent<engine::ui::TweenColor>();
        MovingParticleTrans = ball->FindChild("MovingParticle");
        MovingParticle =
            MovingParticleTrans ? MovingParticleTrans->GetComponent<engine::ParticleSystem>() : nullptr;
    }
    LayerBallGoal = engine::Layers::NameToLayer("BallGoal");
    LayerStaticObst = engine::Layers::NameToLayer("StaticObst");
    LayerPushableObst = engine::Layers::NameToLayer("PushableObst");
    LayerHitPlayer = engine::Layers::NameToLayer("HitPlayerOnly");
    ASPWGotColors = false;
    const auto first_child = [](const engine::Ref<GameObject>& marker) -> GameObject* {
        return marker && marker->ChildCount() > 0 ? marker->Child(0) : nullptr;
    };
    UpRestPart = first_child(UpRestrict);
    DownRestPart = first_child(DownRestrict);
    RightRestPart = first_child(RightRestrict);
    LeftRestPart = first_child(LeftRestrict);
    // ClampToBounds acts only when a flag changes, so these values must match the scene: the
    // indicators are expected to start hidden.
    UpRestPartB = DownRestPartB = RightRestPartB = LeftRestPartB = false;
}

void RollTheBall::OnEnable() {
    BSM = StaticValues::BallSpeedMode::Normal;
    // Asking for Normal never toggles, so this call always ends in Normal. It also sets the
    // particles, the ball's speed factor and the ability bits, and raises BallAbilitiesChange. The
    // particle colour depends on MovingParticle having been cached by Awake.
    ChangeBallSpeed(StaticValues::BallSpeedMode::Normal);
    MyContTime::Subscribe(engine::Bind<&RollTheBall::Check01>(this), MyContTime::UpdateTime::Scaled01, UT);
}

void RollTheBall::Start() {
    if (LevelProperties::_CI) StarsGotHere = LevelProperties::_CI->StartingStars;
    // Scaling of the goal needs its original size, so it is read before anything has grown it.
    if (Goal) GoalScale = Goal->GetTransform().LocalScale();
    // The bounds are fixed here as world coordinates; moving a marker later does not move the
    // bound.
    if (UpRestrict) Up = UpRestrict->GetTransform().Position().y;
    if (DownRestrict) Down = DownRestrict->GetTransform().Position().y;
    if (RightRestrict) Right = RightRestrict->GetTransform().Position().x;
    if (LeftRestrict) Left = LeftRestrict->GetTransform().Position().x;
    if (!StaticValues::_CI)
        engine::LogError("RollTheBall on {}: the level has no StaticValues; the ball moves at normal speed",
                         Owner().Path());
}

void RollTheBall::OnDisable() {
    // The binding and UT must be the same as in OnEnable for the subscription to be found again.
    MyContTime::UnSubscribe(engine::Bind<&RollTheBall::Check01>(this), UT);
    // The ignored layer pairs are held by the physics, not by this component, so they have to be
    // restored before the component stops working.
    if (PassObstacles) TogglePassObstacles(0, nullptr, true);
}

void RollTheBall::OnDestroy() {
    // A newer instance may have taken over _CI in its own Awake, and must not be cleared by the
    // old one going away.
    if (_CI.Get() == this) _CI = nullptr;
}

void RollTheBall::Check01(float /*DeltaTime*/) {
    CheckForASPWGotColors();
}

// --- the frame step ------------------------------------------------------------------------------

void RollTheBall::Update() {
    // Once the goal is being pulled up, neither the magnet nor any push moves the ball.
    if (PullUpTheGoal) {
        GrowGoal();
        return;
    }
    // MoveMagnet comes first because it can take the pending push into its own step. It clears
    // ThereIsForce when it does, which keeps the block below from applying the same push twice.
    if (IsClicking && !LockMovement.Value()) MoveMagnet();
    if (ThereIsForce) {
        // Pushes the magnet did not carry (it is not held, or the ball is in slow motion).
        TurnMovingParticle(ForeignForces);
        if (Rigidbody2D* body = BallBody())
            body->MovePosition(body->Position() + StopAtWalls(body->Position(), 6.0f * ForeignForces));
        ThereIsForce = false;
        ForeignForces = {0, 0};
    }
}

void RollTheBall::MoveMagnet() {
    const float dt = engine::Time::DeltaTime();
    // With a frame of 0.02 s, RollSpeed 4 and factor 1, reach is 0.08.
    const float reach = dt * RollSpeed * RollSpeedFactor;
    const Vec3 M = GetTransform().Position();
    Vec3 P;
    if (!LockedByHinting) {
        // For a touch 2 units away and a reach of 0.08, f is 0.08 and the magnet moves 0.16 units.
        // At 0.05 units away f drops to 0.05 and the step to 0.0025, so the magnet settles softly.
        const Vec3 touch = engine::ui::UICamera::LastHitPoint();
        const float f = std::min(glm::distance(M, touch), reach);
        // Not normalised: the magnet covers the fraction f of the way left, slowing as it closes in.
        P = M + f * (touch - M);
    } else {
        // The cap of 1 keeps a long frame from carrying the magnet beyond the hint's target in the
        // proportional branch.
        const float f = std::min(1.0f, reach);
        const Vec3 to_target = HintSignals::NextPos - M;
        if (!HintingNormalized) {
            P = M + f * to_target;
        } else {
            const float length = glm::length(to_target);
            // Constant pace: with f at 0.08 the step is 0.016 units however far the target is. The
            // length test avoids dividing by zero when the magnet is already there.
            P = length > 0 ? M + 0.2f * f * (to_target / length) : M;
        }
    }
    ClampToBounds(P);

    // Measured after clamping, so a magnet held at a bound does not go on driving the ball in that
    // direction.
    Vec3 D = P - M;
    const float speed_factor = StaticValues::_CI ? StaticValues::_CI->SpeedFactorBall : 1.0f;
    // In slow motion the speed factor is 0 and would cancel the push along with the drag, so the
    // push is left for Update, which applies it without that factor.
    if ((ThereIsForce || glm::dot(ForeignForces, ForeignForces) > 1e-5f) && std::abs(speed_factor) > 0.001f) {
        D += Vec3(ForeignForces, 0);
        ThereIsForce = false;
        ForeignForces = {0, 0};
    }
    // Steps too small to matter are skipped, which also leaves the trail pointing in its last
    // direction while the magnet rests.
    if (glm::length(D) > 1e-5f) {
        if (Rigidbody2D* body = BallBody())
            body->MovePosition(body->Position() +
                               StopAtWalls(body->Position(), 6.0f * speed_factor * Vec2(D.x, D.y)));
        TurnMovingParticle(Vec2(D.x, D.y));
    }
    // P does not contain the push, so pushes shift the ball but never the magnet.
    GetTransform().SetPosition(P);
}

void RollTheBall::ClampToBounds(Vec3& P) {
    // Calls SetActive only when the bound starts or stops holding the magnet, not on every frame.
    const auto hold = [](bool held, bool& flag, const engine::Ref<GameObject>& indicator) {
        if (held == flag) return;
        flag = held;
        if (indicator) indicator->SetActive(held);
    };
    const bool up = P.y > Up;
    if (up) P.y = Up;
    const bool down = P.y < Down;
    if (down) P.y = Down;
    const bool right = P.x > Right;
    if (right) P.x = Right;
    const bool left = P.x < Left;
    if (left) P.x = Left;
    hold(up, UpRestPartB, UpRestPart);
    hold(down, DownRestPartB, DownRestPart);
    hold(right, RightRestPartB, RightRestPart);
    hold(left, LeftRestPartB, LeftRestPart);
}

void RollTheBall::TurnMovingParticle(Vec2 v) {
    if (!MovingParticleTrans) return;
    // The holder's x axis points against the motion, so the trail streams behind the ball.
    const float angle = (v.x == 0 && v.y == 0) ? 0.0f : std::atan2(v.y, -v.x);
    MovingParticleTrans->GetTransform().SetRotation(glm::angleAxis(angle, Vec3(0, 0, -1)));
}

Vec2 RollTheBall::StopAtWalls(Vec2 from, Vec2 move) const {
    // The ball is put where the magnet sends it, and the physics pushes it back out of what it
    // lands in. A short step never carries its centre past the middle of a wall; a long one (a
    // quick long drag, a weld giving way) would drop it on the far side, off the board even.
    // Such a step ends where its centre line meets the first solid thing the ball collides with.
    const float length = glm::length(move);
    if (length <= kFreeStep || !ActualBall) return move;
    const GameObject& ball = *ActualBall;
    auto& physics = engine::physics::Install(engine::Engine::Current());
    std::uint32_t solid = 0;
    // The mask is built from the current collision settings, so while pass-wall ignores the wall
    // layers a long step goes through them as a short one does.
    for (int layer = 0; layer < 32; ++layer)
        if (!physics.GetIgnoreLayerCollision(ball.Layer(), layer)) solid |= 1u << layer;
    const auto hit = physics.Raycast(from, move / length, length, engine::LayerMask(solid), false);
    if (!hit) return move;
    float radius = 0;
    if (const auto* circle = ball.GetComponent<engine::physics::CircleCollider2D>()) {
        const Vec3 scale = ball.GetTransform().LossyScale();
        radius = circle->Radius * std::max(std::abs(scale.x), std::abs(scale.y));
    }
    // Stops the ball's edge, not its centre, at the hit. A move of 1.0 with a hit at 0.6 and a
    // radius of 0.25 is scaled to 0.35; a hit nearer than the radius gives 0 and the ball stays
    // put.
    return move * (std::max(0.0f, hit.Distance - radius) / length);
}

Rigidbody2D* RollTheBall::BallBody() const {
    return GoalBallRB.Get();
}

}  // namespace game
