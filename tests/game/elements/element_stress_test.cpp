// The element stress level: it loads and places every element, the spawner makes its whole
// count, every element is at work (springs made, belts carrying, lasers hitting the pillar, black
// holes aware of the ball), and a few hundred frames later no body has left the room, none was
// lost and none holds a NaN.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/platform/data_dir.hpp"
#include "game/elements/convey_belt.hpp"
#include "game/elements/magnets.hpp"
#include "game/elements/traps.hpp"
#include "tests/scenarios/element_stress.hpp"

namespace {

namespace fs = std::filesystem;

// Walks depth first from each root, so a parent's components come before its children's. The
// walker is a std::function because it has to call itself. The pointers are borrowed from the
// engine's objects and are good only while those objects live.
template <class T>
std::vector<T*> All(const engine::Engine& engine) {
    std::vector<T*> found;
    std::function<void(const engine::GameObject&)> walk = [&](const engine::GameObject& g) {
        for (T* c : g.GetComponents<T>()) found.push_back(c);
        for (const auto& child : g.Children()) walk(*child);
    };
    for (const auto& root : engine.Roots()) walk(*root);
    return found;
}

// Members are built from top to bottom: the folder path first, then the scope that points
// persistent data at it, then the engine, which Install needs. They go in reverse, so the engine
// is gone before the data path is put back. The process id in the folder name keeps test processes
// running side by side out of each other's files.
struct ElementStressTest : ::testing::Test {
    fs::path data = fs::temp_directory_path() / ("lodestone-stress-" + std::to_string(::getpid()));
    engine::ScopedPersistentDataPath data_dir{data.string()};
    engine::Engine engine;
    engine::physics::Physics2D& physics = engine::physics::Install(engine);
    scenarios::ElementStress level;

    ElementStressTest() {
        // Set before the level is built, so that building and running see the same step.
        engine::Time::SetFixedDeltaTime(1.0f / 45.0f);
        level = scenarios::BuildElementStress(engine, fs::path(LODESTONE_TEST_DATA_DIR) / "stress");
    }
    ~ElementStressTest() override { fs::remove_all(data); }
};

TEST_F(ElementStressTest, EveryElementIsAtWorkOnceTheSpawnerHasMadeItsCount) {
    ASSERT_TRUE(scenarios::WarmUpElementStress(engine, level));
    // Default counts, so the expectations below follow the scenario's own numbers.
    const scenarios::ElementStressCounts n;
    EXPECT_EQ(level.spawner->insts.size(), static_cast<std::size_t>(n.spawned));

    const auto boxes = All<game::MagnetBox>(engine);
    EXPECT_EQ(boxes.size(), static_cast<std::size_t>(n.magnet_boxes));
    for (const auto* box : boxes) EXPECT_TRUE(box->CanExecute);

    const auto holes = All<game::BigMagnet>(engine);
    EXPECT_EQ(holes.size(), static_cast<std::size_t>(n.black_holes));
    for (const auto* hole : holes) EXPECT_TRUE(hole->PlayerTrans.Get());

    const auto springs = All<game::UvSpring>(engine);
    // Three springs for each sprung crate: 4 such crates would have to give 12.
    EXPECT_EQ(springs.size(), static_cast<std::size_t>(3 * n.sprung_crates));
    for (const auto* spring : springs) {
        // An assert, since the next line follows SJ and would crash on an empty reference. The
        // laser check below does the same for its collider.
        ASSERT_TRUE(spring->SJ.Get());
        EXPECT_TRUE(spring->SJ->IsMade());
        EXPECT_TRUE(spring->Continue);
    }

    const auto belts = All<game::ConveyBelt>(engine);
    EXPECT_EQ(belts.size(), static_cast<std::size_t>(n.belts));
    for (const auto* belt : belts) EXPECT_EQ(belt->count, n.woods_per_belt);

    const auto lasers = All<game::LaserTrap>(engine);
    EXPECT_EQ(lasers.size(), static_cast<std::size_t>(n.lasers));
    for (const auto* laser : lasers) {
        ASSERT_TRUE(laser->RC.Collider.Get());
        EXPECT_EQ(laser->RC.Collider->Owner().Name(), "Pillar");
    }
}

TEST_F(ElementStressTest, AFewHundredFramesLoseNoBodyAndKeepEveryPoseFinite) {
    ASSERT_TRUE(scenarios::WarmUpElementStress(engine, level));
    // Taken after the warm-up, because until then the spawner is still adding bodies.
    const std::size_t bodies = physics.BodyCount();
    engine.RunFrames(300);
    EXPECT_EQ(physics.BodyCount(), bodies);
    // Written out here, while the test above uses n.spawned; the same goes for the 2 at the end. A
    // change of the scenario's counts has to be made in both tests.
    EXPECT_EQ(level.spawner->insts.size(), 200u);
    for (const auto* body : All<engine::physics::Rigidbody2D>(engine)) {
        const engine::Vec2 p = body->Position();
        // Stops at the first bad pose and names the object by its path. A NaN would fail the
        // limits below too, but without saying why.
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << body->Owner().Path();
        // The limit is on the body's position, not on its edges, along each axis on its own: (11,
        // 11) passes, (0, 12) does not.
        EXPECT_LT(std::abs(p.x), 12.0f) << body->Owner().Path();
        EXPECT_LT(std::abs(p.y), 12.0f) << body->Owner().Path();
    }
    // The belts still hold their blocks against the stops.
    for (const auto* belt : All<game::ConveyBelt>(engine)) EXPECT_EQ(belt->count, 2);
}

}  // namespace
