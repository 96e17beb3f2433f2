/*
 * Registers five level-scripting components with the reflection layer and implements their
 * behaviour. The 2D and 3D contact callbacks funnel into Contact, which compares the event kind,
 * lets CheckConditions filter by tag and layer, and then fires both action lists through DoNow.
 * Messages travel down a subtree by recursion, and children are visited through snapshots from
 * ChildrenOf, with each reference tested before use. The other components act on their own object,
 * from an operation or from activation and deactivation, and keep no state beyond their configured
 * fields.
 */
#include "game/events/trigger_operations.hpp"

#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/reflect/type_registry.hpp"
#include "game/events/register_types.hpp"

namespace game {

namespace {

// The strings are what the type builder receives, so renaming a C++ member does not change the
// registered name; the two have to be edited separately.
void DeclareEventOperations(engine::TypeBuilder<EventOperations>& t) {
    t.Field("Order", &EventOperations::Order);
    t.Field("Order2", &EventOperations::Order2);
    t.Field("EventKind", &EventOperations::EventKind);
    t.Field("UseLayer", &EventOperations::UseLayer);
    t.Field("LayerToActiveTrigger", &EventOperations::LayerToActiveTrigger);
    t.Field("UseTag", &EventOperations::UseTag);
    t.Field("Tag", &EventOperations::Tag);
    t.Operation("DoNow", &EventOperations::DoNow);
}

void DeclareSendMessage(engine::TypeBuilder<SendMessageToGrandChildrens>& t) {
    t.Field("AlsoSendToSelfScrips", &SendMessageToGrandChildrens::AlsoSendToSelfScrips);
    t.Operation("SendTextMessage", &SendMessageToGrandChildrens::SendTextMessage);
    t.Operation("SendObjectiveMessage", &SendMessageToGrandChildrens::SendObjectiveMessage);
}

void DeclareDisabler(engine::TypeBuilder<Disabler>& t) {
    t.Operation("DisableMe", &Disabler::DisableMe);
    t.Operation("EnableMe", &Disabler::EnableMe);
    t.Operation("ToggleDisableEnable", &Disabler::ToggleDisableEnable);
}

void DeclareSetTag(engine::TypeBuilder<SetTag>& t) {
    t.Field("Enable", &SetTag::Enable);
    t.Field("Tag", &SetTag::Tag);
}

void DeclareSetScaleTo1(engine::TypeBuilder<SetScaleTo1>& t) {
    t.Field("DeParentThis", &SetScaleTo1::DeParentThis);
    t.Field("ChangeScale", &SetScaleTo1::ChangeScale);
    t.Field("Scale", &SetScaleTo1::Scale);
    t.Field("ChangeRotation", &SetScaleTo1::ChangeRotation);
    t.Field("Rotation", &SetScaleTo1::Rotation);
    t.Field("ChangePosition", &SetScaleTo1::ChangePosition);
    t.Field("WorldPos", &SetScaleTo1::WorldPos);
    t.Field("ChangePositionLocal", &SetScaleTo1::ChangePositionLocal);
    t.Field("LocalPos", &SetScaleTo1::LocalPos);
    t.Field("ActiveChildrensOnEnable", &SetScaleTo1::ActiveChildrensOnEnable);
    t.Field("DeactiveChildrensOnDesable", &SetScaleTo1::DeactiveChildrensOnDesable);
}

// The children as they stand now: switching one on or off may run actions that change the list.
std::vector<engine::Ref<engine::GameObject>> ChildrenOf(const engine::GameObject& g) {
    // The snapshot holds references instead of raw pointers, so callers can test each entry with
    // Get() and skip a child that an earlier step of the same loop removed.
    std::vector<engine::Ref<engine::GameObject>> out;
    out.reserve(g.ChildCount());
    for (const auto& c : g.Children()) out.emplace_back(c.get());
    return out;
}

}  // namespace

void RegisterTriggerOperationsTypes() {
    using K = EventOperations::EventsKind;
    // Each enumerator is paired with its text name here; a new EventsKind value needs an entry in
    // this list as well as a callback that passes it to Contact.
    LODESTONE_REGISTER_ENUM(EventOperations::EventsKind, {"TriggerEnter", K::TriggerEnter},
                            {"TriggerExit", K::TriggerExit}, {"CollisionEnter", K::CollisionEnter});
    engine::RegisterComponent<EventOperations>("EventOperations", &DeclareEventOperations);
    engine::RegisterComponent<SendMessageToGrandChildrens>("SendMessageToGrandChildrens",
                                                           &DeclareSendMessage);
    engine::RegisterComponent<Disabler>("Disabler", &DeclareDisabler);
    engine::RegisterComponent<SetTag>("SetTag", &DeclareSetTag);
    engine::RegisterComponent<SetScaleTo1>("SetScaleTo1", &DeclareSetScaleTo1);
}

// --- EventOperations ------------------------------------------------------------------------

bool EventOperations::CheckConditions(const std::string& tag, int layer) const {
    // The object's tag is searched for inside the accepted text, not compared entry by entry: with
    // "BallGoal;MovableWood", both "BallGoal" and the shorter "Ball" pass, while "Wood2" does not.
    // The match is case-sensitive.
    if (UseTag && Tag.find(tag) == std::string::npos) return false;
    if (!UseLayer) return true;
    // Layer n is accepted when bit n of the mask is set: a mask of 512 accepts layer 9, since 512
    // >> 9 is 1. The unsigned modulo keeps the shift within 0 to 31, because shifting a 32-bit
    // value by 32 or more is undefined.
    return (LayerToActiveTrigger.value >> (static_cast<unsigned>(layer) % 32u)) & 1u;
}

// Can also be invoked directly as an operation, in which case neither the event kind nor the tag
// and layer conditions are consulted.
void EventOperations::DoNow() {
    Order.Invoke();
    Order2.Invoke();
}

// One component answers to a single kind. The 2D and 3D callbacks share this path, so a
// TriggerEnter setting reacts to triggers of both physics worlds.
void EventOperations::Contact(EventsKind kind, const engine::GameObject& other) {
    if (kind != EventKind) return;
    if (CheckConditions(other.Tag(), other.Layer())) DoNow();
}

void EventOperations::OnTriggerEnter2D(engine::physics::Collider2D& other) {
    Contact(EventsKind::TriggerEnter, other.Owner());
}

void EventOperations::OnTriggerExit2D(engine::physics::Collider2D& other) {
    Contact(EventsKind::TriggerExit, other.Owner());
}

void EventOperations::OnCollisionEnter2D(const engine::physics::Collision2D& collision) {
    // The collision's collider reference may be empty; there is then no tag or layer to test, and
    // the hit is ignored.
    if (const engine::physics::Collider2D* other = collision.Other.Get())
        Contact(EventsKind::CollisionEnter, other->Owner());
}

void EventOperations::OnTriggerEnter(engine::physics::Collider3D& other) {
    Contact(EventsKind::TriggerEnter, other.Owner());
}

void EventOperations::OnTriggerExit(engine::physics::Collider3D& other) {
    Contact(EventsKind::TriggerExit, other.Owner());
}

// --- SendMessageToGrandChildrens ------------------------------------------------------------

void SendMessageToGrandChildrens::SendTextMessage(const std::string& message) {
    // The own object goes first, and the children are listed only afterwards, so children added or
    // removed by its handlers are already accounted for.
    if (AlsoSendToSelfScrips) engine::SendMessage(Owner(), message);
    for (const auto& child : ChildrenOf(Owner()))
        if (engine::GameObject* c = child.Get()) SendTMsgToChild(*c, message);
}

void SendMessageToGrandChildrens::SendObjectiveMessage(const std::string& message, engine::Object* obj) {
    if (AlsoSendToSelfScrips) engine::SendMessage(Owner(), message, obj);
    for (const auto& child : ChildrenOf(Owner()))
        if (engine::GameObject* c = child.Get()) SendOMsgToChild(*c, message, obj);
}

// Static and recursive: the child handles the message before its own children are listed, and one
// branch is finished before the next sibling starts. Recursion depth equals the depth of the
// hierarchy.
void SendMessageToGrandChildrens::SendTMsgToChild(engine::GameObject& child, const std::string& msg) {
    engine::SendMessage(child, msg);
    for (const auto& grandchild : ChildrenOf(child))
        if (engine::GameObject* c = grandchild.Get()) SendTMsgToChild(*c, msg);
}

void SendMessageToGrandChildrens::SendOMsgToChild(engine::GameObject& child, const std::string& msg,
                                                  engine::Object* obj) {
    // obj is handed on unchanged to every level; this code neither tests it for null nor takes
    // ownership.
    engine::SendMessage(child, msg, obj);
    for (const auto& grandchild : ChildrenOf(child))
        if (engine::GameObject* c = grandchild.Get()) SendOMsgToChild(*c, msg, obj);
}

// --- Disabler, SetTag -----------------------------------------------------------------------

void Disabler::DisableMe() {
    Owner().SetActive(false);
}

void Disabler::EnableMe() {
    Owner().SetActive(true);
}

void Disabler::ToggleDisableEnable() {
    Owner().SetActive(!Owner().ActiveSelf());
}

void SetTag::OnEnable() {
    // Applied again on each activation; with Enable off the object keeps the tag it has.
    if (Enable) Owner().SetTag(Tag);
}

// --- SetScaleTo1 ----------------------------------------------------------------------------

void SetScaleTo1::OnEnable() {
    engine::Transform& t = GetTransform();
    // Detaching comes first because the steps below depend on the parent: the world scale is read,
    // and the local position applied, in the new hierarchy.
    if (DeParentThis) Owner().SetParent(nullptr, true);
    if (ChangeScale) {
        // The parent's share of each axis of the world scale; an axis scaled to nothing is left.
        const engine::Vec3 world = t.LossyScale();
        engine::Vec3 local = t.LocalScale();
        for (int i = 0; i < 3; ++i) {
            // Skipping zeros avoids two divisions by zero: world / local when the local scale is
            // 0, and Scale / share when the world scale is 0.
            if (local[i] == 0 || world[i] == 0) continue;
            // world / local is what the parents contribute. With local 2 and world 6 the share is
            // 3, so a Scale of 1 gives a local value of 1/3, which the parents multiply back to 1.
            local[i] = Scale / (world[i] / local[i]);
        }
        t.SetLocalScale(local);
    }
    if (ChangeRotation) t.SetEulerAngles(Rotation);
    if (ChangePosition) t.SetPosition(WorldPos);
    // Runs after the world position, so when both flags are set the local position is the one that
    // remains.
    if (ChangePositionLocal) t.SetLocalPosition(LocalPos);
    if (ActiveChildrensOnEnable)
        for (const auto& child : ChildrenOf(Owner()))
            if (engine::GameObject* c = child.Get()) c->SetActive(true);
}

void SetScaleTo1::OnDisable() {
    // Only the children are switched here; parent, scale, rotation and position stay as OnEnable
    // left them.
    if (!DeactiveChildrensOnDesable) return;
    for (const auto& child : ChildrenOf(Owner()))
        if (engine::GameObject* c = child.Get()) c->SetActive(false);
}

}  // namespace game
