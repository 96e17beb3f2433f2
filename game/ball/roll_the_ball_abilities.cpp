// The ball's abilities: the speed modes, pass-wall with its warning on the button, the
// explosion, and releasing the ball from magnet boxes.

#include <glm/geometric.hpp>

#include <cmath>
#include <map>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/renderers.hpp"
#include "engine/ui/widgets.hpp"
#include "game/ball/ball_element_hooks.hpp"
#include "game/ball/obstacle_detector.hpp"
#include "game/ball/roll_the_ball.hpp"
#include "game/shared/my_math.hpp"
#include "game/shared/my_utilities.hpp"

namespace game {

using engine::GameObject;
using engine::Vec2;
using engine::physics::Collider2D;
using engine::physics::Rigidbody2D;
using Mode = StaticValues::BallSpeedMode;

namespace {

// Radius of the blast around the ball. The wave needs kBangWaveTime to travel that far, and
// IsBanging stays true for kBangDuration, which is longer, so the wave is over before the effect
// is hidden.
constexpr float kBangRange = 0.85f;
constexpr float kBangWaveTime = 0.23f;
constexpr float kBangDuration = 0.45f;
constexpr float kBreakMagnetsRange = 0.7f;
// Bit 10 is worth 1024, so Normal speed with pass-wall on reads 1026.
constexpr int kPassWallBit = 10;

// The first component of `g` that implements H.
template <class H>
H* FindHook(const GameObject& g) {
    // The cast finds any component that implements the interface H, so this file needs no
    // knowledge of the concrete classes behind the hooks.
    for (const auto& c : g.Components())
        if (auto* h = dynamic_cast<H*>(c.get())) return h;
    return nullptr;
}

// Every component of `g` and below it that implements H.
template <class H>
void FindHooksBelow(const GameObject& g, std::vector<H*>& out) {
    // Appends to `out` without emptying it; a caller that reuses the vector clears it first.
    for (const auto& c : g.Components())
        if (auto* h = dynamic_cast<H*>(c.get())) out.push_back(h);
    for (const auto& child : g.Children()) FindHooksBelow(*child, out);
}

void SetActiveIfFound(const GameObject* root, std::string_view name, bool active) {
    if (GameObject* g = MyUtilities::GetChildByName(root, name)) g->SetActive(active);
}

}  // namespace

// --- speed modes ---------------------------------------------------------------------------------

void RollTheBall::ChangeBallSpeed(StaticValues::BallSpeedMode BS) {
    // Zero and Fast act as switches: asking for the mode that is already on goes back to Normal.
    // An unknown value changes nothing and just announces the current state again.
    Mode next;
    switch (BS) {
        case Mode::Zero:
            next = BSM == Mode::Zero ? Mode::Normal : Mode::Zero;
            break;
        case Mode::Normal:
            next = Mode::Normal;
            break;
        case Mode::Fast:
            next = BSM == Mode::Fast ? Mode::Normal : Mode::Fast;
            break;
        default:
            BallAbilitiesChange(AbilitiesState);
            return;
    }
    BSM = next;
    const GameObject* ball = ActualBall.Get();
    SetActiveIfFound(ball, "ParticleX0", next == Mode::Zero);
    SetActiveIfFound(ball, "ParticleX2", next == Mode::Fast);
    // MoveMagnet multiplies the ball's step by this factor. At 2 the ball covers twelve times the
    // magnet's displacement instead of six, and at 0 the magnet moves without it.
    if (StaticValues::_CI)
        StaticValues::_CI->SpeedFactorBall = next == Mode::Zero ? 0.0f : next == Mode::Fast ? 2.0f : 1.0f;
    ChangeMovingParticleColor(static_cast<std::int16_t>(next));
    // Leaves exactly one of bits 0 to 2 set and does not touch the pass-wall bit: going from
    // Normal to Fast with pass-wall on turns 1026 into 1028.
    for (int bit = 0; bit <= 2; ++bit)
        AbilitiesState = MyMath::GetSetBitPos(
            AbilitiesState, bit,
            bit == static_cast<int>(next) ? MyMath::BitConv::SetTrue : MyMath::BitConv::SetFalse);
    BallAbilitiesChange(AbilitiesState);
}

// --- pass-wall -----------------------------------------------------------------------------------

int RollTheBall::TogglePassObstacles(int counter, engine::ui::TweenColor* ASTC, bool JustDisable) {
    const auto set_wall_collisions = [this](bool ignore) {
        // The layer numbers start at -1000 and are looked up in Awake, so a call made before that
        // must not reach the physics with them.
        if (!engine::Engine::HasCurrent() || LayerBallGoal < 0) return;
        engine::physics::Physics2D& physics = engine::physics::Install(engine::Engine::Current());
        for (const int wall : {LayerStaticObst, LayerPushableObst, LayerHitPlayer})
            if (wall >= 0) physics.IgnoreLayerCollision(LayerBallGoal, wall, ignore);
    };
    // The quiet way out for resets and shutdown. It restores the flag and the collisions even
    // inside a wall, and leaves the tween, the colour, AbilitiesState and the event alone.
    if (JustDisable) {
        PassObstacles = false;
        set_wall_collisions(false);
        return 0;
    }
    // The use count matters only for switching on, so the last use can still be ended with a
    // counter of 0. Switching off is refused inside a wall, because the collisions would come back
    // around the ball.
    if (counter <= 0 && !PassObstacles) return -1;
    if (PassObstacles && ObstacleDetector::IsOnObstacle()) return 0;

    ActiveSpritePassWall = ASTC;
    PassObstacles = !PassObstacles;
    set_wall_collisions(PassObstacles);
    // The tween is stopped before the plain colour is restored below, so that it is not still
    // running on the ball at that point.
    if (TC) TC->SetEnabled(PassObstacles);
    if (GameObject* ball = ActualBall.Get()) {
        if (PassObstacles) {
            // In front of the walls while it passes through them.
            engine::Transform& t = ball->GetTransform();
            engine::Vec3 p = t.Position();
            p.z -= 0.1f;
            t.SetPosition(p);
        } else if (auto* sprite = ball->GetComponent<engine::SpriteRenderer>()) {
            sprite->Color = DefautColor;
        }
    }
    // Both directions restart the count from zero, so nothing is carried over from an earlier use.
    ObstacleDetector::Detecting(PassObstacles);
    Check4ASPW = PassObstacles && ActiveSpritePassWall;
    // Toggling suits only a bit that agreed with PassObstacles before the call; code that changes
    // one of them must keep the other in step.
    AbilitiesState = MyMath::GetSetBitPos(AbilitiesState, kPassWallBit, MyMath::BitConv::ToggleIt);
    BallAbilitiesChange(AbilitiesState);
    return PassObstacles ? 1 : -1;
}

void RollTheBall::CheckForASPWGotColors() {
    if (!Check4ASPW) return;
    engine::ui::TweenColor* tween = ActiveSpritePassWall.Get();
    if (!tween) return;
    // The button's own colours are saved once, before red is first written over them, since they
    // are needed to restore it.
    if (!ASPWGotColors) {
        ASPWCol1 = tween->From;
        ASPWCol2 = tween->To;
        ASPWGotColors = true;
    }
    const bool inside = ObstacleDetector::IsOnObstacle();
    // ASPWState remembers whether red is showing, so the tween is written only when the ball
    // enters or leaves a wall.
    if (inside && !ASPWState) {
        // The button flashes red: switching off now would leave the ball inside a wall.
        ASPWState = true;
        tween->From = tween->To = engine::ColorRGBA{1, 0, 0, 1};
    } else if (!inside && ASPWState) {
        ASPWState = false;
        tween->From = ASPWCol1;
        tween->To = ASPWCol2;
    }
}

// --- the explosion -------------------------------------------------------------------------------

bool RollTheBall::IsBanging() {
    return _CI && _CI->isBanging;
}

void RollTheBall::Bang() {
    StartRoutine(bang());
}

engine::Routine RollTheBall::bang() {
    isBanging = true;
    Rigidbody2D* ball_body = BallBody();
    // The centre is fixed at the start; the blast does not follow the ball while the wave travels.
    const Vec2 O = ball_body ? ball_body->Position() : Vec2(GetTransform().Position());
    std::vector<Collider2D*> found;
    engine::physics::Install(engine::Engine::Current()).OverlapCircleAll(O, kBangRange, BangLayers, found);
    SetActiveIfFound(ActualBall.Get(), "ParticleBang", true);
    const double T0 = engine::Time::TimeSinceStart();

    // Nearest first; bodies at the same distance are told apart by a small random step.
    std::map<float, engine::Ref<Collider2D>> by_distance;
    for (Collider2D* collider : found) {
        // Colliders without a body are left out, so neither a push nor a hook reaches them.
        const Rigidbody2D* body = collider->AttachedRigidbody();
        if (!body) continue;
        // The distance is both the sorting key and, further down, the measure of delay and
        // strength. A map holds one entry per key, so equal distances need the random step or the
        // later collider would be lost.
        float key = glm::distance(O, body->Position());
        while (by_distance.count(key)) key += MyMath::Random(0.005f, 0.015f);
        by_distance.emplace(key, collider);
    }

    for (const auto& [key, ref] : by_distance) {
        // The delay grows with distance: a body at 0.425, half the range, is reached 0.115 s after
        // the start.
        const double arrival = T0 + MyMath::Lerp(0.0f, kBangWaveTime, key / kBangRange);
        while (engine::Time::TimeSinceStart() < arrival) co_await engine::NextFrame{};
        Collider2D* collider = ref.Get();
        if (!collider) continue;  // gone while the wave travelled
        GameObject& target = collider->Owner();
        // Magnet boxes and springs are looked for on this layer only, and are broken instead of
        // pushed. Whatever has no such hook falls through to the impulse, provided its body is not
        // kinematic.
        const bool hit_player_only = target.Layer() == LayerHitPlayer;
        if (MagnetBoxHooks* box = hit_player_only ? FindHook<MagnetBoxHooks>(target) : nullptr) {
            box->BreakNow();
        } else if (UvSpringHooks* spring = hit_player_only ? FindHook<UvSpringHooks>(target) : nullptr) {
            spring->BreakTheSpring();
        } else if (Rigidbody2D* body = collider->AttachedRigidbody();
                   body && body->BodyType != engine::physics::RigidbodyType2D::Kinematic) {
            // The direction uses the body's position now, while the strength uses its distance at
            // the start. A body exactly at the centre has no direction and gets no push.
            const Vec2 away = body->Position() - O;
            const float length = glm::length(away);
            const Vec2 d = length > 0 ? away / length : Vec2(0, 0);
            // Full strength is reached at a tenth of the range. At 0.085 t is 1 and the power 100,
            // at 0.4675 they are 0.5 and 62.5, and at the rim, 0.85, they are 0 and 25.
            const float t = MyMath::Lerp(0.0f, 1.0f, (kBangRange - key) / (kBangRange - kBangRange / 10));
            const float power = MyMath::Lerp(25.0f, 100.0f, t);
            // The root of the drag gives strongly damped bodies a larger impulse: a drag of 4
            // doubles it, and a drag of 0 leaves the body unmoved.
            body->AddImpulse(d * power * std::sqrt(body->LinearDrag));
        }
    }
    while (engine::Time::TimeSinceStart() < T0 + kBangDuration) co_await engine::NextFrame{};
    SetActiveIfFound(ActualBall.Get(), "ParticleBang", false);
    isBanging = false;
}

// --- magnet breaking -----------------------------------------------------------------------------

void RollTheBall::BreakMagnets(bool CompletelyRemove, bool JustReduceForce) {
    const Rigidbody2D* ball_body = BallBody();
    if (!ball_body || !engine::Engine::HasCurrent()) return;
    std::vector<Collider2D*> found;
    engine::physics::Install(engine::Engine::Current())
        .OverlapCircleAll(ball_body->Position(), kBreakMagnetsRange, BangLayers, found);
    std::vector<MagnetBoxHooks*> boxes;
    for (Collider2D* collider : found) {
        const GameObject& g = collider->Owner();
        // Only objects tagged MovableWood with "Magnet" in their name, in that exact case, are
        // considered, so renaming one in a scene takes it out of reach.
        if (!g.CompareTag("MovableWood") || g.Name().find("Magnet") == std::string::npos) continue;
        boxes.clear();
        FindHooksBelow(g, boxes);
        for (MagnetBoxHooks* box : boxes) {
            if (!box->IsInUse()) continue;
            // The two flags are independent and neither replaces the break: BreakNow runs on every
            // box in use, after the change of force and before the box is told to stop attracting.
            if (JustReduceForce) box->ChangeBreakForce(750);
            box->BreakNow();
            if (CompletelyRemove) box->DontMagnetAnyMore();
        }
    }
}

}  // namespace game
