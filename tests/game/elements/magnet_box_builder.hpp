#pragma once
// A movable magnet box for tests on the ball test level: a body tagged and layered
// "MovableWood" with a solid square, and below it a grip, a trigger circle on "HitPlayerOnly"
// carrying the MagnetBox, as a level holds one. The grip has a kinematic body of its own, which
// follows the box, so that the explosion (which passes over colliders without a body) finds it. Built
// detached and adopted, so the colliders are made with these settings.

#include <memory>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/layers.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "game/elements/magnets.hpp"

namespace magnettest {

constexpr int kMovableWood = 10;
constexpr int kHitPlayerOnly = 13;

struct BoxSetup {
    engine::Vec3 at{0.5f, -1, 0};
    std::string name = "WoodMagnet";
    float grip_radius = 0.45f;
    float mass = 1;
    int grips = 1;
};

// The box's body; its grips are its children "Grip0", "Grip1", ...
inline engine::GameObject& MagnetBoxBody(engine::Engine& engine, const BoxSetup& setup = {}) {
    engine::Layers::SetName(kMovableWood, "MovableWood");
    auto body = engine::GameObject::CreateDetached(setup.name);
    body->SetTag("MovableWood");
    body->SetLayer(kMovableWood);
    body->GetTransform().SetPosition(setup.at);
    auto& rb = body->AddComponent<engine::physics::Rigidbody2D>();
    rb.GravityScale = 0;
    rb.Mass = setup.mass;
    rb.LinearDrag = 1;
    body->AddComponent<engine::physics::BoxCollider2D>().Size = engine::Vec2(0.4f, 0.4f);
    for (int i = 0; i < setup.grips; ++i) {
        auto grip = engine::GameObject::CreateDetached("Grip" + std::to_string(i));
        grip->SetLayer(kHitPlayerOnly);
        grip->AddComponent<engine::physics::Rigidbody2D>().BodyType =
            engine::physics::RigidbodyType2D::Kinematic;
        auto& trigger = grip->AddComponent<engine::physics::CircleCollider2D>();
        trigger.IsTrigger = true;
        trigger.Radius = setup.grip_radius;
        grip->AddComponent<game::MagnetBox>();
        body->AttachChild(std::move(grip));
    }
    return engine.AdoptRoot(std::move(body));
}

inline game::MagnetBox& Grip(const engine::GameObject& body, int i = 0) {
    return *body.Child(i)->GetComponent<game::MagnetBox>();
}

}  // namespace magnettest
