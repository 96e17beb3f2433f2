#pragma once
// A physics stress scene shared by tests and benchmarks: 300 dynamic bodies (circles and boxes
// by turns) stacked in a walled pit, with 60 joints between neighbours (30 fixed, 30 springs),
// and a ball ploughing through them as the player's ball would: a continuous circle on a layer
// of its own, moved every frame to its body position plus a displacement. The layout and the
// ball's path are plain data so that a benchmark can build and drive the same bodies in a bare
// Box2D world.

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/joint2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"

namespace scenarios {

struct StressBody {
    engine::Vec2 position;
    bool circle;  // else a box
};
struct StressJoint {
    int a, b;
    bool fixed;  // else a spring
};
struct StressLayout {
    std::vector<StressBody> bodies;
    std::vector<StressJoint> joints;
    float half_width = 12;  // of the pit
    float body_size = 0.8f;
    float spring_distance = 1.1f;
    float spring_frequency = 3;
    float spring_damping = 0.5f;
    // The ball: pulled toward a point going round a figure of eight through the crowd.
    bool ball = true;
    engine::Vec2 ball_start{0, 18};
    float ball_radius = 0.5f;
    float ball_mass = 20;  // heavy enough to shoulder the crowd aside
    int ball_layer = 8;
    float ball_linear_drag = 1;
    float ball_step = 0.25f;  // the most it moves in a frame, in world units
    float ball_period = 6;    // seconds per round of the figure of eight
};

// Where the ball is pulled in frame `frame` (45 frames a second).
inline engine::Vec2 StressBallTarget(const StressLayout& l, int frame) {
    const float turn = 6.2831853f * static_cast<float>(frame) / (45.0f * l.ball_period);
    return {7.0f * std::sin(turn), 5.0f + 3.0f * std::sin(2.0f * turn)};
}

// How far the ball moves in frame `frame` from body position `at`: toward its target, at most
// ball_step.
inline engine::Vec2 StressBallDisplacement(const StressLayout& l, int frame, engine::Vec2 at) {
    const engine::Vec2 d = StressBallTarget(l, frame) - at;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    return length > l.ball_step ? d * (l.ball_step / length) : d;
}

// Drives the ball each frame the way the game's ball controller moves its ball.
class StressBallDriver : public engine::Component {
  public:
    StressLayout layout;
    engine::physics::Rigidbody2D* body = nullptr;
    int frame = 0;

    void Update() override {
        const engine::Vec2 at = body->Position();
        body->MovePosition(at + StressBallDisplacement(layout, frame++, at));
    }
};

inline StressLayout PhysicsStressLayout(int bodies = 300, int joints = 60) {
    StressLayout l;
    const int columns = 20;
    for (int i = 0; i < bodies; ++i)
        l.bodies.push_back({{-10.45f + 1.1f * static_cast<float>(i % columns),
                             1.0f + 1.1f * static_cast<float>(i / columns)},
                            i % 2 == 0});
    for (int j = 0; j < joints && 2 * j + 1 < bodies; ++j)
        l.joints.push_back({2 * j, 2 * j + 1, j < joints / 2});
    return l;
}

// Builds the layout in the running world: a floor and two walls, the bodies, the joints and the
// ball (returned; nullptr without one).
inline engine::GameObject* BuildPhysicsStress(const StressLayout& l) {
    using namespace engine::physics;
    auto& pit = engine::GameObject::Create("Pit");
    auto& edge = pit.AddComponent<EdgeCollider2D>();
    edge.Points = {{-l.half_width, 40}, {-l.half_width, 0}, {l.half_width, 0}, {l.half_width, 40}};
    edge.Rebuild();
    std::vector<Rigidbody2D*> bodies;
    for (const StressBody& b : l.bodies) {
        auto& g = engine::GameObject::Create(b.circle ? "Ball" : "Crate");
        g.GetTransform().SetPosition(engine::Vec3(b.position, 0));
        bodies.push_back(&g.AddComponent<Rigidbody2D>());
        if (b.circle) {
            g.AddComponent<CircleCollider2D>().Radius = l.body_size * 0.5f;
        } else {
            g.AddComponent<BoxCollider2D>().Size = {l.body_size, l.body_size};
        }
        g.GetComponent<Collider2D>()->Rebuild();
    }
    for (const StressJoint& j : l.joints) {
        engine::GameObject& owner = bodies[j.a]->Owner();
        if (j.fixed) {
            owner.AddComponent<FixedJoint2D>().ConnectedBody = bodies[j.b];
        } else {
            auto& s = owner.AddComponent<SpringJoint2D>();
            s.ConnectedBody = bodies[j.b];
            s.Distance = l.spring_distance;
            s.Frequency = l.spring_frequency;
            s.DampingRatio = l.spring_damping;
        }
    }
    if (!l.ball) return nullptr;
    // Put together outside the world, so that the body is made with these fields.
    auto made = engine::GameObject::CreateDetached("StressBall");
    made->SetLayer(l.ball_layer);
    made->GetTransform().SetPosition(engine::Vec3(l.ball_start, 0));
    auto& body = made->AddComponent<Rigidbody2D>();
    body.Continuous = true;
    body.GravityScale = 0;
    body.Mass = l.ball_mass;
    body.LinearDrag = l.ball_linear_drag;
    made->AddComponent<CircleCollider2D>().Radius = l.ball_radius;
    auto& driver = made->AddComponent<StressBallDriver>();
    driver.layout = l;
    driver.body = &body;
    engine::GameObject& ball = engine::Engine::Current().AdoptRoot(std::move(made));
    return &ball;
}

}  // namespace scenarios
