/*
 * Decides what happens when the goal ball meets a laser, a deadly surface or a star. An active
 * laser casts a ray each frame, stretches its beam to the hit and kills the ball if that is what
 * it struck; the other two react to contacts. All three recognise the ball through IsGoalBall and
 * report to the controller in RollTheBall::_CI, if there is one. The laser's Awake must run before
 * its Update, since it finds the beam and builds the ball's layer mask.
 */
#include "game/elements/traps.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/ui/widgets.hpp"
#include "game/elements/register_types.hpp"
#include "game/shared/my_utilities.hpp"

namespace game {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

void DeclareLaserTrap(engine::TypeBuilder<LaserTrap>& t) {
    t.Field("Targets", &LaserTrap::Targets);
    t.Field("FireGO", &LaserTrap::FireGO);
    t.Field("Active", &LaserTrap::Active);
    t.Operation("DeactiveTrap", &LaserTrap::DeactiveTrap);
    t.Check([](const LaserTrap& c) { return LaserTrap::MissingReferences(c); });
}

void DeclareDeadTrap(engine::TypeBuilder<DeadTrap>& t) {
    t.Field("BallGoalLayer", &DeadTrap::BallGoalLayer);
    t.Field("DM", &DeadTrap::DM);
}

void DeclareStarPickUp(engine::TypeBuilder<StarPickUp>& t) {
    t.Field("PartDest", &StarPickUp::PartDest);
    t.Field("LayerBallGoal", &StarPickUp::LayerBallGoal);
    // DestroyIt is a coroutine, so it has to be handed to StartRoutine. Removed this way, the star
    // is not added to StarsGotHere.
    t.Operation(
        "DestroyIt", +[](StarPickUp& s) { s.StartRoutine(s.DestroyIt()); });
}

// The level's ball controller, told that the ball died this way (it ignores later news).
void KillBall(RollTheBall::DieMethod how) {
    if (RollTheBall* ball = RollTheBall::_CI.Get()) ball->BallDied(how);
}

}  // namespace

void RegisterTrapsTypes() {
    engine::RegisterComponent<LaserTrap>("LaserTrap", &DeclareLaserTrap);
    engine::RegisterComponent<DeadTrap>("DeadTrap", &DeclareDeadTrap);
    engine::RegisterComponent<StarPickUp>("StarPickUp", &DeclareStarPickUp);
}

// Tag and layer must both match: a tagged ball on a layer outside the mask is ignored.
bool IsGoalBall(const GameObject& object, engine::LayerMask mask) {
    return object.CompareTag("BallGoal") && MyUtilities::CheckLayerMask(object.Layer(), mask);
}

// ---- LaserTrap ------------------------------------------------------------------------------

std::string LaserTrap::MissingReferences(const LaserTrap& c) {
    const GameObject* fire = c.FireGO.Get();
    if (!fire) return "FireGO (the fire point) is not set";
    if (!fire->GetComponent<engine::LineRenderer>())
        return "FireGO \"" + fire->Name() + "\" has no LineRenderer for the beam";
    return "";
}

void LaserTrap::Awake() {
    const int layer = engine::Layers::NameToLayer("BallGoal");
    // A negative layer number must not be used as a shift, so it gives the empty mask 0. Layer 9,
    // say, gives 1 << 9 = 512.
    layerBallGoal = layer >= 0 ? static_cast<int>(1u << layer) : 0;
    if (GameObject* fire = FireGO.Get()) LR = fire->GetComponent<engine::LineRenderer>();
    if (engine::LineRenderer* beam = LR.Get()) {
        // Update writes world positions into points 0 and 1, so the beam needs world space and at
        // least two points.
        beam->UseWorldSpace = true;
        if (beam->PositionCount() < 2) beam->SetPositionCount(2);
    }
}

void LaserTrap::Update() {
    if (!Active) return;
    GameObject* fire = FireGO.Get();
    engine::LineRenderer* beam = LR.Get();
    if (!fire || !beam) return;

    const Vec3 from = fire->GetTransform().Position();
    // The beam leaves against the fire point's right axis: unrotated, it runs towards negative x.
    const Vec3 along = -fire->GetTransform().Right();
    beam->SetPosition(0, from);

    auto& physics = engine::physics::Install(engine::Engine::Current());
    // Kept in RC because the overlay draws this same hit instead of casting again. Whatever the
    // ray hits ends the beam, but only the goal ball dies of it.
    RC = physics.Raycast(Vec2(from), Vec2(along), BeamLength, Targets);
    if (const engine::physics::Collider2D* hit = RC.Collider.Get()) {
        // The hit point is 2D; the fire point's z keeps the beam at its own depth.
        beam->SetPosition(1, Vec3(RC.Point.x, RC.Point.y, from.z));
        if (IsGoalBall(hit->Owner(), engine::LayerMask(static_cast<std::uint32_t>(layerBallGoal))))
            KillBall(RollTheBall::DieMethod::ByLaserTrap);
    } else {
        const Vec3 end = from + along * BeamLength;
        beam->SetPosition(1, Vec3(end.x, end.y, from.z));
    }
}

void LaserTrap::AddOverlayShapes(std::vector<engine::DebugLine>& out) const {
    constexpr engine::ColorRGBA kRay{1.0f, 0.3f, 0.3f, 0.95f};
    const GameObject* fire = FireGO.Get();
    if (!Active || !fire || !fire->ActiveInHierarchy()) return;
    const Vec3 from = fire->GetTransform().Position();
    if (RC.Collider.Get()) {
        out.push_back({from, Vec3(RC.Point, from.z), kRay});
        constexpr float kCross = 0.15f;
        out.push_back(
            {Vec3(RC.Point + Vec2(-kCross, -kCross), 0), Vec3(RC.Point + Vec2(kCross, kCross), 0), kRay});
        out.push_back(
            {Vec3(RC.Point + Vec2(-kCross, kCross), 0), Vec3(RC.Point + Vec2(kCross, -kCross), 0), kRay});
    } else {
        out.push_back({from, from - fire->GetTransform().Right() * BeamLength, kRay});
    }
}

void LaserTrap::DeactiveTrap() {
    if (auto* sweep = Owner().GetComponent<engine::ui::TweenRotation>()) sweep->SetEnabled(false);
    if (GameObject* fire = FireGO.Get()) fire->SetActive(false);
    // Update tests this flag and not the fire point's active state, so hiding the fire alone would
    // not stop the ray.
    Active = false;
}

// ---- DeadTrap -------------------------------------------------------------------------------

void DeadTrap::OnCollisionEnter2D(const engine::physics::Collision2D& collision) {
    if (const engine::physics::Collider2D* other = collision.Other.Get()) Touched(other->Owner());
}

void DeadTrap::OnTriggerEnter2D(engine::physics::Collider2D& other) {
    Touched(other.Owner());
}

// Solid and trigger contacts both end up here; DM only tells the controller how the ball died.
void DeadTrap::Touched(const GameObject& other) const {
    if (IsGoalBall(other, BallGoalLayer)) KillBall(DM);
}

// ---- StarPickUp -----------------------------------------------------------------------------

void StarPickUp::OnTriggerEnter2D(engine::physics::Collider2D& other) {
    if (Added || !IsGoalBall(other.Owner(), LayerBallGoal)) return;
    // Set before the shrinking starts: the star stays in the world meanwhile, and a ball entering
    // it again must not count twice.
    Added = true;
    if (RollTheBall* ball = RollTheBall::_CI.Get()) ball->StarsGotHere += 1;
    StartRoutine(DestroyIt());
}

engine::Routine StarPickUp::DestroyIt() {
    if (GameObject* effect = PartDest.Get()) effect->SetActive(true);
    engine::Transform& t = Owner().GetTransform();
    // Each step scales this first size, so the shrinking is linear: factor loses 4 a second and
    // reaches 0.1 after about 0.225 s.
    const Vec3 scale0 = t.LocalScale();
    float factor = 1;
    do {
        factor -= 4 * engine::Time::DeltaTime();
        t.SetLocalScale(scale0 * factor);
        co_await engine::NextFrame{};
    } while (factor > 0.1f);
    // The star is switched off here, not destroyed.
    Owner().SetActive(false);
}

}  // namespace game
