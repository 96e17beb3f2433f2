/*
 * Builds the whole object tree detached, connects the controller's references, then installs the
 * physics and hands the root to the engine, so components find a complete level when they come
 * alive. One frame is run before the constructor returns, and tests start from that settled state.
 * They act through the controller or by holding a finger at a point, step the engine, and read
 * back positions and indicators. The raw pointers are borrowed from the tree and are valid only as
 * long as the engine keeps those objects.
 */
#pragma once
// A level built in code for the ball tests: a magnet with its controller, the goal ball with
// its children, the goal, four bound markers with indicators, and the per-level components.
// Gravity is off so that only the controller moves the ball.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/layers.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/renderers.hpp"
#include "engine/ui/widgets.hpp"
#include "game/ball/level_properties.hpp"
#include "game/ball/obstacle_detector.hpp"
#include "game/ball/roll_the_ball.hpp"
#include "game/ball/static_values.hpp"
#include "game/ball/hint_signals.hpp"
#include "game/timing/my_cont_time.hpp"

namespace balltest {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

struct BallLevel {
    engine::Engine engine;
    GameObject* magnet = nullptr;
    GameObject* ball = nullptr;
    GameObject* goal = nullptr;
    GameObject* up = nullptr;
    GameObject* down = nullptr;
    GameObject* right = nullptr;
    GameObject* left = nullptr;
    game::RollTheBall* rtb = nullptr;
    game::LevelProperties* props = nullptr;
    engine::physics::Rigidbody2D* body = nullptr;

    // Bounds at y = +-3 and x = +-2; the magnet starts at the origin, the ball at (0, -1).
    // `edit` may change the level properties before the level comes alive.
    template <class Edit>
    explicit BallLevel(Edit edit) {
        // These numbers are shared with the tests, which put bodies on layers 8 and 11 to 13 and
        // query the collision pairs between them.
        engine::Layers::SetName(8, "BallGoal");
        engine::Layers::SetName(11, "StaticObst");
        engine::Layers::SetName(12, "PushableObst");
        engine::Layers::SetName(13, "HitPlayerOnly");
        auto root = GameObject::CreateDetached("Level");
        auto& level_values = root->AddComponent<game::StaticValues>();
        (void)level_values;
        props = &root->AddComponent<game::LevelProperties>();
        // Runs while the tree is still detached, so the controller reads the edited values at its
        // start and never sees the defaults.
        edit(*props);

        auto ball_owned = GameObject::CreateDetached("Ball");
        // The address is kept before ownership moves to the root further down. Moving the owning
        // pointer doesn't move the object.
        ball = ball_owned.get();
        ball->SetLayer(8);
        ball->SetTag("BallGoal");
        ball->GetTransform().SetLocalPosition(Vec3(0, -1, 0));
        body = &ball->AddComponent<engine::physics::Rigidbody2D>();
        body->GravityScale = 0;
        ball->AddComponent<engine::physics::CircleCollider2D>().Radius = 0.2f;
        ball->AddComponent<engine::SpriteRenderer>().Color = engine::ColorRGBA{0.9f, 0.9f, 0.2f, 1};
        auto& tween = ball->AddComponent<engine::ui::TweenColor>();
        // Off at first, so that pass-wall switching it on and off can be observed.
        tween.SetEnabled(false);
        for (const char* name :
             {"MovingParticle", "ParticleX0", "ParticleX2", "DieByMagnet", "ParticleBang"}) {
            auto child = GameObject::CreateDetached(name);
            // The trail is the one child that needs a particle system and begins active. The
            // others serve as switches whose active flag the tests read, so they begin hidden.
            if (std::string(name) == "MovingParticle")
                child->AddComponent<engine::ParticleSystem>();
            else
                child->SetActive(false);
            ball->AttachChild(std::move(child));
        }

        auto goal_owned = GameObject::CreateDetached("Goal");
        goal = goal_owned.get();
        goal->GetTransform().SetLocalPosition(Vec3(0, 2, 0));
        auto victory = GameObject::CreateDetached("VictoryParticle");
        victory->SetActive(false);
        goal->AttachChild(std::move(victory));

        // The indicator is attached as the marker's first child, which is where Shown looks for
        // it. The returned pointer is to the marker now owned by the root.
        const auto marker = [&](const char* name, Vec3 at) {
            auto m = GameObject::CreateDetached(name);
            m->GetTransform().SetLocalPosition(at);
            auto indicator = GameObject::CreateDetached(std::string(name) + "Rest");
            indicator->SetActive(false);
            m->AttachChild(std::move(indicator));
            return &root->AttachChild(std::move(m));
        };
        up = marker("Up", Vec3(0, 3, 0));
        down = marker("Down", Vec3(0, -3, 0));
        right = marker("Right", Vec3(2, 0, 0));
        left = marker("Left", Vec3(-2, 0, 0));

        auto magnet_owned = GameObject::CreateDetached("Magnet");
        magnet = magnet_owned.get();
        auto first_pos = GameObject::CreateDetached("FirstPos");
        GameObject& first = root->AttachChild(std::move(first_pos));
        // The magnet is still detached, so adding the component first and filling in its
        // references afterwards is fine: it starts only when the root is adopted.
        rtb = &magnet->AddComponent<game::RollTheBall>();
        rtb->ActualBall = ball;
        rtb->Goal = goal;
        rtb->ThisFirstPos = &first;
        rtb->UpRestrict = up;
        rtb->DownRestrict = down;
        rtb->RightRestrict = right;
        rtb->LeftRestrict = left;
        // Includes the ball's own layer. Explosion tests narrow it before they set one off.
        rtb->BangLayers = engine::LayerMask::Everything();
        root->AttachChild(std::move(ball_owned));
        root->AttachChild(std::move(goal_owned));
        root->AttachChild(std::move(magnet_owned));
        // Comes before the root is adopted, so the bodies have a physics world when they come
        // alive.
        engine::physics::Install(engine).SetGravity(Vec2(0, 0));
        engine.AdoptRoot(std::move(root));
        engine.Frame();  // Start runs: bounds and stars are read
    }
    // Delegates with an edit that does nothing, for tests content with the default properties.
    BallLevel() : BallLevel([](game::LevelProperties&) {}) {}


    Vec3 MagnetPos() const { return magnet->GetTransform().Position(); }
    Vec2 BallPos() const { return body->Position(); }
    // Needs a marker with at least one child. It reads the indicator's own flag, whatever the
    // state of its parents.
    bool Shown(const GameObject* marker) const { return marker->Child(0)->ActiveSelf(); }
    // Holds the finger at `world` for one frame.
    void DragTo(Vec3 world) {
        // The hit point is set before the press, so the press and the frame after it both see the
        // new place. No release is sent: the finger stays down, and repeated calls make a drag.
        engine::ui::UICamera::SetLastHitPoint(world);
        rtb->OnPress(true);
        engine.Frame();
    }
};

}  // namespace balltest
