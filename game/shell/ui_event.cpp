/*
 * Runs a scene-made list of calls when a button is clicked, and hides the rate-us object from
 * players whose save record does not qualify. UiEvent holds its click subscription from OnEnable
 * to OnDisable; DisableRateUs decides once, in Start.
 */
#include "game/shell/ui_event.hpp"

#include "engine/core/game_object.hpp"
#include "engine/event/event.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/ui/button.hpp"
#include "game/progress/sts.hpp"
#include "game/progress/values_to_save.hpp"
#include "game/shell/register_types.hpp"

namespace game {

namespace {

void DeclareUiEvent(engine::TypeBuilder<UiEvent>& t) {
    t.Field("onClick", &UiEvent::onClick);
    t.Operation("Click", &UiEvent::Click);
}

void DeclareDisableRateUs(engine::TypeBuilder<DisableRateUs>& t) {
    t.Operation("OpenAppPage", &DisableRateUs::OpenAppPage);
}

}  // namespace

void RegisterUiEventTypes() {
    engine::RegisterComponent<UiEvent>("UiEvent", &DeclareUiEvent);
    engine::RegisterComponent<DisableRateUs>("DisableRateUs", &DeclareDisableRateUs);
}

// --- UiEvent -----------------------------------------------------------------------------------

void UiEvent::OnEnable() {
    // Guards against adding the handler twice, which would run the list twice per click.
    if (hooked_) return;
    if (auto* button = Owner().GetComponent<engine::ui::Button>()) {
        button->Clicked.Add(engine::Bind(this, &UiEvent::Click));
        hooked_ = true;
    }
}

void UiEvent::OnDisable() {
    if (!hooked_) return;
    if (auto* button = Owner().GetComponent<engine::ui::Button>())
        button->Clicked.Remove(engine::Bind(this, &UiEvent::Click));
    hooked_ = false;
}

void UiEvent::Click() {
    onClick.Invoke();
}

// --- DisableRateUs -----------------------------------------------------------------------------

bool DisableRateUs::PlayerMayRate() {
    const ValuesToSave* vs = STS::VS();
    // No save record counts as a new player, and so does a launch count of 1; from 2 on, the
    // levels seen decide.
    if (!vs || vs->GameLaunchCount <= 1) return false;
    return STS::GetLevelHasSeen("9") || STS::GetLevelHasSeen("10") || STS::GetLevelHasSeen("11");
}

void DisableRateUs::Start() {
    // Deactivates the whole object, and nothing in this class turns it back on.
    if (!PlayerMayRate()) Owner().SetActive(false);
}

void DisableRateUs::OpenAppPage() {
    STS::OpenAppPage();
}

}  // namespace game
