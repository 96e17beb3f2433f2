// What the level elements of the shipped levels show in the debug overlay: the big magnet's
// range and centre, the laser's ray to its hit, the teleporters' pairing, the belts' run.
// (Their trigger areas are trigger colliders, which the overlay draws for every object.)
// Headless: the shapes are what an element offers, whether or not anything draws them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/debug_lines.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "game/elements/convey_belt.hpp"
#include "game/elements/magnets.hpp"
#include "game/elements/teleporter.hpp"
#include "game/elements/traps.hpp"

namespace {

using engine::DebugLine;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// Walks the tree depth first, a parent before its children, and appends to `out` without clearing
// it, so Load can gather from one root after another into the same list. The dynamic_cast also
// accepts classes derived from T. The pointers own nothing and hold as long as the engine keeps
// the objects.
template <class T>
void FindAll(const GameObject& g, std::vector<T*>& out) {
    for (const auto& c : g.Components())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (const auto& child : g.Children()) FindAll(*child, out);
}

// Each test gets its own engine, so a trap switched off or a belt reversed in one test does not
// reach the next.
class ShippedElements : public ::testing::Test {
  protected:
    // The elements of type T in `level`, after it has run `frames` frames.
    template <class T>
    std::vector<T*> Load(const char* level, int frames = 2) {
        auto& scenes = engine::SceneManager::Of(engine_);
        scenes.SetContentDir(LODESTONE_TEST_CONTENT_DIR);
        std::string error;
        // EXPECT rather than ASSERT, since ASSERT needs a function that returns void and this one
        // returns the list.
        EXPECT_TRUE(scenes.LoadSceneNow(level, &error)) << error;
        engine_.RunFrames(frames);
        std::vector<T*> found;
        for (const auto& root : engine_.Roots()) FindAll(*root, found);
        // The tests loop over the result, and over an empty list they would pass without checking
        // anything.
        EXPECT_FALSE(found.empty()) << level;
        return found;
    }
    static std::vector<DebugLine> ShapesOf(const engine::OverlayShapes& element) {
        std::vector<DebugLine> out;
        element.AddOverlayShapes(out);
        return out;
    }

    engine::Engine engine_;
};

TEST_F(ShippedElements, ABlackHoleShowsItsRangeAndItsKillRadiusAroundThePullsCentre) {
    for (game::BigMagnet* magnet : Load<game::BigMagnet>("Lvl4")) {
        ASSERT_TRUE(magnet->ItsBlackHole);
        const Vec2 centre(magnet->PullerPosition.Get()->GetTransform().Position());
        int range = 0, kill = 0;
        for (const DebugLine& line : ShapesOf(*magnet)) {
            // Only the start of each line is measured. On a closed ring of segments each corner is
            // the start of one segment, so the counts below are the number of segments lying on
            // that radius; lines at other distances are passed over.
            const float r = glm::length(Vec2(line.from) - centre);
            if (std::abs(r - magnet->MaxDistance) < 1e-3f) ++range;
            if (std::abs(r - game::BigMagnet::CentreRadius) < 1e-3f) {
                ++kill;
                EXPECT_GT(line.color.r, 2 * line.color.g) << "a black hole's is red";
            }
        }
        EXPECT_GE(range, 32);
        EXPECT_GE(kill, 12);
    }
}

TEST_F(ShippedElements, ALaserShowsItsRayEndingAtWhatItHit) {
    for (game::LaserTrap* laser : Load<game::LaserTrap>("Lvl6")) {
        // The frames run by Load come before this: without a hit recorded in RC, comparing the
        // ray's end with RC.Point below would prove nothing.
        ASSERT_NE(laser->RC.Collider.Get(), nullptr) << "the shipped laser meets a wall";
        const auto shapes = ShapesOf(*laser);
        ASSERT_FALSE(shapes.empty());
        EXPECT_EQ(Vec2(shapes[0].from), Vec2(laser->FireGO.Get()->GetTransform().Position()));
        EXPECT_EQ(Vec2(shapes[0].to), laser->RC.Point);
        EXPECT_LE(glm::length(shapes[0].to - shapes[0].from), game::LaserTrap::BeamLength + 1e-3f);

        // Switched off, it shows nothing.
        laser->DeactiveTrap();
        EXPECT_TRUE(ShapesOf(*laser).empty());
    }
}

TEST_F(ShippedElements, EachTeleporterPointsAtItsDestination) {
    const auto gates = Load<game::Teleporter>("Lvl7");
    // Exactly two, because the last check indexes both.
    ASSERT_EQ(gates.size(), 2u);
    for (game::Teleporter* gate : gates) {
        const auto shapes = ShapesOf(*gate);
        ASSERT_EQ(shapes.size(), 3u) << "a shaft and its head";
        EXPECT_EQ(Vec2(shapes[0].from), Vec2(gate->GetTransform().Position()));
        EXPECT_EQ(Vec2(shapes[0].to), Vec2(gate->Destination.Get()->GetTransform().Position()));
    }
    EXPECT_EQ(Vec2(ShapesOf(*gates[0])[0].from), Vec2(ShapesOf(*gates[1])[0].to)) << "the two make a pair";
}

TEST_F(ShippedElements, ABeltsArrowRunsTheWayItCarriesAndTurnsWithIt) {
    for (game::ConveyBelt* belt : Load<game::ConveyBelt>("Lvl8")) {
        // Asks for the shapes anew at each call, so the second call sees the belt after its turn.
        // A failed EXPECT does not stop the lambda; at(0) then throws instead of reading past the
        // end.
        auto shaft = [&] {
            const auto shapes = ShapesOf(*belt);
            EXPECT_EQ(shapes.size(), 3u);
            return Vec2(shapes.at(0).to - shapes.at(0).from);
        };
        EXPECT_GT(glm::dot(shaft(), Vec2(belt->AddVelocity)), 0);
        belt->ChangeDirection();
        // The sign flips only if ChangeDirection turns one of the two, arrow or AddVelocity, and
        // not the other; had both turned, the product would still be positive.
        EXPECT_LT(glm::dot(shaft(), Vec2(belt->AddVelocity)), 0);
    }
}

}  // namespace
