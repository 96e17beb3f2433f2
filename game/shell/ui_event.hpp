#pragma once
// Two small companions of the interface's buttons: UiEvent, a click that runs a list of calls
// set up in the scene, and DisableRateUs, which keeps the rate-us button away from new players.

#include "engine/core/component.hpp"
#include "engine/reflect/action_list.hpp"

namespace game {

// On a button: each click of the Button on the same object runs onClick, in list order.
class UiEvent : public engine::Component {
  public:
    engine::ActionList onClick;

    void OnEnable() override;
    void OnDisable() override;
    // What a click does; an empty list does nothing.
    void Click();

  private:
    bool hooked_ = false;
};

// On the rate-us button: before its first frame the button stays shown only for a player who
// has started the game more than once and has seen one of the levels 9, 10 and 11.
class DisableRateUs : public engine::Component {
  public:
    void Start() override;
    // Whether the save record lets the button show.
    static bool PlayerMayRate();
    // The button's click: the game's page in the store. The button calls it here, on itself,
    // because the menu's own copy of the run-long services steps aside after a return to the
    // menu, and a call aimed at that copy would go nowhere.
    void OpenAppPage();
};

}  // namespace game
