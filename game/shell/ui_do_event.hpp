#pragma once
// UiDoEvent: what a button of the interface does, decided by the name of its object, so menu
// and in-level buttons need no code of their own. On the end-of-level panel ("EndGame") it
// reveals the result; on any button it can dim and switch off the button while a hint plays or
// once the level is over.
//
// The names it answers: "BtnNextLevel" (the next level, behind its stage's star gate),
// "ResetBtn" (the level again), "BtnMainMenu" (page sound, then the main menu), "BtnStartGame"
// (the first level not yet finished), "CloseGameApp" (closes the game). Any other name, the hint
// button "BtnShowHint" among them, does nothing here. A click arrives through the Button on the
// same object, so a dimmed button (its WidgetCollider off) takes none.
//
// The end screen, under "EndGame": "EndVictory" (hidden in the scene) with "Stars" holding the
// hidden "Star1".."Star3", and "BtnNextLevel". A win shows the panel 1.48 s after the end and
// the stars one by one, half a second apart; a death shows it after 0.75 s with the next-level
// button dimmed and dead.

#include <cstdint>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"

namespace game {

class UiDoEvent : public engine::Component {
  public:
    // --- scene data ------------------------------------------------------------------------------
    bool SubscribeForEndGame = false;   // listen to the end of the level (the "EndGame" panel)
    bool DisableThisOnEndGame = false;  // dim and switch off this button when the level ends
    bool DisableOnHinting = false;      // dim and switch off this button while a hint plays

    // --- state -----------------------------------------------------------------------------------
    bool SubscribedEndGame = false;
    bool SubscribedHinting = false;
    bool ThisButtonIsEnabled = true;

    // What the dimming multiplies a sprite's alpha by.
    static constexpr float kDimmedAlpha = 0.55f;

    void OnEnable() override;
    void OnDisable() override;

    // The click of this object's button: the action its name stands for.
    void OnClick();
    // Switches the button off (collider off, sprite alpha x 0.55) or back on; asking twice for
    // the same state does nothing, so the alpha comes back exactly once.
    void DisableEnableButton(bool Enable);

    // Heard from the hint player and the ball controller while subscribed.
    void OnHinting(bool IsHinting);
    void OnGameJustEnded(std::int16_t State);

  private:
    engine::Routine EndScreen(std::int16_t State);
    bool clicks_hooked_ = false;
};

}  // namespace game
