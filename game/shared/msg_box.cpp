/*
 * Keeps the registered message box and its answer, and resets both.
 */
#include "game/shared/msg_box.hpp"

namespace game {

std::int32_t MsgBox::Result = -1;
engine::Ref<MsgBox> MsgBox::current_;

void MsgBox::ResetStatics() {
    Result = -1;
    current_ = nullptr;
}

}  // namespace game
