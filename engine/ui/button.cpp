/*
 * Tests whether a world point lies on a widget's touch area and runs a button's reactions to
 * touches. Press, Release and Click each hand Fire their own action list, event and flag, and Fire
 * does the shared checks before running anything. Whether the button reacts is worked out afresh
 * at each call from the colliders on its object, so nothing has to be updated when one is switched
 * off.
 */
#include "engine/ui/button.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/platform/log.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/ui/register_types.hpp"
#include "engine/ui/touches.hpp"

namespace engine::ui {

namespace {

void DeclareWidgetCollider(TypeBuilder<WidgetCollider>& t) {
    t.Field("Size", &WidgetCollider::Size);
    t.Field("Center", &WidgetCollider::Center);
}

void DeclareButton(TypeBuilder<Button>& t) {
    t.Field("OnPress", &Button::OnPress);
    t.Field("OnRelease", &Button::OnRelease);
    t.Field("OnClick", &Button::OnClick);
    t.Operation("Press", &Button::Press);
    t.Operation("Release", &Button::Release);
    t.Operation("Click", &Button::Click);
}

}  // namespace

void RegisterButtonTypes() {
    RegisterComponent<WidgetCollider>("WidgetCollider", &DeclareWidgetCollider);
    RegisterComponent<Button>("Button", &DeclareButton);
}

bool WidgetCollider::Contains(Vec2 world_point) const {
    // Taking the point into local space lets Size and Center be compared unscaled. With Size.x 2
    // and Center.x 0.5, local x from -0.5 to 1.5 is inside; local z is ignored.
    const Vec3 local = GetTransform().InverseTransformPoint(Vec3(world_point, 0.0f));
    return std::abs(local.x - Center.x) <= Size.x * 0.5f && std::abs(local.y - Center.y) <= Size.y * 0.5f;
}

void Button::Awake() {
    WidgetTouches::Of(Engine::Current());
}

bool Button::IsInteractable() const {
    if (!IsActiveAndEnabled()) return false;
    // One enabled collider is enough, and an object with none can't be touched.
    for (const WidgetCollider* collider : Owner().GetComponents<WidgetCollider>())
        if (collider->Enabled()) return true;
    return false;
}

void Button::Press() {
    Fire("Press", OnPress, Pressed, pressing_);
}
void Button::Release() {
    Fire("Release", OnRelease, Released, releasing_);
}
void Button::Click() {
    Fire("Click", OnClick, Clicked, clicking_);
}

void Button::Fire(const char* what, const ActionList& actions, const Event<>& event, bool& under_way) {
    if (!IsInteractable()) return;
    if (under_way) {
        LogError("Button \"{}\": {} from inside its own {}; skipped", Owner().Path(), what, what);
        return;
    }
    // The destructor clears the flag on every way out, an exception from a listener included; a
    // flag left set would block that call for good. Each kind has its own flag, so a Click made
    // from inside Press still runs.
    struct UnderWay {
        bool& flag;
        ~UnderWay() { flag = false; }
    } guard{under_way = true};
    // Both are decided at the start: a call that hides the dialog this button sits on still
    // lets the code's listeners hear the click that did it.
    actions.Invoke();
    event.Invoke();
}

}  // namespace engine::ui
