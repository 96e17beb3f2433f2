#pragma once
// Component: a piece of behaviour on a GameObject. The engine calls its lifecycle steps:
//
//   Awake       once, when the object is first active in the hierarchy (even if disabled)
//   OnEnable    each time the component becomes enabled on an object active in the hierarchy
//   Start       once, before the component's first frame step (only while enabled)
//   Update      every frame, while enabled and active
//   LateUpdate  every frame after all Updates and due routines
//   FixedUpdate every physics step
//   OnDisable   each time it stops being enabled-and-active (also before destruction)
//   OnDestroy   once, when destroyed (only if it was awoken)
//
// A component is visited each frame only if its class overrides Update, LateUpdate or
// FixedUpdate: a component without a per-frame step costs nothing per frame.

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/ref.hpp"

namespace engine {

class GameObject;
class Transform;
class Routine;
struct RoutineId;
void Destroy(Object* object);

// Which per-frame steps a component class overrides.
enum StepMask : std::uint8_t {
    kStepNone = 0,
    kStepUpdate = 1,
    kStepLateUpdate = 2,
    kStepFixedUpdate = 4,
};

class Component : public Object {
  public:
    Component() = default;
    Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
    ~Component() override;

    GameObject& Owner() const { return *owner_; }
    Transform& GetTransform() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Routines belong to the component that starts them and end with its object's
    // deactivation or destruction. Starting runs the routine at once up to its first wait.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    std::uint8_t Steps() const { return steps_; }
    bool MarkedForDestroy() const { return destroying_; }
    bool Awoken() const { return awoken_; }
    bool Started() const { return started_; }

    // A copy of this component, unattached, for Instantiate; nullptr when its class cannot be
    // copied.
    std::unique_ptr<Component> Clone() const { return clone_ ? clone_(*this) : nullptr; }

  private:
    template <class T>
    friend std::unique_ptr<T> MakeComponent();
    using CloneFn = std::unique_ptr<Component> (*)(const Component&);

    friend class GameObject;
    friend class Engine;
    friend class RoutineScheduler;
    friend void Destroy(Object*);

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;        // OnEnable has run and OnDisable has not since
    bool destroying_ = false;  // marked for destruction at the end of the frame
    std::uint8_t steps_ = kStepNone;
    CloneFn clone_ = nullptr;
    std::int32_t step_slot_[3] = {-1, -1, -1};  // positions in the engine's step lists
    std::vector<std::uint32_t> routines_;       // slots of the routines it started
};

// Detect, from the class alone, which per-frame steps T overrides.
template <class T>
constexpr std::uint8_t StepsOf() {
    std::uint8_t m = kStepNone;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kStepUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kStepLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kStepFixedUpdate;
    return m;
}

// Makes a component of class T, unattached, knowing its per-frame steps and how to copy it.
// Every component the engine holds is made here (AddComponent, scene files, Instantiate).
template <class T>
std::unique_ptr<T> MakeComponent() {
    static_assert(std::is_base_of_v<Component, T>, "a component derives from engine::Component");
    auto c = std::make_unique<T>();
    c->steps_ = StepsOf<T>();
    if constexpr (std::is_copy_constructible_v<T>) {
        c->clone_ = [](const Component& from) -> std::unique_ptr<Component> {
            auto copy = std::make_unique<T>(static_cast<const T&>(from));
            copy->steps_ = from.steps_;
            copy->clone_ = from.clone_;
            return copy;
        };
    }
    return c;
}

}  // namespace engine
