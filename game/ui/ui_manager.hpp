#pragma once
// The interface root of a scene that talks to the player: the game's one modal message box
// (a text with up to three buttons, optionally closed by a tap on its background) and the
// waiting overlay shown while something slow runs, optionally with a countdown.
//
// The player's answer is one number for the whole game, UiMsgResult::Result: -1 while the box
// waits, 1..3 for its buttons and 0 for a tap on the background. Callers either show the box and
// forget it (ShowMsgToUser), or run SyncShowMsgToUser as a nested routine and read Result when
// it ends:
//
//   co_await UiManager::_CI->SyncShowMsgToUser("Sure?", TextAlignment::Justified, false,
//                                              "No", "", "Yes", "", "", "008005");
//   if (UiMsgResult::Result == 3) ...
//
// The box's scene objects are found by name under MsgShowGo when the manager wakes up:
// "BgCollider" (a WidgetCollider, the background), "Btns" holding "Btn1".."Btn3" (each a Label
// on the button object itself), and the first Label of the box for the message. The scene binds
// each button's OnClick to UiMsgResult.PressedMe(1..3) on the box root and the background's to
// PressedMe(0). content/scenes/parts/MsgBox.json is a ready-made box and overlay.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "game/shared/msg_box.hpp"

namespace game {

// On the message box root: holds the answer and closes the box when a control reports one.
class UiMsgResult : public engine::Component {
  public:
    // The answer of the box: -1 at program start, on every activation of a UiMsgResult and on
    // every ShowMsgToUser; then the number of the control that closed the box. The same number as
    // MsgBox::Result, through which the subsystems below the shell read it.
    static std::int32_t& Result;

    void OnEnable() override;
    // Called by the box's controls through their action lists: stores the answer and hides the
    // box root.
    void PressedMe(int result);
};

// The message box (MsgBox) and the waiting overlay of the scene.
class UiManager : public MsgBox {
  public:
    // The most recently created manager (a newer one replaces it); none once it is destroyed.
    static engine::Ref<UiManager> _CI;

    // From scene data.
    engine::Ref<engine::GameObject> WaitingHangGo;  // the waiting overlay
    engine::Ref<engine::GameObject> MsgShowGo;      // the message box root

    // Found under the two objects above when the manager wakes up.
    engine::Ref<engine::ui::Label> WaitingHangCounter;    // the countdown's text
    engine::Ref<engine::ui::Label> MsgShowLabel;          // the message text
    engine::Ref<engine::ui::WidgetCollider> ColliderMsg;  // the background, for tap-to-close
    engine::Ref<engine::ui::Label> MsgBtn1, MsgBtn2, MsgBtn3;

    void Awake() override;

    // Shows the box at once, replacing whatever it showed, and sets Result to -1. An empty
    // caption hides its button; a colour code RRGGBB other than "" and "000000" colours its
    // caption (without shadow), otherwise the caption keeps the label's colour (with shadow).
    void ShowMsgToUser(std::string_view Msg, engine::ui::TextAlignment TA, bool TapToClose,
                       std::string_view Btn1, std::string_view Btn2, std::string_view Btn3,
                       std::string_view Btn1Col, std::string_view Btn2Col, std::string_view Btn3Col) override;
    // Shows the box and ends on the first frame that finds an answer, never in the frame that
    // showed it; also (Result still -1) once the box is gone and no answer can come. Takes its
    // texts by value: the routine outlives the caller's temporaries.
    engine::Routine SyncShowMsgToUser(std::string Msg, engine::ui::TextAlignment TA, bool TapToClose,
                                      std::string Btn1, std::string Btn2, std::string Btn3,
                                      std::string Btn1Col, std::string Btn2Col, std::string Btn3Col) override;

    // A tap-to-close message without buttons, justified or left-aligned.
    void ShowMsgJustified(std::string_view Msg);
    void ShowMsgLeft(std::string_view Msg);
    // Who made the game and how to reach them.
    void ShowMsgAboutUs();
    // Opens the game's page in the store.
    void RateUs();

    // Shows or hides the waiting overlay.
    void EnableWaitingHang(bool enable);
    // Shows the overlay for Timer seconds (real ones with UnscaledTime) and hides it again. With
    // ShowCounter the counter label counts the seconds down (the nearest whole number, halves to
    // even) and is hidden again at the end; a Timer of 0 or less then shows nothing at all.
    engine::Routine SyncEnableWaitingHang(float Timer, bool UnscaledTime, bool ShowCounter);

    // The about text of ShowMsgAboutUs.
    static const char* const AboutUsText;

    // No manager, as at program start (part of the game's statics reset).
    static void ResetStatics();

  private:
    void ResolveParts();
};

}  // namespace game
