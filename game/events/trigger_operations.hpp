#pragma once
// Small pieces that level designers wire together with action lists to script a level:
// EventOperations runs actions when a matching object enters or leaves its trigger or hits it;
// SendMessageToGrandChildrens passes a named message down a whole subtree; Disabler switches
// its object; SetTag tags its object on activation; SetScaleTo1 fixes its object's placement and
// world scale on activation and can switch its children with it.

#include <cstdint>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/layers.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/contact_listener.hpp"
#include "engine/physics/physics3d.hpp"
#include "engine/reflect/action_list.hpp"

namespace game {

class EventOperations : public engine::Component,
                        public engine::physics::ContactListener2D,
                        public engine::physics::ContactListener3D {
  public:
    enum class EventsKind : std::int32_t { TriggerEnter = 0, TriggerExit = 1, CollisionEnter = 2 };

    engine::ActionList Order;   // runs first
    engine::ActionList Order2;  // runs second
    EventsKind EventKind = EventsKind::TriggerEnter;
    bool UseLayer = false;
    engine::LayerMask LayerToActiveTrigger;
    bool UseTag = false;
    std::string Tag = "BallGoal;MovableWood";  // accepted tags, any part of this text

    bool CheckConditions(const std::string& tag, int layer) const;
    void DoNow();

    void OnTriggerEnter2D(engine::physics::Collider2D& other) override;
    void OnTriggerExit2D(engine::physics::Collider2D& other) override;
    void OnCollisionEnter2D(const engine::physics::Collision2D& collision) override;
    void OnTriggerEnter(engine::physics::Collider3D& other) override;
    void OnTriggerExit(engine::physics::Collider3D& other) override;

  private:
    void Contact(EventsKind kind, const engine::GameObject& other);
};

class SendMessageToGrandChildrens : public engine::Component {
  public:
    bool AlsoSendToSelfScrips = true;

    // Calls the operation named `message` on every component that has one, on this object (when
    // AlsoSendToSelfScrips) and then on every descendant, depth first in hierarchy order.
    void SendTextMessage(const std::string& message);
    // The same, passing `obj` to each operation.
    void SendObjectiveMessage(const std::string& message, engine::Object* obj);

    static void SendTMsgToChild(engine::GameObject& child, const std::string& msg);
    static void SendOMsgToChild(engine::GameObject& child, const std::string& msg, engine::Object* obj);
};

class Disabler : public engine::Component {
  public:
    void DisableMe();
    void EnableMe();
    // Flips the object's own active flag (not whether its parents are active).
    void ToggleDisableEnable();
};

class SetTag : public engine::Component {
  public:
    bool Enable = false;
    std::string Tag = "Untagged";

    void OnEnable() override;
};

class SetScaleTo1 : public engine::Component {
  public:
    bool DeParentThis = false;
    bool ChangeScale = true;
    float Scale = 1;  // the world scale on every axis
    bool ChangeRotation = false;
    engine::Vec3 Rotation{0, 0, 0};  // world Euler angles, degrees
    bool ChangePosition = false;
    engine::Vec3 WorldPos{0, 0, 0};
    bool ChangePositionLocal = false;
    engine::Vec3 LocalPos{0, 0, 0};
    bool ActiveChildrensOnEnable = false;
    bool DeactiveChildrensOnDesable = false;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace game
