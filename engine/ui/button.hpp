#pragma once
// The touchable part of the widget toolkit: the touch area of a widget and the button that
// answers a press, a release and a click on it.
//
// A widget can be touched only while its object is active in the hierarchy and its
// WidgetCollider is enabled: a disabled collider is how a screen switches a control off
// without hiding it (a background that closes a dialog only for some messages). The widget
// layer's touch handling (touches.hpp) calls Press, Release and Click; tests and game code may
// call them too, with the same rules.

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/event/event.hpp"
#include "engine/reflect/action_list.hpp"

namespace engine::ui {

// The touch area of a widget: a rectangle in the object's local plane, Size wide and high
// around Center. Touchable while enabled and active (the component's own enabled flag).
class WidgetCollider : public Component {
  public:
    Vec2 Size{1, 1};
    Vec2 Center{0, 0};

    // Whether a point of the world's picture plane lies on the rectangle (edges included),
    // through the object's position, rotation and scale.
    bool Contains(Vec2 world_point) const;
};

// A control that runs its action lists (set in scene data) and then its events (for code)
// when it is pressed, released and clicked. Each call does nothing unless the button is
// interactable at that moment, and a press that comes from inside the same button's press (a
// list or listener that presses it again; likewise release and click) is logged and skipped.
class Button : public Component {
  public:
    ActionList OnPress;
    ActionList OnRelease;
    ActionList OnClick;
    Event<> Pressed;
    Event<> Released;
    Event<> Clicked;

    Button() = default;
    // A copy (Instantiate) takes the scene data's action lists but none of the code's
    // subscriptions, which belong to the original's listeners.
    Button(const Button& other)
        : Component(other), OnPress(other.OnPress), OnRelease(other.OnRelease), OnClick(other.OnClick) {}

    // Hooks the widget layer into the engine's touches when it is not yet.
    void Awake() override;

    // Enabled and active, with an enabled WidgetCollider on the same object.
    bool IsInteractable() const;

    // The finger went down on the button / came up / came up on the button it went down on.
    void Press();
    void Release();
    void Click();

  private:
    void Fire(const char* what, const ActionList& actions, const Event<>& event, bool& under_way);

    bool pressing_ = false;
    bool releasing_ = false;
    bool clicking_ = false;
};

}  // namespace engine::ui
