#pragma once
// Teleporter: one of a pair of gates. The goal ball entering this one shrinks, jumps to the
// Destination gate at the same offset from its centre, and grows back; the player's magnet is
// held meanwhile. The arrival gate then ignores the ball (JustTeleported) until the level data
// calls its ResetTrigger, so a ball resting in it is not sent straight back.

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/physics/contact_listener.hpp"
#include "engine/render/debug_lines.hpp"

namespace game {

class Teleporter : public engine::Component,
                   public engine::physics::ContactListener2D,
                   public engine::OverlayShapes {
  public:
    // How fast the ball shrinks and grows, in size per second, and the size it jumps at.
    static constexpr float ScaleRate = 0.8f;
    static constexpr float JumpScale = 0.68f;

    engine::Ref<engine::GameObject> Destination;  // the paired gate, with a Teleporter
    bool JustTeleported = false;                  // the ball just arrived: ignore it
    engine::Ref<Teleporter> destTel;              // Destination's gate, found on first use

    // One teleport of `Ball`: shrink, jump, grow.
    engine::Routine TeleportNow(engine::Ref<engine::GameObject> Ball);
    // Arms this gate again.
    void ResetTrigger() { JustTeleported = false; }

    void OnTriggerEnter2D(engine::physics::Collider2D& other) override;
    void OnDisable() override;
    // An arrow to the destination gate: a pair shows as two arrows, a one-way gate as one.
    void AddOverlayShapes(std::vector<engine::DebugLine>& out) const override;

  private:
    // Teleports under way: each holds the magnet once, and gives it back when it ends, also
    // when the gate is switched off half way.
    int holding_ = 0;
    void Release();
};

}  // namespace game
