#include "game/hints/class_hint_cp.hpp"

namespace game {

engine::Event<std::int16_t> ClassHint_CP::CAN;
engine::Event<bool> ClassHint_CP::hintingEv;
engine::Vec3 ClassHint_CP::NextPos{0, 0, 0};

void ClassHint_CP::ResetStatics() {
    CAN = {};
    hintingEv = {};
    NextPos = engine::Vec3(0, 0, 0);
}

}  // namespace game
