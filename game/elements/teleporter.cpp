#include "game/elements/teleporter.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/reflect/type_registry.hpp"
#include "game/ball/roll_the_ball.hpp"
#include "game/elements/magnets.hpp"
#include "game/elements/register_types.hpp"

namespace game {

using engine::GameObject;
using engine::Vec3;

namespace {

void DeclareTeleporter(engine::TypeBuilder<Teleporter>& t) {
    t.Field("Destination", &Teleporter::Destination);
    t.Operation("ResetTrigger", &Teleporter::ResetTrigger);
}

}  // namespace

void RegisterTeleporterTypes() {
    engine::RegisterComponent<Teleporter>("Teleporter", &DeclareTeleporter);
}

void Teleporter::OnTriggerEnter2D(engine::physics::Collider2D& other) {
    if (JustTeleported || !other.Owner().CompareTag("BallGoal")) return;
    GameObject* destination = Destination.Get();
    if (!destination) return;
    if (!destTel) destTel = destination->GetComponent<Teleporter>();
    if (destTel) StartRoutine(TeleportNow(&other.Owner()));
}

engine::Routine Teleporter::TeleportNow(engine::Ref<GameObject> Ball) {
    if (!Ball) co_return;
    RollTheBall::LockMovement = true;
    ++holding_;
    if (auto* body = Ball->GetComponent<engine::physics::Rigidbody2D>()) body->SetVelocity({0, 0});
    const Vec3 scale0 = Ball->GetTransform().LocalScale();
    float s = 1;

    do {
        s -= ScaleRate * engine::Time::DeltaTime();
        Ball->GetTransform().SetLocalScale(scale0 * s);
        co_await engine::NextFrame{};
        if (!Ball) {
            Release();
            co_return;
        }
    } while (s > JumpScale);

    if (Teleporter* arrival = destTel.Get()) arrival->JustTeleported = true;
    if (GameObject* destination = Destination.Get()) {
        // A box holding the ball lets go: its weld would pull the ball back across the board.
        if (auto* body = Ball->GetComponent<engine::physics::Rigidbody2D>()) MagnetBox::LetGoOf(*body);
        // The same offset from the arrival gate's centre as from this one's.
        const Vec3 offset = Owner().GetTransform().Position() - Ball->GetTransform().Position();
        const Vec3 arrival = destination->GetTransform().Position() - offset;
        Ball->GetTransform().SetPosition(arrival);
        // A push handed to the body this frame (a belt under the gate) was aimed from where the
        // ball stood and would put it back there; it lands at the arrival gate instead.
        if (auto* body = Ball->GetComponent<engine::physics::Rigidbody2D>())
            body->MovePosition(engine::Vec2(arrival.x, arrival.y));
    }

    while (s < 1) {
        s += ScaleRate * engine::Time::DeltaTime();
        Ball->GetTransform().SetLocalScale(scale0 * s);
        co_await engine::NextFrame{};
        if (!Ball) {
            Release();
            co_return;
        }
    }
    Ball->GetTransform().SetLocalScale(scale0);
    Release();
}

void Teleporter::Release() {
    if (holding_ == 0) return;
    --holding_;
    RollTheBall::LockMovement = false;
}

void Teleporter::OnDisable() {
    // The gate's routines end with it; the magnet they held is given back.
    while (holding_ > 0) Release();
}

void Teleporter::AddOverlayShapes(std::vector<engine::DebugLine>& out) const {
    // Dim while the gate ignores the ball it just sent here.
    constexpr engine::ColorRGBA kArmed{0.35f, 0.85f, 1.0f, 0.9f};
    constexpr engine::ColorRGBA kResting{0.35f, 0.85f, 1.0f, 0.35f};
    const GameObject* destination = Destination.Get();
    if (!destination) return;
    engine::AppendArrow(out, engine::Vec2(GetTransform().Position()),
                        engine::Vec2(destination->GetTransform().Position()),
                        JustTeleported ? kResting : kArmed, 0.35f);
}

}  // namespace game
