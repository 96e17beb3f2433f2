#pragma once
// An element stress level shared by tests and benchmarks: the scene ElementStress (a wide room
// with the goal ball, its magnet, a spawner over the pit and one template of each element) with
// the copies put in place: 20 magnet boxes, 10 black holes, 10 crates hung on 3 springs each,
// 10 belts carrying 2 wooden blocks each against their stops, and 10 lasers sweeping across a
// pillar. The spawner drops a crate a frame until it has made 200; WarmUpElementStress runs the
// level until then, so that a measured frame holds the whole crowd.

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/reflect/instantiate.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "game/elements/spawner.hpp"
#include "game/elements/springs.hpp"
#include "game/shared/my_math.hpp"

namespace scenarios {

struct ElementStressCounts {
    int magnet_boxes = 20;
    int black_holes = 10;
    int sprung_crates = 10;  // 3 springs each
    int belts = 10;
    int woods_per_belt = 2;
    int lasers = 10;
    int spawned = 200;  // the spawner's count, in the scene file
};

// What the builder made, for checks.
struct ElementStress {
    game::Instantiate_CP* spawner = nullptr;
    std::size_t copies = 0;  // element objects placed by the builder (hooks and woods included)
};

namespace detail {

inline engine::GameObject& Place(const engine::GameObject& templ, engine::Vec2 at) {
    auto copy = engine::InstantiateDetached(templ);
    copy->GetTransform().SetPosition(engine::Vec3(at, 0));
    return engine::Engine::Current().AdoptRoot(std::move(copy));
}

}  // namespace detail

// Loads the level from `content_dir` (holding scenes/ElementStress.json and project.json) into
// `engine` and puts the elements in place. Throws when the scene cannot be loaded.
inline ElementStress BuildElementStress(engine::Engine& engine, const std::filesystem::path& content_dir) {
    // The spawner draws its drop points: the same draws make the same crowd every run.
    game::MyMath::Seed(20261224);
    auto& scenes = engine::SceneManager::Of(engine);
    scenes.SetContentDir(content_dir);
    std::string error;
    if (!scenes.LoadSceneNow("ElementStress", &error)) throw std::runtime_error(error);
    const auto templ = [&](const char* name) -> const engine::GameObject& {
        const engine::GameObject* t = scenes.Template(name);
        if (!t) throw std::runtime_error(std::string("ElementStress has no template ") + name);
        return *t;
    };
    const ElementStressCounts n;
    ElementStress made;
    const auto place = [&](const char* name, engine::Vec2 at) -> engine::GameObject& {
        ++made.copies;
        return detail::Place(templ(name), at);
    };

    // A row of magnet boxes high up, a row of black holes under it.
    for (int i = 0; i < n.magnet_boxes; ++i) place("WoodMagnet", {-9.5f + 1.0f * static_cast<float>(i), 10});
    for (int i = 0; i < n.black_holes; ++i) place("BlackHole", {-9.0f + 2.0f * static_cast<float>(i), 7.5f});

    // Crates hung from three hooks each; the springs are made when a crate wakes.
    const engine::GameObject& crate = templ("SprungCrate");
    for (int i = 0; i < n.sprung_crates; ++i) {
        const float x = -9.0f + 2.0f * static_cast<float>(i);
        auto copy = engine::InstantiateDetached(crate);
        copy->GetTransform().SetPosition(engine::Vec3(x, 3.5f, 0));
        auto* springs = copy->GetComponent<game::AddSpring>();
        for (const float dx : {-0.6f, 0.0f, 0.6f}) {
            engine::GameObject& hook = place("Hook", {x + dx, dx == 0 ? 5.4f : 5.0f});
            springs->SpringAnchors.push_back({hook.GetComponent<engine::physics::Rigidbody2D>(), 2});
        }
        engine.AdoptRoot(std::move(copy));
        ++made.copies;
    }

    // Two rows of belts, each running toward its stop with its blocks on it.
    for (int i = 0; i < n.belts; ++i) {
        const engine::Vec2 at{-8.0f + 4.0f * static_cast<float>(i % 5), i < 5 ? 0.5f : -2.5f};
        place("Belt", at);
        for (int w = 0; w < n.woods_per_belt; ++w)
            place("Wood", {at.x - 0.7f + 1.2f * static_cast<float>(w), at.y});
    }

    // Lasers on the right wall, firing left at the pillar.
    for (int i = 0; i < n.lasers; ++i) place("Laser", {11.6f, -4.5f - 0.3f * static_cast<float>(i)});

    for (const auto& root : engine.Roots())
        if (engine::GameObject* s = root->FindChild("Spawner"))
            if (auto* c = s->GetComponent<game::Instantiate_CP>()) made.spawner = c;
    if (!made.spawner) throw std::runtime_error("ElementStress has no spawner");
    return made;
}

// Runs frames until the spawner has made its whole count (at most `max_frames`); true when it has.
inline bool WarmUpElementStress(engine::Engine& engine, const ElementStress& level, int max_frames = 400) {
    for (int i = 0; i < max_frames && level.spawner->CountInst > 0; ++i) engine.Frame();
    return level.spawner->CountInst == 0;
}

}  // namespace scenarios
