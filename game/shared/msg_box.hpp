#pragma once
// MsgBox: the game's modal message box as the subsystems below the interface shell reach it
// (the level catalogue's star gates, the rating question, later the ads' failures). The shell's
// UiManager is the message box and registers here on creation, so those subsystems ask the
// player without knowing the shell. The player's answer is MsgBox::Result, the very number that
// the shell names UiMsgResult::Result.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/label.hpp"

namespace game {

class MsgBox : public engine::Component {
  public:
    // The answer of the box: -1 while it waits, 1..3 for its buttons and 0 for a tap on its
    // background.
    static std::int32_t Result;

    // The registered box (the most recently created one); nullptr while there is none.
    static MsgBox* Current() { return current_.Get(); }

    // Shows the box at once, replacing whatever it showed, and sets Result to -1 (see UiManager).
    virtual void ShowMsgToUser(std::string_view Msg, engine::ui::TextAlignment TA, bool TapToClose,
                               std::string_view Btn1, std::string_view Btn2, std::string_view Btn3,
                               std::string_view Btn1Col, std::string_view Btn2Col,
                               std::string_view Btn3Col) = 0;
    // Shows the box and ends once it has an answer (or is gone); run it nested and read Result.
    virtual engine::Routine SyncShowMsgToUser(std::string Msg, engine::ui::TextAlignment TA, bool TapToClose,
                                              std::string Btn1, std::string Btn2, std::string Btn3,
                                              std::string Btn1Col, std::string Btn2Col,
                                              std::string Btn3Col) = 0;

    // No box and no answer, as at program start (part of the game's statics reset).
    static void ResetStatics();

  protected:
    // Called by the box on creation.
    static void Register(MsgBox* box) { current_ = box; }

  private:
    static engine::Ref<MsgBox> current_;
};

}  // namespace game
