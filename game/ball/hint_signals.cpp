/*
 * Defines the shared hint events and target; resetting assigns fresh ones, which drops the
 * listeners.
 */
#include "game/ball/hint_signals.hpp"

namespace game {

engine::Event<std::int16_t> HintSignals::CAN;
engine::Event<bool> HintSignals::hintingEv;
engine::Vec3 HintSignals::NextPos{0, 0, 0};

void HintSignals::ResetStatics() {
    CAN = {};
    hintingEv = {};
    NextPos = engine::Vec3(0, 0, 0);
}

}  // namespace game
