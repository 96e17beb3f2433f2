/*
 * Collisions, trigger entries and the object's own deactivation reach the action lists by one
 * path: a callback asks GateOpen, and Pass then spends one count, stamps the time and invokes the
 * lists. OnEnable resets the count and the stamp, so the limits hold per activation. It also finds
 * the particle system and makes the buffer that OnParticleTrigger later fills.
 * ResetParticleOnEnable is separate and shares only the registration; it walks the object's tree
 * to stop and replay the systems in it.
 */
#include "game/effects/particle_hooks.hpp"

#include <functional>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/physics3d.hpp"
#include "engine/reflect/instantiate.hpp"
#include "engine/reflect/type_registry.hpp"
#include "game/ball/roll_the_ball.hpp"
#include "game/effects/register_types.hpp"
#include "game/shared/my_utilities.hpp"

namespace game {

using engine::GameObject;
using engine::ParticleSystem;

namespace {

// The trigger module has five collider slots.
constexpr std::size_t kTriggerSlots = 5;

// Scene files and action lists use the quoted names, so a name must keep its spelling even if the
// member is renamed. Run-time state such as Counter and TimeCd is left out.
void DeclareOnParticlesDiesCollides(engine::TypeBuilder<OnParticlesDiesCollides>& t) {
    t.Field("MaxCountEventDetect", &OnParticlesDiesCollides::MaxCountEventDetect);
    t.Field("CdBetweenEventDetect", &OnParticlesDiesCollides::CdBetweenEventDetect);
    t.Field("CdIsScaledTime", &OnParticlesDiesCollides::CdIsScaledTime);
    t.Field("LoopMethosCount", &OnParticlesDiesCollides::LoopMethosCount);
    t.Field("CheckCollisionLayer", &OnParticlesDiesCollides::CheckCollisionLayer);
    t.Field("CollisionLayer", &OnParticlesDiesCollides::CollisionLayer);
    t.Field("OnParticleDies", &OnParticlesDiesCollides::OnParticleDies);
    t.Field("OnParticleCollides", &OnParticlesDiesCollides::OnParticleCollides);
    t.Field("OnParticleDiesOrCollides", &OnParticlesDiesCollides::OnParticleDiesOrCollides);
    t.Field("DoOnParticleTrigger", &OnParticlesDiesCollides::DoOnParticleTrigger);
    t.Field("InstantiateAtCollision", &OnParticlesDiesCollides::InstantiateAtCollision);
    t.Field("OffsetIAC", &OnParticlesDiesCollides::OffsetIAC);
    t.Field("ManualCheckOnDie", &OnParticlesDiesCollides::ManualCheckOnDie);
    t.Field("radius", &OnParticlesDiesCollides::radius);
    t.Field("SetTriggerTransforms", &OnParticlesDiesCollides::SetTriggerTransforms);
    t.Field("AddTriggerPlayer", &OnParticlesDiesCollides::AddTriggerPlayer);
    t.Field("TriggerTransforms", &OnParticlesDiesCollides::TriggerTransforms);
    t.Operation("CollisionExecution", &OnParticlesDiesCollides::CollisionExecution);
}

// There is nothing to set from a scene: PS is looked up in Awake.
void DeclareResetParticleOnEnable(engine::TypeBuilder<ResetParticleOnEnable>&) {}

// Depth first: an object's own systems come before those of its children.
void EachSystem(const GameObject& g, const std::function<void(ParticleSystem&)>& f) {
    for (ParticleSystem* s : g.GetComponents<ParticleSystem>()) f(*s);
    for (const auto& child : g.Children()) EachSystem(*child, f);
}

}  // namespace

void RegisterParticleHooksTypes() {
    engine::RegisterComponent<OnParticlesDiesCollides>("OnParticlesDiesCollides",
                                                       &DeclareOnParticlesDiesCollides);
    engine::RegisterComponent<ResetParticleOnEnable>("ResetParticleOnEnable", &DeclareResetParticleOnEnable);
}

double OnParticlesDiesCollides::TimeNow() const {
    return CdIsScaledTime ? engine::Time::TimeSinceStart() : engine::Time::UnscaledTime();
}

// With MaxCountEventDetect 2 and a spacing of 0.5 s, a pass at 3.0 leaves the gate shut until 3.5,
// and the pass after that shuts it until the next OnEnable.
bool OnParticlesDiesCollides::GateOpen() const {
    return Counter < MaxCountEventDetect && TimeNow() >= TimeCd + CdBetweenEventDetect;
}

void OnParticlesDiesCollides::Pass(std::initializer_list<const engine::ActionList*> lists) {
    // Stamped and counted before the lists run: an action that switches this object off enters
    // OnDisable from inside the loop, and the gate must already know of this event.
    TimeCd = TimeNow();
    ++Counter;
    // The lists alternate: two rounds over A and B run A, B, A, B. A count of 0 or less still
    // spends the event but runs nothing.
    for (int i = 0; i < LoopMethosCount; ++i)
        for (const engine::ActionList* list : lists) list->Invoke();
}

void OnParticlesDiesCollides::CollisionExecution() {
    if (GateOpen()) Pass({&OnParticleCollides, &OnParticleDiesOrCollides});
}

void OnParticlesDiesCollides::Awake() {
    TriggerAlreadySeted = false;
}

void OnParticlesDiesCollides::OnEnable() {
    Counter = 0;
    TimeCd = 0;
    if ((!part && !DoOnParticleTrigger.Empty()) || !InstantiateAtCollision.empty())
        part = Owner().GetComponent<ParticleSystem>();
    if (DoOnParticleTrigger.Empty()) return;
    // The buffer's presence is what lets OnParticleTrigger go on; it exists only when there are
    // trigger actions to run.
    enter.emplace();
    // The colliders are registered once per Awake, not at each activation.
    if (SetTriggerTransforms && !TriggerAlreadySeted) {
        TriggerAlreadySeted = true;
        RegisterTriggers();
    }
}

void OnParticlesDiesCollides::RegisterTriggers() {
    ParticleSystem* ps = part.Get();
    if (!ps) return;
    std::vector<GameObject*> objects;
    if (AddTriggerPlayer)
        if (const RollTheBall* roll = RollTheBall::_CI.Get()) objects.push_back(roll->ActualBall.Get());
    for (const auto& t : TriggerTransforms) objects.push_back(t.Get());
    // The ball goes in first, so the end of the list is what gets dropped: the ball and five
    // listed objects make six, and the fifth listed one loses its slot.
    if (objects.size() > kTriggerSlots) objects.resize(kTriggerSlots);
    ps->TriggerColliders.clear();
    // A missing object still takes a slot, with a null collider, so the later ones keep their
    // positions.
    for (GameObject* g : objects)
        ps->TriggerColliders.emplace_back(g ? g->GetComponent<engine::physics::Collider2D>() : nullptr);
}

// Either physics world may be absent and is then passed over. In the 2D world, trigger colliders
// do not count as a hit.
bool OnParticlesDiesCollides::AnythingNear() const {
    engine::Engine& engine = engine::Engine::Current();
    const engine::Vec3 at = GetTransform().Position();
    if (auto* world3d = engine.FindModule<engine::physics::Physics3D>())
        if (!world3d->OverlapSphere(at, radius, CollisionLayer, false).empty()) return true;
    if (auto* world2d = engine.FindModule<engine::physics::Physics2D>())
        for (const engine::physics::Collider2D* c :
             world2d->OverlapCircleAll(engine::Vec2(at), radius, CollisionLayer))
            if (!c->IsTrigger) return true;
    return false;
}

void OnParticlesDiesCollides::OnDisable() {
    // The collision is reported first and uses up a count. With a maximum of 1 the death lists
    // then stay silent; with 2 and no spacing both events pass, and OnParticleDiesOrCollides runs
    // for each. The gate is asked before AnythingNear to spare the overlap queries.
    if (ManualCheckOnDie && GateOpen() && AnythingNear()) CollisionExecution();
    if (GateOpen()) Pass({&OnParticleDies, &OnParticleDiesOrCollides});
}

void OnParticlesDiesCollides::OnParticleCollision(ParticleSystem& /*system*/, GameObject& other) {
    // Checked here as well as in CollisionExecution, because the copies below are made before the
    // event is reported and must not appear when the gate is shut.
    if (!GateOpen()) return;
    if (CheckCollisionLayer && !MyUtilities::CheckLayerMask(other.Layer(), CollisionLayer)) return;
    if (!InstantiateAtCollision.empty())
        if (const ParticleSystem* ps = part.Get()) {
            ps->GetCollisionEvents(other, collisionEvents);
            // A copy is made for each contact and template: three contacts and two templates give
            // six copies, yet the gate counts one event.
            for (const auto& e : collisionEvents)
                for (const auto& templ : InstantiateAtCollision)
                    if (const GameObject* original = templ.Get()) {
                        // The contact point is 2D, so the depth comes from OffsetIAC.z alone. The
                        // quaternion has w first and means no rotation.
                        GameObject& copy = engine::Instantiate(
                            *original, engine::Vec3(e.intersection, 0) + OffsetIAC, engine::Quat(1, 0, 0, 0));
                        copy.SetActive(true);
                    }
        }
    CollisionExecution();
}

void OnParticlesDiesCollides::OnParticleTrigger(ParticleSystem& system) {
    if (!GateOpen() || !enter) return;
    // A callback with no entered particle leaves the count untouched; several entering together
    // are one event.
    if (system.GetEnteredParticles(*enter) == 0) return;
    Pass({&DoOnParticleTrigger});
}

void ResetParticleOnEnable::Awake() {
    PS = Owner().GetComponent<ParticleSystem>();
}

void ResetParticleOnEnable::OnEnable() {
    // Without a system on this very object, those of the children are left alone too.
    if (!PS) return;
    // Two passes, so that the whole tree has been stopped before the first system starts; in a
    // single pass a parent would start while its children were still running.
    EachSystem(Owner(), [](ParticleSystem& s) { s.Stop(); });
    EachSystem(Owner(), [](ParticleSystem& s) { s.Play(); });
}

}  // namespace game
