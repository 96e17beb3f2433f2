#pragma once
// ConveyBelt: a running belt. Its texture scrolls, wooden bodies ("MovableWood") lying in its
// trigger are carried along its negative local x axis, and the goal ball on it is pushed the
// same way (not while pass-wall is on). ChangeDirection reverses carrying, pushing and
// scrolling together; ToggleStopStart stops and restarts it.
//
// The belt's velocity is 0.4 x Speed units per second; the ball feels it through the magnet's
// push, which moves it about 1.2 times as far, so a belt that should push the ball visibly wants
// a Speed of 2 to 6.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/physics/contact_listener.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/debug_lines.hpp"
#include "engine/render/renderers.hpp"

namespace game {

class ConveyBelt : public engine::Component,
                   public engine::physics::ContactListener2D,
                   public engine::OverlayShapes {
  public:
    engine::Ref<engine::Renderer> render;  // the belt's surface, whose texture scrolls
    float Speed = 0.5f;
    bool ForceUseTransform = false;  // carry bodies by their position, not their rigid body

    // Bodies on the belt, in the order they came, with their rigid body (none: moved by position).
    std::vector<std::pair<engine::Ref<engine::GameObject>, engine::Ref<engine::physics::Rigidbody2D>>> transs;
    bool IsGoalBallOnRail = false;
    std::int16_t count = 0;  // bodies that came and have not left
    engine::Vec3 AddVelocity{0, 0, 0};
    std::int8_t DirectionLeft = 1;
    bool Started = false;
    engine::Vec2 MatOffset{0, 0};  // the surface's texture offset at the start
    float MatOffsetX = 0;          // the scroll, kept within 0..1

    void ChangeDirection() { DirectionLeft = static_cast<std::int8_t>(-DirectionLeft); }
    void ToggleStopStart() { Started = !Started; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter2D(engine::physics::Collider2D& other) override;
    void OnTriggerExit2D(engine::physics::Collider2D& other) override;
    // An arrow the way the belt carries now, from its centre; dim while it is stopped.
    void AddOverlayShapes(std::vector<engine::DebugLine>& out) const override;

  private:
    void Scroll(float dt);
    void Carry(float dt);
    bool Carries(const engine::GameObject& object) const;
};

}  // namespace game
