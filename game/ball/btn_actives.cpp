/*
 * Runs one ability button from setup to click. Awake takes the ability from the object's name and
 * hooks the click, and Start loads the uses from the level's budget or hides the button. Player
 * clicks and hint requests both end in OnClick, which filters them and passes them to the ball
 * controller. Each use spent goes through ConsumeUse, which writes the count back to the level so
 * that the bonus stars follow it. The speed buttons share SpeedLis so that one of them at most
 * stays lit after a change.
 */
#include "game/ball/btn_actives.hpp"

#include <algorithm>

#include "engine/core/time.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/widgets.hpp"
#include "game/ball/level_properties.hpp"
#include "game/ball/register_types.hpp"
#include "game/ball/roll_the_ball.hpp"
#include "game/ball/hint_signals.hpp"
#include "game/shared/my_utilities.hpp"

namespace game {

using engine::GameObject;
using Mode = StaticValues::BallSpeedMode;

namespace {

void DeclareBtnActives(engine::TypeBuilder<BtnActives>& t) {
    t.Field("ThisAbil", &BtnActives::ThisAbil);
    t.Operation("OnClick", &BtnActives::OnClick);
    t.Operation("SetLbl", &BtnActives::SetLbl);
    t.Operation("DeActiveSprite", &BtnActives::DeActiveSprite);
}

}  // namespace

void RegisterBtnActivesTypes() {
    engine::RegisterComponent<BtnActives>("BtnActives", &DeclareBtnActives);
}

std::vector<BtnActives*> BtnActives::SpeedLis;

namespace {

// Counts from here up are shown as the infinity sign and are not reduced by use.
constexpr int kUnlimited = 1000;

}  // namespace

// A name that matches none of the four leaves ThisAbil as the scene data or the default set it.
void BtnActives::SetThisAbil() {
    const std::string& name = Owner().Name();
    if (name == "BtnX0")
        ThisAbil = Abilities::X0;
    else if (name == "BtnX2")
        ThisAbil = Abilities::X2;
    else if (name == "BtnaPassWall")
        ThisAbil = Abilities::PassWall;
    else if (name == "BtnBang")
        ThisAbil = Abilities::Bang;
}

// --- lifecycle -----------------------------------------------------------------------------------

void BtnActives::Awake() {
    SetThisAbil();
    if (Owner().Name().starts_with("BtnX") && !in_speed_list_) {
        SpeedLis.push_back(this);
        in_speed_list_ = true;
    }
    if (auto* button = Owner().GetComponent<engine::ui::Button>())
        button->Clicked.Add(engine::Bind(this, &BtnActives::OnClick));
}

void BtnActives::OnEnable() {
    // Far enough in the past that the first press passes the time check in OnClick.
    LastBtnPress = -1000;
    // Once: a button shown again must not answer one hint request twice.
    if (!listening_) HintSignals::CAN.Add(engine::Bind(this, &BtnActives::ClassHint_CP_CAN));
    listening_ = true;
}

void BtnActives::OnDisable() {}

void BtnActives::OnDestroy() {
    if (listening_) HintSignals::CAN.Remove(engine::Bind(this, &BtnActives::ClassHint_CP_CAN));
    listening_ = false;
    if (auto* button = Owner().GetComponent<engine::ui::Button>())
        button->Clicked.Remove(engine::Bind(this, &BtnActives::OnClick));
    // The list holds plain pointers, so a destroyed button must leave it before SpeedClick walks
    // it again.
    if (in_speed_list_) std::erase(SpeedLis, this);
    in_speed_list_ = false;
}

void BtnActives::Start() {
    lbl = nullptr;
    Counter = 0;
    LevelProperties* level = LevelProperties::_CI.Get();
    const std::int16_t* budget = level ? level->Budget(ThisAbil) : nullptr;
    // An ability the level does not grant hides its whole button, and the rest of the setup is
    // skipped.
    if (!budget || *budget <= 0) {
        Owner().SetActive(false);
        return;
    }
    Counter = *budget;
    ActiveSpr = Owner().FindChild("ActiveSprite");
    // The sprite is really switched off here because DeActiveSprite acts on changes of
    // SpriteActive alone; the flag and the object must start out equal.
    if (ActiveSpr) ActiveSpr->SetActive(false);
    SpriteActive = false;
    if (GameObject* counter_label = Owner().FindChild("CounterLabel"))
        lbl = counter_label->GetComponent<engine::ui::Label>();
    SetLbl();
    CheckStarAbilities();
}

// --- uses and the star indicator -----------------------------------------------------------------

void BtnActives::SetLbl() {
    if (!lbl) return;
    lbl->Text = static_cast<int>(Counter) >= kUnlimited ? "\u221E" : Counter.ToString();
}

void BtnActives::DeActiveSprite(bool Active) {
    if (!ActiveSpr) return;
    if (Active && !SpriteActive) ActiveSpr->SetActive(true);
    if (!Active && SpriteActive) ActiveSpr->SetActive(false);
    SpriteActive = Active;
}

void BtnActives::CheckStarAbilities() {
    CheckForStarAbil = LevelProperties::HasStarsAbilities(ThisAbil);
    if (!CheckForStarAbil) return;
    // Taken while the budget is still full, so this is the highest number of stars the button can
    // show. It also picks the "1S" or "2S" picture set.
    TotalAbilityStars = LevelProperties::StarsFromAbilities(ThisAbil);
    if (!abilStarTrans) abilStarTrans = MyUtilities::GetChildByName(&Owner(), "AbilStar");
    if (abilStarTrans) {
        abilStarTrans->SetActive(true);
        if (!abilStarTransNS)
            abilStarTransNS =
                MyUtilities::GetChildByName(abilStarTrans.Get(), TotalAbilityStars == 1 ? "1S" : "2S");
        if (abilStarTransNS) abilStarTransNS->SetActive(true);
    }
    UpdateAbilityStars();
}

void BtnActives::UpdateAbilityStars() {
    // The budget is written first because StarsFromAbilities counts from it. With thresholds 1 and
    // 2, going from 2 uses left to 1 takes the stars from 2 to 1.
    if (LevelProperties* level = LevelProperties::_CI.Get())
        if (std::int16_t* budget = level->Budget(ThisAbil))
            *budget = static_cast<std::int16_t>(static_cast<int>(Counter));
    SetAbilStarSprites(LevelProperties::StarsFromAbilities(ThisAbil));
}

void BtnActives::SetAbilStarSprites(int stars) {
    // A set has one picture more than its stars, for zero: G0 to G2 for two stars, G0 and G1 for
    // one. Other totals change no picture.
    const int shown = TotalAbilityStars == 2 ? 3 : TotalAbilityStars == 1 ? 2 : 0;
    if (!abilStarTransNS || stars < 0 || stars >= shown) return;
    for (int i = 0; i < shown; ++i)
        if (GameObject* g = abilStarTransNS->FindChild("G" + std::to_string(i))) g->SetActive(i == stars);
}

void BtnActives::ConsumeUse() {
    if (static_cast<int>(Counter) < kUnlimited) Counter = static_cast<int>(Counter) - 1;
    UpdateAbilityStars();
}

// --- clicks --------------------------------------------------------------------------------------

void BtnActives::ClassHint_CP_CAN(std::int16_t abil) {
    // A request reaches every listening button, and just the one with the matching ability goes
    // on.
    if (abil < 0 || abil > 3 || abil != static_cast<std::int16_t>(ThisAbil)) return;
    // Must be set before OnClick, which would otherwise drop the press while hinting locks the
    // buttons.
    ItsFromHint = true;
    OnClick();
}

void BtnActives::OnClick() {
    if (RollTheBall::LockedByHinting && !ItsFromHint) return;
    // Cleared before the time check, so a request dropped there cannot let a later player click
    // through the lock.
    ItsFromHint = false;
    const float now = static_cast<float>(engine::Time::TimeSinceStart());
    if (now < LastBtnPress + 0.1f) return;
    LastBtnPress = now;
    RollTheBall* ball = RollTheBall::_CI.Get();
    switch (ThisAbil) {
        case Abilities::X0:
            SpeedClick(static_cast<int>(Mode::Zero));
            break;
        case Abilities::X2:
            SpeedClick(static_cast<int>(Mode::Fast));
            break;
        case Abilities::PassWall: {
            if (!ball) break;
            if (!TC)
                if (GameObject* active = MyUtilities::GetChildByName(&Owner(), "ActiveSprite"))
                    TC = active->GetComponent<engine::ui::TweenColor>();
            const int r = ball->TogglePassObstacles(Counter, TC.Get(), false);
            // A result of 1 lights the sprite and costs a use, -1 puts it out for free, and other
            // results change neither.
            if (r == 1 || r == -1) DeActiveSprite(r == 1);
            if (r == 1) ConsumeUse();
            break;
        }
        case Abilities::Bang:
            if (ball && static_cast<int>(Counter) > 0) {
                ConsumeUse();
                // The next accepted press comes at least half a second later.
                LastBtnPress += 0.4f;
                ball->Bang();
            }
            break;
        default:
            break;
    }
    SetLbl();
}

void BtnActives::SpeedClick(int requested_mode) {
    RollTheBall* ball = RollTheBall::_CI.Get();
    if (!ball) return;
    const Mode requested = static_cast<Mode>(requested_mode);
    if (requested == RollTheBall::BSM) {
        ball->ChangeBallSpeed(requested);  // the mode that is on: back to normal, for free
        DeActiveSprite(false);
        return;
    }
    // Checked after the switch-off case, so a mode bought with the last use can still be turned
    // off at 0 uses.
    if (static_cast<int>(Counter) <= 0) return;
    ball->ChangeBallSpeed(requested);
    ConsumeUse();
    // All speed buttons go dark before this one lights up; in the other order the loop would put
    // this one out too.
    for (BtnActives* b : SpeedLis) b->DeActiveSprite(false);
    DeActiveSprite(true);
}

}  // namespace game
