/*
 * Ties an interface object to its button's click, the end of the level and the hint player.
 * OnEnable subscribes and OnDisable unsubscribes, with one flag per subscription keeping the two
 * in step. A click is matched by object name and mostly passed to the level loader. Hints and the
 * level's end both switch the button through DisableEnableButton, whose remembered state keeps the
 * alpha balanced. The end of a level also starts EndScreen, a routine that goes on to the result
 * panel only on the object named "EndGame".
 */
#include "game/shell/ui_do_event.hpp"

#include <exception>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/event/event.hpp"
#include "engine/platform/log.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/widgets.hpp"
#include "game/ball/roll_the_ball.hpp"
#include "game/hints/class_hint_cp.hpp"
#include "game/progress/level_control.hpp"
#include "game/progress/sts.hpp"
#include "game/shared/my_utilities.hpp"
#include "game/shell/register_types.hpp"

namespace game {

namespace {

// Only the three scene flags are declared as fields; the subscription flags and the button's
// on/off state exist at run time alone.
void DeclareUiDoEvent(engine::TypeBuilder<UiDoEvent>& t) {
    t.Field("SubscribeForEndGame", &UiDoEvent::SubscribeForEndGame);
    t.Field("DisableThisOnEndGame", &UiDoEvent::DisableThisOnEndGame);
    t.Field("DisableOnHinting", &UiDoEvent::DisableOnHinting);
    t.Operation("OnClick", &UiDoEvent::OnClick);
    t.Operation("DisableEnableButton", &UiDoEvent::DisableEnableButton);
}

// The level loader, when there is one; a button pressed without one is logged and ignored.
LevelControl* Loader(std::string_view button) {
    LevelControl* loader = LevelControl::CI.Get();
    if (!loader) engine::LogError("UiDoEvent: \"{}\" pressed, but no level loader is running", button);
    return loader;
}

void ShowObject(engine::GameObject* g) {
    if (g) g->SetActive(true);
}

}  // namespace

void RegisterUiDoEventTypes() {
    engine::RegisterComponent<UiDoEvent>("UiDoEvent", &DeclareUiDoEvent);
}

void UiDoEvent::OnEnable() {
    // Without a Button the flag stays false, so a later enable looks for one again.
    if (auto* button = Owner().GetComponent<engine::ui::Button>(); button && !clicks_hooked_) {
        button->Clicked.Add(engine::Bind(this, &UiDoEvent::OnClick));
        clicks_hooked_ = true;
    }
    // Either flag needs the event: EndScreen dims for the one and reveals the panel by object
    // name.
    if ((SubscribeForEndGame || DisableThisOnEndGame) && !SubscribedEndGame) {
        RollTheBall::GameJustEnded.Add(engine::Bind(this, &UiDoEvent::OnGameJustEnded));
        SubscribedEndGame = true;
    }
    if (DisableOnHinting && !SubscribedHinting) {
        ClassHint_CP::hintingEv.Add(engine::Bind(this, &UiDoEvent::OnHinting));
        SubscribedHinting = true;
    }
}

void UiDoEvent::OnDisable() {
    if (clicks_hooked_) {
        if (auto* button = Owner().GetComponent<engine::ui::Button>())
            button->Clicked.Remove(engine::Bind(this, &UiDoEvent::OnClick));
        clicks_hooked_ = false;
    }
    // Tests what was actually subscribed, not the scene flags, so changing a flag in between
    // cannot leave a handler behind on the shared event.
    if (SubscribedEndGame) {
        RollTheBall::GameJustEnded.Remove(engine::Bind(this, &UiDoEvent::OnGameJustEnded));
        SubscribedEndGame = false;
    }
    if (SubscribedHinting) {
        ClassHint_CP::hintingEv.Remove(engine::Bind(this, &UiDoEvent::OnHinting));
        SubscribedHinting = false;
    }
}

void UiDoEvent::OnClick() {
    const std::string& name = Owner().Name();
    // Names must match exactly, including case.
    if (name == "BtnNextLevel") {
        if (LevelControl* loader = Loader(name)) loader->LoadNextLevel(false);
    } else if (name == "ResetBtn") {
        if (LevelControl* loader = Loader(name)) loader->ResetCurrentLevel();
    } else if (name == "BtnMainMenu") {
        // The page sound is a nicety: the way back to the menu never depends on it.
        try {
            if (STS* sts = STS::CI.Get()) sts->Sound(STS::SoundEffs::TurnThePage);
        } catch (const std::exception& e) {
            engine::LogWarning("UiDoEvent: the page sound failed: {}", e.what());
        }
        if (LevelControl* loader = Loader(name)) loader->LoadMainMenu();
    } else if (name == "BtnStartGame") {
        if (LevelControl* loader = Loader(name)) loader->LoadFirstUnPassedLevel();
    } else if (name == "CloseGameApp") {
        engine::Engine::Current().RequestQuit();
    }
    // "BtnShowHint" and every other name: the hint panel and the scene's own lists act.
}

void UiDoEvent::DisableEnableButton(bool Enable) {
    // Dimming multiplies the alpha and enabling divides it, so a repeated call would drift: 1.0
    // goes to 0.55 and back to 1.0, but dimming twice would give 0.3025.
    if (Enable == ThisButtonIsEnabled) return;
    ThisButtonIsEnabled = Enable;
    if (auto* collider = Owner().GetComponent<engine::ui::WidgetCollider>())
        collider->SetEnabled(Enable ? Enabled() : false);
    if (auto* sprite = Owner().GetComponent<engine::ui::UISprite>())
        sprite->SetAlpha(Enable ? sprite->Alpha() / kDimmedAlpha : sprite->Alpha() * kDimmedAlpha);
}

void UiDoEvent::OnHinting(bool IsHinting) {
    if (!DisableOnHinting) return;
    if (IsHinting) {
        DisableEnableButton(false);
        return;
    }
    // Once the level is over a button stays off, whatever the hint does.
    const RollTheBall* ball = RollTheBall::_CI.Get();
    // With no ball controller there is no ended level to respect, so the button comes back.
    if (!ball || !ball->GameEnded) DisableEnableButton(true);
}

void UiDoEvent::OnGameJustEnded(std::int16_t State) {
    StartRoutine(EndScreen(State));
}

engine::Routine UiDoEvent::EndScreen(std::int16_t State) {
    // Comes before the name and State checks, so a button with this flag goes off however the
    // level ended.
    if (DisableThisOnEndGame) DisableEnableButton(false);
    if (Owner().Name() != "EndGame") co_return;
    // On a win State is the number of stars, 1 to 3; 10 is a death. Any other value leaves the
    // panel hidden.
    const bool won = State >= 1 && State <= 3;
    if (!won && State != 10) co_return;
    co_await engine::WaitSeconds{won ? 1.48f : 0.75f};

    engine::GameObject* victory = MyUtilities::GetChildByName(&Owner(), "EndVictory");
    if (!victory) {
        engine::LogError("UiDoEvent: the end panel \"{}\" has no \"EndVictory\"", Owner().Path());
        co_return;
    }
    if (won) {
        engine::GameObject* stars = MyUtilities::GetChildByName(victory, "Stars");
        victory->SetActive(true);
        ShowObject(MyUtilities::GetChildByName(stars, "Star1"));
        // The waits add up: with State 3 the stars appear about 1.48, 1.98 and 2.48 seconds after
        // the end.
        if (State >= 2) {
            co_await engine::WaitSeconds{0.5f};
            ShowObject(MyUtilities::GetChildByName(stars, "Star2"));
        }
        if (State == 3) {
            co_await engine::WaitSeconds{0.5f};
            ShowObject(MyUtilities::GetChildByName(stars, "Star3"));
        }
        co_return;
    }
    // A death: the same panel, no stars, and no way on to the next level.
    if (engine::GameObject* next = MyUtilities::GetChildByName(victory, "BtnNextLevel")) {
        // Dims the next-level button's sprite directly, without touching the ThisButtonIsEnabled
        // of a UiDoEvent on it.
        if (auto* sprite = next->GetComponent<engine::ui::UISprite>())
            sprite->SetAlpha(sprite->Alpha() * kDimmedAlpha);
        if (auto* collider = next->GetComponent<engine::ui::WidgetCollider>()) collider->SetEnabled(false);
    }
    // Shown last, so the next-level button is already off when the panel appears.
    victory->SetActive(true);
}

}  // namespace game
