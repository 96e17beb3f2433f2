/*
 * Carries wooden bodies and pushes the goal ball along a belt while its texture scrolls. The
 * trigger callbacks only record what is on the belt, in transs and IsGoalBallOnRail; Update then
 * does the moving, once a frame and only while Started. Awake has to come first, since it fixes
 * the belt's velocity and the texture's base offset. The sign DirectionLeft multiplies scroll,
 * carry and push alike, so flipping it needs no other change.
 */
#include "game/elements/convey_belt.hpp"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/reflect/type_registry.hpp"
#include "game/ball/roll_the_ball.hpp"
#include "game/elements/register_types.hpp"

namespace game {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// Only the level's settings are declared as fields; transs, count, AddVelocity and the other state
// are set at run time.
void DeclareConveyBelt(engine::TypeBuilder<ConveyBelt>& t) {
    t.Field("render", &ConveyBelt::render);
    t.Field("Speed", &ConveyBelt::Speed);
    t.Field("ForceUseTransform", &ConveyBelt::ForceUseTransform);
    t.Operation("ChangeDirection", &ConveyBelt::ChangeDirection);
    t.Operation("ToggleStopStart", &ConveyBelt::ToggleStopStart);
}

}  // namespace

void RegisterConveyBeltTypes() {
    engine::RegisterComponent<ConveyBelt>("ConveyBelt", &DeclareConveyBelt);
}

void ConveyBelt::Awake() {
    transs.clear();
    IsGoalBallOnRail = false;
    count = 0;
    const Vec3 along = Owner().GetTransform().Right();
    const float length = glm::length(along);
    // Speed 0.5 gives 0.2 units per second against Right(). The length test keeps a zero axis from
    // dividing by zero. The velocity takes Speed only here, so changing Speed later alters the
    // scroll but not the carrying.
    AddVelocity = (length > 0 ? along / length : Vec3(0)) * 0.4f * -Speed;
    DirectionLeft = 1;
    // The belt scrolls a material of its own, not every belt's.
    if (engine::Renderer* surface = render.Get()) MatOffset = surface->MaterialInstance().TextureOffset;
    MatOffsetX = 0;
}

// Enabling starts the belt again even if ToggleStopStart had stopped it.
void ConveyBelt::OnEnable() {
    Started = true;
}

void ConveyBelt::Update() {
    if (!Started) return;
    const float dt = engine::Time::DeltaTime();
    Scroll(dt);
    Carry(dt);
    // IsGoalBallOnRail stays set during pass-wall, so the push resumes by itself if the ball is
    // still on the belt afterwards.
    if (IsGoalBallOnRail && !RollTheBall::CanPassObstacles())
        if (RollTheBall* ball = RollTheBall::_CI.Get()) {
            const Vec3 push = static_cast<float>(DirectionLeft) * AddVelocity * dt;
            ball->OtherForce(Vec2(push), true);
        }
}

void ConveyBelt::Scroll(float dt) {
    // At Speed 0.5 this adds 0.05 a second, so the texture comes round every 20 seconds.
    MatOffsetX += Speed * dt * 0.1f;
    if (MatOffsetX > 1) MatOffsetX -= 1;
    if (engine::Renderer* surface = render.Get())
        surface->MaterialInstance().TextureOffset =
            Vec2(MatOffset.x + MatOffsetX * DirectionLeft, MatOffset.y);
}

void ConveyBelt::Carry(float dt) {
    if (count <= 0) return;
    const Vec3 step = static_cast<float>(DirectionLeft) * AddVelocity * dt;
    for (std::size_t i = 0; i < transs.size(); ++i) {
        auto& [object, body] = transs[i];
        if (!object) {
            // Gone from the world without leaving: dropped, and the pass starts over.
            transs.erase(transs.begin() + static_cast<std::ptrdiff_t>(i));
            // The largest index wraps to 0 at the loop's ++i, so no entry is skipped after the
            // erase.
            i = static_cast<std::size_t>(-1);
            continue;
        }
        if (engine::physics::Rigidbody2D* rb = body.Get())
            rb->MovePosition(rb->Position() + Vec2(step) * 1.08f);
        else
            object->GetTransform().SetPosition(object->GetTransform().Position() + step);
    }
}

bool ConveyBelt::Carries(const GameObject& object) const {
    return std::any_of(transs.begin(), transs.end(),
                       [&](const auto& entry) { return entry.first.Get() == &object; });
}

void ConveyBelt::OnTriggerEnter2D(engine::physics::Collider2D& other) {
    GameObject& object = other.Owner();
    if (object.CompareTag("MovableWood")) {
        // An object with several colliders can enter more than once; a second entry would move it
        // twice a frame.
        if (Carries(object)) return;
        engine::Ref<engine::physics::Rigidbody2D> body;
        if (!ForceUseTransform) body = object.GetComponent<engine::physics::Rigidbody2D>();
        transs.emplace_back(&object, body);
        ++count;
    } else if (object.CompareTag("BallGoal")) {
        IsGoalBallOnRail = true;
    }
}

void ConveyBelt::OnTriggerExit2D(engine::physics::Collider2D& other) {
    GameObject& object = other.Owner();
    if (object.CompareTag("MovableWood")) {
        const auto found = std::find_if(transs.begin(), transs.end(),
                                        [&](const auto& entry) { return entry.first.Get() == &object; });
        // An exit without an entry must not lower count, as Carry does nothing once it reaches
        // zero.
        if (found == transs.end()) return;
        transs.erase(found);
        --count;
    } else if (object.CompareTag("BallGoal")) {
        IsGoalBallOnRail = false;
    }
}

void ConveyBelt::AddOverlayShapes(std::vector<engine::DebugLine>& out) const {
    constexpr engine::ColorRGBA kRunning{1.0f, 0.9f, 0.3f, 0.95f};
    constexpr engine::ColorRGBA kStopped{1.0f, 0.9f, 0.3f, 0.35f};
    const float length = glm::length(AddVelocity);
    // A belt with Speed 0 has no direction to draw, and its zero length must not be divided by.
    if (length <= 0) return;
    const Vec2 at(GetTransform().Position());
    const Vec2 dir = Vec2(AddVelocity) / length * static_cast<float>(DirectionLeft);
    engine::AppendArrow(out, at, at + dir * 1.2f, Started ? kRunning : kStopped, 0.35f);
}

}  // namespace game
