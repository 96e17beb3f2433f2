#pragma once
// HintSignals: where hint playback meets the ball and its ability buttons. The hint player
// (game/hints) sits above the ball and drives it through these; the ball controller reads the
// target and the buttons listen for presses, without knowing the player.

#include <cstdint>

#include "engine/core/math.hpp"
#include "engine/event/event.hpp"

namespace game {

struct HintSignals {
    // A hint step asks an ability button to press itself: 0 X0, 1 X2, 2 PassWall, 3 Bang.
    static engine::Event<std::int16_t> CAN;
    // Hint playback switched on or off.
    static engine::Event<bool> hintingEv;
    // The world point the magnet is driven toward while a hint step moves it.
    static engine::Vec3 NextPos;

    // No listeners and the magnet's target at the origin, as at program start (part of the
    // game's statics reset; the ball controller, which plays with hints, registers it).
    static void ResetStatics();
};

}  // namespace game
