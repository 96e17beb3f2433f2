/*
 * Welds the goal ball to boxes, pulls it toward a point, and switches magnetic traps off. A
 * MagnetBox grabs from its trigger callbacks through AddComp, while a repeating routine notices
 * that the joint is gone and gives the magnet its speed back; the static RollSpeedChanged counts
 * the slowing boxes so that they share one slowdown. BigMagnet works afresh each frame from the
 * distance between ball and centre, and sends its push to the ball's controller. MagnetTrap acts
 * only when Deactivetrap is called.
 */
#include "game/elements/magnets.hpp"

#include <glm/geometric.hpp>

#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/reflect/type_registry.hpp"
#include "game/ball/roll_the_ball.hpp"
#include "game/ball/static_values.hpp"
#include "game/elements/register_types.hpp"

namespace game {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::physics::Collider2D;
using engine::physics::FixedJoint2D;
using engine::physics::Rigidbody2D;

namespace {

// Tested against the State mask that BallAbilitiesChange hands out: 1024 and 1025 both have this
// bit set, 1023 does not.
constexpr int kPassWallBit = 1 << 10;

void DeclareMagnetBox(engine::TypeBuilder<MagnetBox>& t) {
    t.Field("BreakForce", &MagnetBox::BreakForce);
    t.Field("IntervalCd", &MagnetBox::IntervalCd);
    t.Field("CanExecute", &MagnetBox::CanExecute);
    t.Operation("BreakNow", &MagnetBox::BreakNow);
    t.Operation("DontMagnetAnyMore", &MagnetBox::DontMagnetAnyMore);
    t.Operation("ChangeBreakForce", &MagnetBox::ChangeBreakForce);
    t.Operation("CheckRollSpeed", &MagnetBox::CheckRollSpeed);
    t.Check([](const MagnetBox& c) { return MagnetBox::MissingReferences(c); });
}

// Dir, PSEM, PSShape, PartPullerGO and PlayerTrans are not declared, because Awake and Update fill
// them in.
void DeclareBigMagnet(engine::TypeBuilder<BigMagnet>& t) {
    t.Field("ItsBlackHole", &BigMagnet::ItsBlackHole);
    t.Field("PullerType", &BigMagnet::PullerType);
    t.Field("MaxDistance", &BigMagnet::MaxDistance);
    t.Field("SpeedAtMin", &BigMagnet::SpeedAtMin);
    t.Field("SpeedAtMax", &BigMagnet::SpeedAtMax);
    t.Field("ParticlePuller", &BigMagnet::ParticlePuller);
    t.Field("ParticleRadius", &BigMagnet::ParticleRadius);
    t.Field("PullerPosition", &BigMagnet::PullerPosition);
    t.Check([](const BigMagnet& c) { return BigMagnet::MissingReferences(c); });
}

void DeclareMagnetTrap(engine::TypeBuilder<MagnetTrap>& t) {
    t.Operation("Deactivetrap", &MagnetTrap::Deactivetrap);
}

bool IsBall(const Collider2D& other) {
    return other.Owner().CompareTag("BallGoal");
}

// The grip's own box: a shape of the body the grip belongs to, which the grip never meets as a
// stranger (and which must not use up its stay checks).
bool IsOwnBox(const GameObject& grip, const Collider2D& other) {
    // Starts at the parent, so a collider on the grip's own object does not count as its box; the
    // walk covers every ancestor up to the root.
    for (const GameObject* o = grip.Parent(); o; o = o->Parent())
        if (o == &other.Owner()) return true;
    return false;
}

}  // namespace

void RegisterMagnetsTypes() {
    engine::RegisterComponent<MagnetBox>("MagnetBox", &DeclareMagnetBox);
    engine::RegisterComponent<BigMagnet>("BigMagnet", &DeclareBigMagnet);
    engine::RegisterComponent<MagnetTrap>("MagnetTrap", &DeclareMagnetTrap);
}

// ---- MagnetBox ------------------------------------------------------------------------------

MyBool MagnetBox::RollSpeedChanged;

// The parent matters because AddComp puts the joint there, and the joint needs a rigid body to
// hold on that side. An empty string means nothing is missing.
std::string MagnetBox::MissingReferences(const MagnetBox& c) {
    const GameObject* body = c.Owner().Parent();
    if (!body) return "the magnet box has no parent: it sits on a trigger below the box's body";
    if (!body->GetComponent<Rigidbody2D>())
        return "the box's body \"" + body->Name() + "\" (the magnet box's parent) has no Rigidbody2D";
    return "";
}

void MagnetBox::Awake() {
    RollSpeedChanged.ResetToFalse();
    RollSpeedChangedByMe = false;
    CanExecute = true;
}

void MagnetBox::OnEnable() {
    release_checks_ = StartRoutine(ReleaseChecks());
    // subscribed_ pairs one Add with one Remove, so an ability change reaches the box once however
    // often it is switched on and off.
    if (!subscribed_) RollTheBall::BallAbilitiesChange.Add(engine::Bind(this, &MagnetBox::OnAbilitiesChange));
    subscribed_ = true;
}

void MagnetBox::OnDisable() {
    // A box switched off on a live object would otherwise keep checking, and run two loops once
    // it is switched on again.
    StopRoutine(release_checks_);
    if (subscribed_)
        RollTheBall::BallAbilitiesChange.Remove(engine::Bind(this, &MagnetBox::OnAbilitiesChange));
    subscribed_ = false;
}

// Polling treats every way a hold can end alike, be it BreakNow or a joint broken by force. The
// speed therefore comes back up to about 0.075 s after the release. The loop has no end of its
// own; OnDisable stops it.
engine::Routine MagnetBox::ReleaseChecks() {
    for (;;) {
        co_await engine::WaitSeconds{ReleaseCheckPeriod};
        CheckRollSpeed();
    }
}

// A joint can still be reachable through fj when it no longer holds: switched off by BreakNow,
// broken by force, or waiting to be destroyed. Each of these counts as free.
bool MagnetBox::IsInUse() const {
    const FixedJoint2D* joint = fj.Get();
    return joint && joint->Enabled() && !joint->Broken() && !joint->MarkedForDestroy();
}

// Callers check IsInUse first, because fj is overwritten here and an earlier live joint could no
// longer be released through it.
void MagnetBox::AddComp(Rigidbody2D& rb) {
    GameObject* body = Owner().Parent();
    if (!body) return;
    auto& joint = body->AddComponent<FixedJoint2D>();
    joint.EnableCollision = true;
    joint.ConnectedBody = &rb;
    joint.BreakForce = BreakForce;
    joint.Frequency = JointFrequency;
    fj = &joint;
    // A box that loses the ball and grabs it again before the next release check still has its
    // flag up, so it is not counted twice.
    if (!RollSpeedChangedByMe) {
        ChangeRollSpeed(true);
        RollSpeedChangedByMe = true;
    }
}

void MagnetBox::ChangeRollSpeed(bool Change) {
    // The factor is multiplied, not set, so other changes to it survive. With no ball controller
    // present the static factor is scaled directly.
    const auto scale = [](float factor) {
        if (RollTheBall* ball = RollTheBall::_CI.Get())
            ball->ChangeRollSpeedFactor(factor);
        else
            RollTheBall::RollSpeedFactor *= factor;
    };
    // The count is tested before a box is added and after one is removed. With two boxes, the
    // first scales by 0.4, the second changes nothing, the first release changes nothing and the
    // last scales by 2.5; 0.4 x 2.5 = 1 restores the speed exactly in balance.
    if (Change) {
        if (RollSpeedChanged.count == 0) scale(SlowDown);
        RollSpeedChanged = true;
    } else {
        RollSpeedChanged = false;
        if (RollSpeedChanged.count == 0) scale(SpeedBack);
    }
}

// Does not give the speed back itself: RollSpeedChangedByMe stays up until CheckRollSpeed finds
// the box free.
void MagnetBox::BreakNow() {
    if (FixedJoint2D* joint = fj.Get()) {
        // Out of the world at once, not only at the end of the frame: a later physics step of
        // this frame must not hold the ball still.
        joint->SetEnabled(false);
        engine::Destroy(joint);
    }
    fj = nullptr;
}

// Applies to the joint holding now as well as to those AddComp makes later.
void MagnetBox::ChangeBreakForce(float Force) {
    BreakForce = Force;
    if (FixedJoint2D* joint = fj.Get()) joint->BreakForce = Force;
}

// May be called at any time: the flag goes down with the first call after a release, so a repeat
// cannot lower the shared count again.
void MagnetBox::CheckRollSpeed() {
    if (RollSpeedChangedByMe && !IsInUse()) {
        RollSpeedChangedByMe = false;
        ChangeRollSpeed(false);
    }
}

namespace {

void LetGoBelow(GameObject& g, const Rigidbody2D& ball, std::vector<MagnetBox*>& holding) {
    // IsInUse comes first because it proves fj is not null. Comparing the connected body leaves
    // alone a box that holds some other body.
    for (MagnetBox* box : g.GetComponents<MagnetBox>())
        if (box->IsInUse() && box->fj.Get()->ConnectedBody.Get() == &ball) holding.push_back(box);
    for (const auto& child : g.Children()) LetGoBelow(*child, ball, holding);
}

}  // namespace

void MagnetBox::LetGoOf(const Rigidbody2D& ball) {
    if (!engine::Engine::HasCurrent()) return;
    // Found first, then let go: letting go takes a component out of the box's body.
    std::vector<MagnetBox*> holding;
    for (const auto& root : engine::Engine::Current().Roots()) LetGoBelow(*root, ball, holding);
    for (MagnetBox* box : holding) {
        box->BreakNow();
        box->ball_taken_ = true;
    }
}

void MagnetBox::OnAbilitiesChange(int State) {
    const bool passing_walls = (State & kPassWallBit) != 0;
    // CanExecute goes down before the break, so a stay or exit event that follows cannot weld the
    // ball on again.
    CanExecute = !passing_walls;
    if (passing_walls && IsInUse()) BreakNow();
}

void MagnetBox::OnTriggerEnter2D(Collider2D& other) {
    // Cleared ahead of the other tests, so a fresh arrival ends the taken state even when the box
    // may not grab just now.
    if (IsBall(other)) ball_taken_ = false;
    if (!CanExecute || !IsBall(other) || IsInUse() || engine::physics::FixedJointInParents(Owner())) return;
    if (Rigidbody2D* rb = other.AttachedRigidbody()) AddComp(*rb);
}

void MagnetBox::OnTriggerStay2D(Collider2D& other) {
    if (IsBall(other)) ball_taken_ = false;  // it landed within reach after all
    if (!CanExecute || IsOwnBox(Owner(), other)) return;
    const float now = static_cast<float>(engine::Time::FixedTime());
    // With IntervalCd 0.05 and physics steps of 0.02 s, stays at 0.02 and 0.04 after the last
    // check are passed over and the one at 0.06 runs. While the ball is banging LastCheck is not
    // moved, so the check is not put off by a further interval.
    if (now - LastCheck <= IntervalCd || RollTheBall::IsBanging()) return;
    LastCheck = now;
    if (IsInUse() || !IsBall(other)) return;
    if (Rigidbody2D* rb = other.AttachedRigidbody()) AddComp(*rb);
}

void MagnetBox::OnTriggerExit2D(Collider2D& other) {
    // The mark covers one exit only. Without it the grab below would catch the ball just as it is
    // being sent away.
    if (ball_taken_ && IsBall(other)) {
        ball_taken_ = false;
        return;
    }
    if (!CanExecute || IsInUse() || RollTheBall::IsBanging() || !IsBall(other) ||
        engine::physics::FixedJointInParents(Owner()))
        return;
    if (Rigidbody2D* rb = other.AttachedRigidbody()) AddComp(*rb);
}

// ---- BigMagnet ------------------------------------------------------------------------------

std::string BigMagnet::MissingReferences(const BigMagnet& c) {
    if (!c.PullerPosition.Get()) return "PullerPosition (the centre of the pull) is not set";
    return "";
}

void BigMagnet::Awake() {
    PlayerTrans = StaticValues::PlayerTrans();
    PullerEnabled = true;
    PSEM = ParticlePuller;
    if (engine::ParticleSystem* stream = ParticlePuller.Get()) PartPullerGO = &stream->Owner();
    PSShape = ParticleRadius;
    if (engine::ParticleSystem* range = ParticleRadius.Get()) {
        // The two markers are sized differently: a black hole's by emitter radius, the other by
        // scale, as a diameter, so MaxDistance 6.5 gives a scale of 13. This happens once, so a
        // later change of MaxDistance does not resize them.
        if (ItsBlackHole)
            range->ShapeRadius = MaxDistance;
        else
            range->GetTransform().SetLocalScale(Vec3(1, 1, 1) * MaxDistance * 2.0f);
    }
}

// Acts only on a change, which spares a SetActive call every frame. PullerEnabled starts true, so
// the stream's object is taken to be active at first.
void BigMagnet::ShowPuller(bool on) {
    if (PullerEnabled == on) return;
    if (GameObject* stream = PartPullerGO.Get()) stream->SetActive(on);
    PullerEnabled = on;
}

void BigMagnet::Update() {
    // A magnet woken before the level's controller finds the ball at its first frame.
    if (!PlayerTrans) PlayerTrans = StaticValues::PlayerTrans();
    const GameObject* ball = PlayerTrans.Get();
    const GameObject* centre = PullerPosition.Get();
    if (!ball || !centre) return;

    // Measured in the plane only; a difference in depth between ball and centre does not weaken
    // the pull.
    const Vec2 v = Vec2(centre->GetTransform().Position()) - Vec2(ball->GetTransform().Position());
    const float d = glm::length(v);
    if (d < CentreRadius || d > MaxDistance) {
        ShowPuller(false);
        // Being out of range also lands in this branch, so the distance is tested again before the
        // ball is killed. The call repeats each frame the ball stays at the centre.
        if (d < CentreRadius && ItsBlackHole)
            if (RollTheBall* controller = RollTheBall::_CI.Get())
                controller->BallDied(RollTheBall::DieMethod::BlackHole);
        return;
    }
    ShowPuller(true);

    // d >= 0.25 here, so the range is too and the fraction is finite.
    const float e = MyMath::EaseTypeValue(0.0f, 1.0f, d / MaxDistance, PullerType, true);
    // v / d is the unit direction. For e = 0.25 the default speeds give 0.6 - 0.55 x 0.25 =
    // 0.4625, and the stream's rate multiplier becomes 5 - 4.5 x 0.25 = 3.875, so the stream
    // thickens as the pull grows.
    Dir = (v / d) * MyMath::Lerp(SpeedAtMin, SpeedAtMax, e);
    if (engine::ParticleSystem* stream = PSEM.Get())
        stream->EmissionRateMultiplier = MyMath::Lerp(5.0f, 0.5f, e);
    if (RollTheBall* controller = RollTheBall::_CI.Get())
        controller->OtherForce(Dir * engine::Time::DeltaTime(), true);
}

void BigMagnet::AddOverlayShapes(std::vector<engine::DebugLine>& out) const {
    constexpr engine::ColorRGBA kRange{0.64f, 0.55f, 1.0f, 0.85f};
    constexpr engine::ColorRGBA kKill{1.0f, 0.25f, 0.25f, 0.95f};
    const GameObject* centre = PullerPosition.Get();
    // Falls back to the magnet's own position, so the range can be drawn before PullerPosition is
    // set.
    const Vec2 at(centre ? centre->GetTransform().Position() : GetTransform().Position());
    engine::AppendCircle(out, at, MaxDistance, kRange, 64);
    engine::AppendCircle(out, at, CentreRadius, ItsBlackHole ? kKill : kRange, 16);
}

// ---- MagnetTrap -----------------------------------------------------------------------------

namespace {

// The walk starts at the trap itself, whose name matches trap_name, so the trap's own object stays
// active even if it has a box collider.
void DeactivateBoxes(GameObject& g, const std::string& trap_name) {
    for (const auto& child : g.Children()) DeactivateBoxes(*child, trap_name);
    if (g.Name() != trap_name && g.GetComponent<engine::physics::BoxCollider2D>()) g.SetActive(false);
}

}  // namespace

// A trap without a sprite or line skips that step and still loses its boxes.
void MagnetTrap::Deactivetrap() {
    if (auto* sprite = Owner().GetComponent<engine::SpriteRenderer>())
        sprite->Color = engine::ColorRGBA{0, 0, 0, 1};
    if (auto* line = Owner().GetComponentInChildren<engine::LineRenderer>(true)) line->SetEnabled(false);
    DeactivateBoxes(Owner(), Owner().Name());
}

}  // namespace game
