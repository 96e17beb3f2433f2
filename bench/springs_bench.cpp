// The springs' share of a frame: 100 crates, each hung on one spring from a hook that circles,
// so that every crate swings and every strip is redrawn (and its collider fitted to it) in
// every frame. The strips' triggers are on kinematic bodies, as in the levels, so that the
// explosion can find them. The still frame is the same room once nothing moves: the strips are
// left alone and the frame is the floor under the swinging one.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/layers.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/renderers.hpp"
#include "game/elements/springs.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;
using engine::physics::Rigidbody2D;
using engine::physics::RigidbodyType2D;

constexpr int kSprings = 100;
constexpr int kHitPlayerOnly = 13;

struct SwingingRoom {
    engine::Engine engine;
    std::unique_ptr<GameObject> templ;
    std::vector<GameObject*> hooks;
    std::vector<Vec3> hook_home;
    int frame = 0;

    SwingingRoom() {
        engine::Layers::SetName(kHitPlayerOnly, "HitPlayerOnly");
        engine::physics::Install(engine).SetGravity({0, -9.81f});
        templ = SpringTemplate();
        for (int i = 0; i < kSprings; ++i) {
            const float x = -10.0f + 2.0f * static_cast<float>(i % 10);
            const float y = -10.0f + 2.5f * static_cast<float>(i / 10);
            auto& hook = GameObject::Create("Hook");
            hook.GetTransform().SetPosition(Vec3(x, y + 1.25f, 0));
            hook.AddComponent<Rigidbody2D>().SetBodyType(RigidbodyType2D::Kinematic);
            hook.AddComponent<engine::physics::CircleCollider2D>().Radius = 0.1f;
            hooks.push_back(&hook);
            hook_home.push_back(hook.GetTransform().Position());

            auto crate = GameObject::CreateDetached("Crate");
            crate->SetLayer(10);
            crate->GetTransform().SetPosition(Vec3(x, y, 0));
            crate->AddComponent<Rigidbody2D>();
            crate->AddComponent<engine::physics::BoxCollider2D>().Size = {0.4f, 0.4f};
            auto& add = crate->AddComponent<game::AddSpring>();
            add.SpringTemplate = templ.get();
            add.LayerSpring = engine::LayerMask(static_cast<std::uint32_t>(kHitPlayerOnly));
            add.SpringAnchors = {{hook.GetComponent<Rigidbody2D>(), 2}};
            engine.AdoptRoot(std::move(crate));
        }
    }

    static std::unique_ptr<GameObject> SpringTemplate() {
        auto t = GameObject::CreateDetached("Spring");
        t->AddComponent<game::UvSpring>();
        t->AddComponent<engine::SpriteRenderer>().Size = {1, 2.88f};
        t->AddComponent<Rigidbody2D>().BodyType = RigidbodyType2D::Kinematic;
        auto& box = t->AddComponent<engine::physics::BoxCollider2D>();
        box.Size = {1, 2.88f};
        box.IsTrigger = true;
        auto effect = GameObject::CreateDetached("ParticleBreakSpring");
        effect->SetActive(false);
        t->AttachChild(std::move(effect));
        return t;
    }

    // Each hook on its own small circle, a little out of phase with its neighbour.
    void Frame() {
        const float t = static_cast<float>(frame++) / 45.0f;
        for (std::size_t i = 0; i < hooks.size(); ++i) {
            const float phase = t * 4.0f + 0.3f * static_cast<float>(i);
            hooks[i]->GetTransform().SetPosition(hook_home[i] +
                                                 Vec3(std::cos(phase), std::sin(phase), 0) * 0.3f);
        }
        engine.Frame();
    }
};

void BM_SpringsSwingingFrame(benchmark::State& state) {
    SwingingRoom room;
    for (int i = 0; i < 10; ++i) room.Frame();
    for (auto _ : state) room.Frame();
    state.counters["springs"] = kSprings;
}
BENCHMARK(BM_SpringsSwingingFrame)->Unit(benchmark::kMicrosecond);

void BM_SpringsStillFrame(benchmark::State& state) {
    SwingingRoom room;
    // Hooks left where they are: the crates settle and fall asleep.
    for (int i = 0; i < 600; ++i) room.engine.Frame();
    for (auto _ : state) room.engine.Frame();
    state.counters["springs"] = kSprings;
}
BENCHMARK(BM_SpringsStillFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
