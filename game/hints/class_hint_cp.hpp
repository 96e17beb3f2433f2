#pragma once
// ClassHint_CP: the hint player of a level. Its signals (CAN, hintingEv, NextPos) are the
// ones the ball and its ability buttons listen to; playing a recorded solution comes with the
// player itself.

#include "game/ball/hint_signals.hpp"

namespace game {

class ClassHint_CP : public HintSignals {};

}  // namespace game
