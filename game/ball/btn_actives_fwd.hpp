#pragma once
// The ability enumeration of the ability buttons, apart so that the level properties can name
// it without the button's header.

#include <cstdint>

namespace game {

enum class BtnActivesAbilities : std::int32_t { All = -1, X0 = 0, X2 = 1, PassWall = 2, Bang = 3 };

}  // namespace game
