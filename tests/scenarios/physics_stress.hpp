#pragma once
// A physics stress scene shared by tests and benchmarks: 300 dynamic bodies (circles and boxes
// by turns) stacked in a walled pit, with 60 joints between neighbours (30 fixed, 30 springs).
// The layout is plain data so that a benchmark can build the same bodies in a bare Box2D world.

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

// Builds the layout in the running world: a floor and two walls, the bodies and the joints.
inline void BuildPhysicsStress(const StressLayout& l) {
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
}

}  // namespace scenarios
