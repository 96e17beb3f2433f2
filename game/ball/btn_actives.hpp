#pragma once
// BtnActives: the on-screen button of one ability. It shows the uses left, fires the ability
// through the ball controller, shows while its ability is on, shows the bonus stars still to be
// had for not spending uses, and obeys presses asked for by hint playback. While a hint plays,
// the player's own clicks are ignored.
//
// The ability comes from the object's name ("BtnX0", "BtnX2", "BtnaPassWall", "BtnBang"); the
// button needs a Button on its object, whose clicks it takes.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"
#include "game/ball/btn_actives_fwd.hpp"
#include "game/shared/value_types.hpp"

namespace engine::ui {
class Label;
class TweenColor;
}  // namespace engine::ui

namespace game {

class BtnActives : public engine::Component {
  public:
    using Abilities = BtnActivesAbilities;

    intAC Counter = 0;  // uses left; 1000 or more is unlimited
    engine::Ref<engine::ui::Label> lbl;
    engine::Ref<engine::GameObject> ActiveSpr;
    bool SpriteActive = false;
    engine::Ref<engine::ui::TweenColor> TC;
    float LastBtnPress = -1000;
    // The speed buttons of the level (objects named "BtnX..."), in the order they were made.
    static std::vector<BtnActives*> SpeedLis;
    bool ItsFromHint = false;
    bool CheckForStarAbil = false;
    engine::Ref<engine::GameObject> abilStarTrans, abilStarTransNS;
    int TotalAbilityStars = 0;
    Abilities ThisAbil = Abilities::X0;

    void SetThisAbil();
    // The button was clicked (by the player, or by a hint request just before).
    void OnClick();
    // A hint step asks for an ability; this button answers when it is its own.
    void ClassHint_CP_CAN(std::int16_t abil);
    void SetLbl();
    void DeActiveSprite(bool Active);
    void CheckStarAbilities();
    void UpdateAbilityStars();
    void SetAbilStarSprites(int stars);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void ConsumeUse();
    void SpeedClick(int requested_mode);
    bool listening_ = false;  // subscribed to the hint requests
    bool in_speed_list_ = false;
};

}  // namespace game
